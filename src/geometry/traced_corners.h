#pragma once
// Rounds every corner of a traced outline, outer and inner alike, with a quadratic curve whose
// reach along each edge is a fraction of the ink size of the cell at that corner.

#include <cstdint>
#include <vector>

#include "geometry/outline_point.h"

namespace kadrill::OutlineBuilder {

// `radius` is in cells (the share of the cell's ink width along horizontal edges and of its ink
// height along vertical ones). The contour comes from traceCells with the same metrics and
// originX; `baseline` is the baseline measured down from the top of the grid.
Contour roundTracedCorners(double radius, const Contour& contour, const std::vector<std::int64_t>& columnOffsets,
                           const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                           const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t gridHeight,
                           std::int64_t baseline);

}  // namespace kadrill::OutlineBuilder
