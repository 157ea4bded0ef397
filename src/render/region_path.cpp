// One shape region on screen: its shape over the ink boxes of its cells, with coverage, cut
// set-backs, the tilt of its first row, and the cuts that run through it carved out the way the
// font files carve them.

#include <algorithm>
#include <cmath>

#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

namespace kadrill::PixelTextRenderer {

namespace {

double at(const std::vector<std::int64_t>& values, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(values.size())) return 0;
  return static_cast<double>(values[static_cast<std::size_t>(index)]);
}

double shiftAt(const std::vector<double>& shifts, std::int64_t boundary) {
  if (boundary < 0 || boundary >= static_cast<std::int64_t>(shifts.size())) return 0;
  return shifts[static_cast<std::size_t>(boundary)];
}

}  // namespace

std::optional<RenderPath> regionPath(const ShapeRegion& region, const PixelGrid& grid, const PixelFontDocument& font,
                                     const std::vector<std::int64_t>& columnOffsets, const std::vector<std::int64_t>& rowOffsets,
                                     const std::vector<std::int64_t>& columnInkWidths, const std::vector<std::int64_t>& rowInkHeights,
                                     double ox, double oy, double scale, double kx, double ky) {
  const std::int64_t left = region.x;
  const std::int64_t top = region.y;
  const std::int64_t right = region.x + region.width - 1;
  const std::int64_t bottom = region.y + region.height - 1;
  // A region reaching past the grid (on any side) draws nothing.
  if (left < 0 || top < 0 || right >= grid.width || bottom >= grid.height || right < left || bottom < top) return std::nullopt;
  if (static_cast<std::int64_t>(columnInkWidths.size()) <= right || static_cast<std::int64_t>(rowInkHeights.size()) <= bottom)
    return std::nullopt;

  const double s = scale;
  const double h = static_cast<double>(font.cutWidthUnits(unitsPerCell)) / 2 * s;

  // A side cut free over its whole length gives half the cut to the region.
  double insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;
  if (!grid.cuts.empty()) {
    if (grid.regionSideIsFull(left, top, CellSide::left)) insetLeft = h;
    if (grid.regionSideIsFull(right, top, CellSide::right)) insetRight = h;
    if (grid.regionSideIsFull(left, top, CellSide::top)) insetTop = h;
    if (grid.regionSideIsFull(left, bottom, CellSide::bottom)) insetBottom = h;
  }

  const double x0 = ox + at(columnOffsets, left) * s + (1 - kx) * at(columnInkWidths, left) * s / 2 + insetLeft;
  const double x1 =
      ox + (at(columnOffsets, right) + at(columnInkWidths, right)) * s - (1 - kx) * at(columnInkWidths, right) * s / 2 - insetRight;
  const double y0 = oy + at(rowOffsets, top) * s + (1 - ky) * at(rowInkHeights, top) * s / 2 + insetTop;
  const double y1 =
      oy + (at(rowOffsets, bottom) + at(rowInkHeights, bottom)) * s - (1 - ky) * at(rowInkHeights, bottom) * s / 2 - insetBottom;
  const RectF rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
  if (!(rect.width > 0) || !(rect.height > 0)) return std::nullopt;

  // The first row's tilt, carried on over the whole region.
  Affine2D transform;
  const bool anyShift =
      std::any_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double shift) { return !(shift == 0); });
  if (anyShift) {
    const double s0 = shiftAt(font.rowBoundaryShifts, top);
    const double s1 = shiftAt(font.rowBoundaryShifts, top + 1);
    if (!(s0 == 0 && s1 == 0)) {
      const double rowTop = oy + at(rowOffsets, top) * s;
      const double span = at(rowInkHeights, top) * s;
      const double c = span > 0 ? (s1 - s0) * static_cast<double>(unitsPerCell) * s / span : 0;
      transform = Affine2D{1, 0, c, 1, s0 * static_cast<double>(unitsPerCell) * s - rowTop * c, 0};
    }
  }

  const RenderPath shape = cellShapePath(font, region.style.rawValue, rect, transform, std::min(rect.width, rect.height));

  // The cuts through the region's inside, one strip each, lengthened by half a cut where a
  // perpendicular cut meets an end so crossing and turning cuts leave clean corners. The strips
  // lean with the region, so a cut stays where the font file carves it.
  RenderPath strips;
  if (h > 0) {
    const auto hasTop = [&](std::int64_t x, std::int64_t y) { return grid.effectiveCuts(x, y).contains(PixelCuts::top); };
    const auto hasLeft = [&](std::int64_t x, std::int64_t y) { return grid.effectiveCuts(x, y).contains(PixelCuts::left); };
    for (const CutEdge& edge : grid.cutEdges(CellRect{region.x, region.y, region.width, region.height})) {
      const std::int64_t cx = edge.x;
      const std::int64_t cy = edge.y;
      RectF strip;
      if (edge.edge == PixelCuts::left) {
        const double et = hasTop(cx - 1, cy) || hasTop(cx, cy) ? h : 0;
        const double eb = hasTop(cx - 1, cy + 1) || hasTop(cx, cy + 1) ? h : 0;
        const double x = ox + at(columnOffsets, cx) * s;
        const double stripTop = oy + at(rowOffsets, cy) * s - et;
        const double stripBottom = oy + (at(rowOffsets, cy) + at(rowInkHeights, cy)) * s + eb;
        strip = RectF{x - h, stripTop, 2 * h, stripBottom - stripTop};
      } else {
        const double el = hasLeft(cx, cy - 1) || hasLeft(cx, cy) ? h : 0;
        const double er = hasLeft(cx + 1, cy - 1) || hasLeft(cx + 1, cy) ? h : 0;
        const double y = oy + at(rowOffsets, cy) * s;
        const double stripLeft = ox + at(columnOffsets, cx) * s - el;
        const double stripRight = ox + (at(columnOffsets, cx) + at(columnInkWidths, cx)) * s + er;
        strip = RectF{stripLeft, y - h, stripRight - stripLeft, 2 * h};
      }
      RenderPath piece;
      piece.addRect(strip);
      strips.addPath(piece.transformed(transform));
    }
  }

  RenderPath result = strips.isEmpty() ? PathBoolean::normalized(shape) : PathBoolean::subtract(shape, strips);
  if (result.isEmpty()) return std::nullopt;
  return result;
}

}  // namespace kadrill::PixelTextRenderer
