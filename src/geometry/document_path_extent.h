#pragma once
// The horizontal reach of a glyph's paths, as the document's ink extent needs it (which is
// defined beside it, the model itself knowing nothing of outlines): the x of
// every point of the paths' outlines (filled polygons and stroked bands with their flat ends and
// mitred joins), tilted by the row shifts and cut at the glyph corners exactly as the font
// outlines are, so a bevelled corner measures where the file puts it.

#include <cstdint>
#include <vector>

#include "geometry/glyph_corners.h"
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
  OutlineBuilder::GlyphCorners corners;  // radius in units
};

// The x of every contour point of the paths' outlines: first the closed and filled paths, then
// the others, in stored order.
std::vector<double> pathContourXs(const std::vector<GlyphPath>& paths, const PathExtentInput& input);

}  // namespace kadrill
