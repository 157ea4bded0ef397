#pragma once
// The horizontal reach of a glyph's paths, as the document's ink extent needs it.
//
// INTERIM: the exact reach comes from the outline builder's path contours (filled polygons and
// stroked bands) tilted by the row shifts. Until outline geometry provides them, pathContourXs
// places the path points on the layout, tilts them by the row shifts and widens stroked paths by
// half the stroke width on both sides: exact for filled paths, close for stroked ones (it ignores
// flat ends and mitred joins). Replace the body of pathContourXs with the outline builder's
// pathContours / applyRowShifts / hollowOutline once they exist; the caller stays as it is.

#include <cstdint>
#include <vector>

#include "model/glyph_path.h"

namespace kadrill {

struct PathExtentInput {
  std::vector<std::int64_t> columnOffsets;
  std::vector<std::int64_t> rowOffsets;
  std::vector<std::int64_t> rowInkHeights;
  std::int64_t gridHeight = 0;
  std::int64_t strokeWidth = 0;         // units
  std::vector<std::int64_t> rowShifts;  // units, one per row boundary, top first
  std::int64_t descenderRows = 0;
};

// The x of every contour point of the paths' outlines: first the closed and filled paths, then
// the others, in stored order.
std::vector<double> pathContourXs(const std::vector<GlyphPath>& paths, const PathExtentInput& input);

}  // namespace kadrill
