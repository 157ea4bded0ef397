/*
 * Works out how the inked cells of a glyph are drawn: the rectangle left after coverage and cuts,
 * the slant of the row, and the path the text renderer makes of both. forEachCell drives the other
 * functions, taking the shear once for a row and the insets and rectangle for each cell it visits.
 * `scale` turns the lengths of the font's metrics into the caller's.
 */
#include "editor/canvas/canvas_cells.h"

#include <algorithm>

#include "render/pixel_text_renderer.h"

namespace kadrill::CanvasCells {
namespace {

double at(const std::vector<std::int64_t>& list, std::int64_t index) { return static_cast<double>(list[static_cast<std::size_t>(index)]); }

// A boundary without an entry counts as unshifted, so the list may be shorter than the grid is
// high.
double shiftAt(const std::vector<double>& shifts, std::int64_t boundary) {
  if (boundary < 0 || boundary >= static_cast<std::int64_t>(shifts.size())) return 0;
  return shifts[static_cast<std::size_t>(boundary)];
}

// Between two full sides the cells share a cut: of a width of 10 each gives 5. Beside a side that
// is not full, this cell gives all 10.
double inset(const PixelGrid& grid, bool cut, std::int64_t nx, std::int64_t ny, CellSide neighbourSide, double cutWidth) {
  if (!cut) return 0;
  return grid.regionSideIsFull(nx, ny, neighbourSide) ? cutWidth / 2 : cutWidth;
}

}  // namespace

// A balance of 0.2 at coverage 0.5 gives 0.6 across and 0.4 down; a balance of 0.5 is first
// clamped to 0.35.
Coverage coverageFactors(const PixelFontDocument& font, double coverage) {
  const double balance = std::clamp(font.coverageBalance, -0.35, 0.35);
  return {(1 + balance) * coverage, (1 - balance) * coverage};
}

// Cuts are looked up as left and top only, so a cell's right and bottom edges are found as the
// left cut of the next column and the top cut of the next row.
Insets cutInsets(const PixelGrid& grid, std::int64_t x, std::int64_t y, double cutWidth) {
  if (grid.cuts.empty()) return {};
  const PixelCuts own = grid.effectiveCuts(x, y);
  return Insets{
      inset(grid, own.contains(PixelCuts::left), x - 1, y, CellSide::right, cutWidth),
      inset(grid, grid.effectiveCuts(x + 1, y).contains(PixelCuts::left), x + 1, y, CellSide::left, cutWidth),
      inset(grid, own.contains(PixelCuts::top), x, y - 1, CellSide::bottom, cutWidth),
      inset(grid, grid.effectiveCuts(x, y + 1).contains(PixelCuts::top), x, y + 1, CellSide::top, cutWidth),
  };
}

RectF cellRect(const GridMetrics& metrics, double scale, std::int64_t x, std::int64_t y, Coverage coverage, const Insets& insets) {
  const double inkWidth = at(metrics.columnInkWidths, x) * scale;
  const double inkHeight = at(metrics.rowInkHeights, y) * scale;
  // The shrink is taken from both sides: an ink width of 100 at coverage 0.8 loses 10.5 on each,
  // leaving 79 before insets. The 0.5 comes off even at full coverage.
  const double shrinkX = (1 - coverage.x) * inkWidth / 2 + 0.5;
  const double shrinkY = (1 - coverage.y) * inkHeight / 2 + 0.5;
  return RectF{at(metrics.columnOffsets, x) * scale + insets.left + shrinkX, at(metrics.rowOffsets, y) * scale + insets.top + shrinkY,
               inkWidth - insets.left - insets.right - 2 * shrinkX, inkHeight - insets.top - insets.bottom - 2 * shrinkY};
}

Affine2D rowShear(const PixelFontDocument& font, const GridMetrics& metrics, double scale, std::int64_t y) {
  if (std::none_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double s) { return s != 0; })) return {};
  const double s0 = shiftAt(font.rowBoundaryShifts, y);
  const double s1 = shiftAt(font.rowBoundaryShifts, y + 1);
  const double top = at(metrics.rowOffsets, y) * scale;
  const double height = (at(metrics.rowOffsets, y) + at(metrics.rowInkHeights, y)) * scale - top;
  // Slants the row so that its top edge moves by s0 and its bottom edge by s1. With scale 1, top
  // 200, height 100 and shifts 0 and 0.5, k is 0.5 and the offset -100: y 200 moves by 0, y 300 by
  // 50. A row without height is only moved by s0.
  const double k = height > 0 ? (s1 - s0) * 100 * scale / height : 0;
  return Affine2D{1, 0, k, 1, s0 * 100 * scale - top * k, 0};
}

void forEachCell(const PixelGrid& grid, const PixelFontDocument& font, const GridMetrics& metrics, double scale, Coverage coverage,
                 const std::function<void(std::int64_t x, std::int64_t y, RenderPath path)>& visit) {
  const double cutWidth = static_cast<double>(font.cutWidthUnits(PixelTextRenderer::unitsPerCell)) * scale;
  const std::vector<bool> covered = grid.regionCoverage();
  // `at` checks no index, so the columns stop at the shorter of the two column lists even when the
  // grid is wider.
  const std::int64_t columns =
      std::min<std::int64_t>({grid.width, PixelGrid::keyStride, static_cast<std::int64_t>(metrics.columnInkWidths.size()),
                              static_cast<std::int64_t>(metrics.columnOffsets.size())});
  const std::int64_t rows = std::min<std::int64_t>(grid.height, static_cast<std::int64_t>(metrics.rowInkHeights.size()));
  for (std::int64_t y = 0; y < rows; ++y) {
    const Affine2D shear = rowShear(font, metrics, scale, y);
    for (std::int64_t x = 0; x < columns; ++x) {
      // The coverage flags lie row by row, one for each cell of the full grid width, so the index
      // uses grid.width and not the limited `columns`.
      if (!grid.isInk(x, y) || covered[static_cast<std::size_t>(y * grid.width + x)]) continue;
      const RectF rect = cellRect(metrics, scale, x, y, coverage, cutInsets(grid, x, y, cutWidth));
      visit(x, y, PixelTextRenderer::cellShapePath(font, grid.style(x, y).rawValue, rect, shear));
    }
  }
}

}  // namespace kadrill::CanvasCells
