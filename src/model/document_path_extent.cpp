#include "model/document_path_extent.h"

#include "geometry/contour_utilities.h"
#include "geometry/path_contours.h"
#include "geometry/row_shifts.h"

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

}  // namespace kadrill
