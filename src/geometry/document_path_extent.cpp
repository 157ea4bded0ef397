#include "geometry/document_path_extent.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "geometry/contour_utilities.h"
#include "geometry/path_contours.h"
#include "geometry/row_shifts.h"
#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"

namespace kadrill {

namespace {

Contours finishedPathContours(const std::vector<GlyphPath>& paths, const PathExtentInput& input) {
  Contours contours = OutlineBuilder::pathContours(paths, input.columnOffsets, input.rowOffsets, input.rowInkHeights, input.gridHeight,
                                                   input.strokeWidth, 0, input.descenderRows);
  if (contours.empty()) return contours;
  contours =
      OutlineBuilder::applyRowShifts(contours, std::nullopt, input.rowShifts, input.rowOffsets, input.rowInkHeights, input.descenderRows)
          .contours;
  return OutlineBuilder::cutGlyphCorners(contours, input.corners);
}

void appendXs(const Contours& contours, std::vector<double>& xs) {
  for (const Contour& contour : contours)
    for (const OutlinePoint& point : contour) xs.push_back(static_cast<double>(point.x));
}

}  // namespace

std::vector<double> pathContourXs(const std::vector<GlyphPath>& paths, const PathExtentInput& input) {
  std::vector<GlyphPath> areas;
  std::vector<GlyphPath> strokes;
  for (const GlyphPath& path : paths) (path.closed && path.filled ? areas : strokes).push_back(path);

  std::vector<double> xs;
  // The areas go through the hollow outline as the glyph outline does; the ink extent never asks
  // for a wall, so the width is 0 and the contours stay as they are.
  appendXs(OutlineBuilder::hollowOutline(finishedPathContours(areas, input), 0.0), xs);
  appendXs(finishedPathContours(strokes, input), xs);
  return xs;
}

std::optional<InkExtent> horizontalInkExtent(const PixelFontDocument& font, const PixelGrid& grid) {
  constexpr std::int64_t unit = 100;
  // A grid wider than the document (one not yet resized) lays out its extra columns at weight 1
  // without gaps rather than reading past the document's lists.
  std::vector<std::int64_t> weights = font.columnWeights;
  if (static_cast<std::int64_t>(weights.size()) < grid.width) weights.resize(static_cast<std::size_t>(grid.width), 1);
  const GridMetrics::Axis columns = GridMetrics::axisLayout(weights, font.columnGaps, unit);
  // A line of text asks for every glyph it sets: the row shifts are worked out only for a font
  // that has any, and the rows only for a glyph that has paths.
  const bool shifted = std::any_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double s) { return s != 0; });
  const std::vector<std::int64_t> shifts = shifted ? font.rowShiftUnits(unit) : std::vector<std::int64_t>{};
  const auto shiftAt = [&](std::int64_t boundary) {
    return boundary < static_cast<std::int64_t>(shifts.size()) ? shifts[static_cast<std::size_t>(boundary)] : 0;
  };

  double lo = std::numeric_limits<double>::max();
  double hi = -std::numeric_limits<double>::max();
  const std::uint64_t mask = grid.rowMask();
  for (std::int64_t y = 0; y < grid.height && y < static_cast<std::int64_t>(grid.rows.size()); ++y) {
    const std::uint64_t ink = grid.rows[static_cast<std::size_t>(y)] & mask;
    if (ink == 0) continue;
    const auto first = static_cast<std::size_t>(std::countr_zero(ink));
    const auto last = static_cast<std::size_t>(63 - std::countl_zero(ink));
    const std::int64_t sTop = shiftAt(y);
    const std::int64_t sBottom = shiftAt(y + 1);
    lo = std::min(lo, static_cast<double>(std::min(sTop, sBottom) + columns.offsets[first]));
    hi = std::max(hi, static_cast<double>(std::max(sTop, sBottom) + columns.offsets[last] + columns.inkSizes[last]));
  }

  if (!grid.paths.empty()) {
    const GridMetrics::Axis rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, unit);
    const PathExtentInput input{columns.offsets,
                                rows.offsets,
                                rows.inkSizes,
                                grid.height,
                                font.strokeWidthUnits(unit),
                                shifted ? shifts : font.rowShiftUnits(unit),
                                font.descenderRows,
                                OutlineBuilder::glyphCorners(font, unit)};
    for (double x : pathContourXs(grid.paths, input)) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  if (hi < lo) return std::nullopt;
  return InkExtent{lo, hi};
}

}  // namespace kadrill
