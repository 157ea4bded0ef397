#include "geometry/cell_contours.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "geometry/cell_shapes.h"
#include "geometry/polygon_union.h"

namespace kadrill::OutlineBuilder {
namespace {

using Offsets = std::vector<std::int64_t>;

// Curves of a region's shape become this many chords where cut strips are taken out of it.
constexpr int kCurveSteps = 8;

// An entry of a metrics list; 0 outside it (the lists of a grid's own metrics always have the
// entries asked for).
std::int64_t at(const Offsets& list, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(list.size()) ? list[static_cast<std::size_t>(index)] : 0;
}

bool hasCut(const PixelGrid& grid, PixelCuts edge, std::int64_t x, std::int64_t y) { return grid.effectiveCuts(x, y).contains(edge); }

struct Layout {
  const Offsets& columnOffsets;
  const Offsets& rowOffsets;
  const Offsets& columnInkWidths;
  const Offsets& rowInkHeights;
  std::int64_t originX;
  std::int64_t baseline;
  double scaleX;
  double scaleY;

  std::int64_t insetX(std::int64_t column) const {
    return roundHalfAway(static_cast<double>(at(columnInkWidths, column)) * (1.0 - scaleX) * 0.5);
  }
  std::int64_t insetY(std::int64_t row) const { return roundHalfAway(static_cast<double>(at(rowInkHeights, row)) * (1.0 - scaleY) * 0.5); }
  std::int64_t left(std::int64_t column) const { return at(columnOffsets, column) + originX; }
  std::int64_t right(std::int64_t column) const { return at(columnOffsets, column) + at(columnInkWidths, column) + originX; }
  std::int64_t top(std::int64_t row) const { return baseline - at(rowOffsets, row); }
  std::int64_t bottom(std::int64_t row) const { return baseline - (at(rowOffsets, row) + at(rowInkHeights, row)); }
};

Contour rectangle(std::int64_t left, std::int64_t bottom, std::int64_t right, std::int64_t top) {
  return {{left, bottom, true}, {left, top, true}, {right, top, true}, {right, bottom, true}};
}

// The strips of the cuts that run through a region's interior, each stretched by half a cut
// where a cut of the other direction meets its end, so crossing strips close their corner.
Contours cutStrips(const PixelGrid& grid, const ShapeRegion& region, const Layout& layout, std::int64_t h) {
  Contours strips;
  for (const CutEdge& cut : grid.cutEdges(CellRect{region.x, region.y, region.width, region.height})) {
    const std::int64_t cx = cut.x;
    const std::int64_t cy = cut.y;
    if (cut.edge == PixelCuts::left) {
      const std::int64_t x = layout.left(cx);
      const std::int64_t extendTop = hasCut(grid, PixelCuts::top, cx - 1, cy) || hasCut(grid, PixelCuts::top, cx, cy) ? h : 0;
      const std::int64_t extendBottom = hasCut(grid, PixelCuts::top, cx - 1, cy + 1) || hasCut(grid, PixelCuts::top, cx, cy + 1) ? h : 0;
      strips.push_back(rectangle(x - h, layout.bottom(cy) - extendBottom, x + h, layout.top(cy) + extendTop));
    } else {
      const std::int64_t y = layout.top(cy);
      const std::int64_t extendLeft = hasCut(grid, PixelCuts::left, cx, cy - 1) || hasCut(grid, PixelCuts::left, cx, cy) ? h : 0;
      const std::int64_t extendRight = hasCut(grid, PixelCuts::left, cx + 1, cy - 1) || hasCut(grid, PixelCuts::left, cx + 1, cy) ? h : 0;
      strips.push_back(rectangle(layout.left(cx) - extendLeft, y - h, layout.right(cx) + extendRight, y + h));
    }
  }
  return strips;
}

bool insideSomeRegion(const PixelGrid& grid, std::int64_t x, std::int64_t y) {
  return std::any_of(grid.regions.begin(), grid.regions.end(), [&](const ShapeRegion& region) { return region.contains(x, y); });
}

}  // namespace

CellContours cellContours(const PixelGrid& grid, const Offsets& columnOffsets, const Offsets& rowOffsets, const Offsets& columnInkWidths,
                          const Offsets& rowInkHeights, std::int64_t originX, std::int64_t descenderRows,
                          const PixelShapeTemplate& shapeTemplate, std::int64_t cutWidth, double scaleX, double scaleY, double radius) {
  const std::int64_t baseline = baselinePosition(grid.height, descenderRows, rowOffsets, rowInkHeights);
  const Layout layout{columnOffsets, rowOffsets, columnInkWidths, rowInkHeights, originX, baseline, scaleX, scaleY};
  const std::int64_t h = cutWidth / 2;
  CellContours result;
  // Most cells are plain squares: one contour of four points each.
  std::size_t inkCells = 0;
  for (const std::uint64_t row : grid.rows) inkCells += static_cast<std::size_t>(std::popcount(row & grid.rowMask()));
  result.contours.reserve(inkCells);
  result.pointCenters.reserve(4 * inkCells);

  const auto append = [&result](Contours&& contours, const auto& centreOf) {
    for (Contour& contour : contours) {
      for (const OutlinePoint& p : contour) result.pointCenters.push_back(centreOf(p));
      result.contours.push_back(std::move(contour));
    }
  };

  // Plain cells. A cut side takes half the cut when the neighbour steps back from it as well
  // (a plain cell, or a region side cut free along its whole length), else the whole cut.
  const auto cutAmount = [&](bool cut, std::int64_t nx, std::int64_t ny, CellSide facing) -> std::int64_t {
    if (!cut) return 0;
    return grid.regionSideIsFull(nx, ny, facing) ? h : cutWidth;
  };
  for (std::int64_t y = 0; y < grid.height; ++y) {
    for (std::int64_t x = 0; x < grid.width && x < 64; ++x) {
      if (!grid.isInk(x, y) || insideSomeRegion(grid, x, y)) continue;
      const std::int64_t cutLeft = cutAmount(hasCut(grid, PixelCuts::left, x, y), x - 1, y, CellSide::right);
      const std::int64_t cutRight = cutAmount(x + 1 < grid.width && hasCut(grid, PixelCuts::left, x + 1, y), x + 1, y, CellSide::left);
      const std::int64_t cutTop = cutAmount(hasCut(grid, PixelCuts::top, x, y), x, y - 1, CellSide::bottom);
      const std::int64_t cutBottom = cutAmount(hasCut(grid, PixelCuts::top, x, y + 1), x, y + 1, CellSide::top);
      const std::int64_t x0 = layout.left(x) + layout.insetX(x) + cutLeft;
      const std::int64_t x1 = layout.right(x) - layout.insetX(x) - cutRight;
      const std::int64_t y1 = layout.top(y) - layout.insetY(y) - cutTop;
      const std::int64_t y0 = layout.bottom(y) + layout.insetY(y) + cutBottom;
      if (x0 >= x1 || y0 >= y1) continue;
      const OutlinePoint centre{(x0 + x1) / 2, (y0 + y1) / 2, true};
      append(shapeContours(x0, x1, y1, y0, shapeTemplate, grid.style(x, y), false, radius),
             [&centre](const OutlinePoint&) { return centre; });
    }
  }

  // Regions, each one shape over its whole rectangle, set back by half a cut on every side that
  // is cut free, with the cuts through its interior taken out as strips.
  for (const ShapeRegion& region : grid.regions) {
    const std::int64_t l = region.x;
    const std::int64_t t = region.y;
    const std::int64_t r = region.x + region.width - 1;
    const std::int64_t b = region.y + region.height - 1;
    if (l < 0 || t < 0 || r >= grid.width || b >= grid.height) continue;
    const std::int64_t setLeft = grid.regionSideIsFull(l, t, CellSide::left) ? h : 0;
    const std::int64_t setRight = grid.regionSideIsFull(r, t, CellSide::right) ? h : 0;
    const std::int64_t setTop = grid.regionSideIsFull(l, t, CellSide::top) ? h : 0;
    const std::int64_t setBottom = grid.regionSideIsFull(l, b, CellSide::bottom) ? h : 0;
    const std::int64_t x0 = layout.left(l) + layout.insetX(l) + setLeft;
    const std::int64_t x1 = layout.right(r) - layout.insetX(r) - setRight;
    const std::int64_t y1 = layout.top(t) - layout.insetY(t) - setTop;
    const std::int64_t y0 = layout.bottom(b) + layout.insetY(b) + setBottom;
    if (x0 >= x1 || y0 >= y1) continue;
    Contours shape = shapeContours(x0, x1, y1, y0, shapeTemplate, region.style, true, radius);
    if (cutWidth > 0) {
      const Contours strips = cutStrips(grid, region, layout, h);
      if (!strips.empty()) {
        // A refused or empty difference keeps the shape whole rather than losing the region.
        std::optional<Contours> cut = PolygonUnion::subtract(shape, strips, kCurveSteps);
        if (cut && !cut->empty()) shape = std::move(*cut);
      }
    }
    append(std::move(shape), [&](const OutlinePoint& p) {
      return cellCentre(p.x, p.y, l, r, columnOffsets, rowOffsets, columnInkWidths, rowInkHeights, originX, t, b, baseline);
    });
  }
  return result;
}

OutlinePoint cellCentre(std::int64_t px, std::int64_t py, std::int64_t firstColumn, std::int64_t lastColumn, const Offsets& columnOffsets,
                        const Offsets& rowOffsets, const Offsets& columnInkWidths, const Offsets& rowInkHeights, std::int64_t originX,
                        std::int64_t firstRow, std::int64_t lastRow, std::int64_t baseline) {
  std::int64_t column = lastColumn;
  for (std::int64_t c = firstColumn; c < lastColumn; ++c) {
    if (at(columnOffsets, c) + at(columnInkWidths, c) + originX >= px) {
      column = c;
      break;
    }
  }
  std::int64_t row = lastRow;
  for (std::int64_t r = firstRow; r < lastRow; ++r) {
    if (baseline - (at(rowOffsets, r) + at(rowInkHeights, r)) <= py) {
      row = r;
      break;
    }
  }
  const std::int64_t top = baseline - at(rowOffsets, row);
  return {originX + (2 * at(columnOffsets, column) + at(columnInkWidths, column)) / 2, (top + (top - at(rowInkHeights, row))) / 2, true};
}

}  // namespace kadrill::OutlineBuilder
