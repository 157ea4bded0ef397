#include "geometry/traced_corners.h"

#include "geometry/contour_utilities.h"
#include "geometry/corner_cutting.h"
#include "model/grid_metrics.h"

namespace kadrill::OutlineBuilder {

Contour roundTracedCorners(double radius, const Contour& contour, const std::vector<std::int64_t>& columnOffsets,
                           const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                           const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t /*gridHeight*/,
                           std::int64_t baseline) {
  const std::size_t n = contour.size();
  return applyCornerCuts(0, contour, nullptr, [&](std::size_t i) {
    const OutlinePoint& corner = contour[i];
    const OutlinePoint& previous = contour[(i + n - 1) % n];
    const std::int64_t gx = GridMetrics::nearestBoundary(corner.x - originX, columnOffsets);
    const std::int64_t gt = GridMetrics::nearestBoundary(baseline - corner.y, rowOffsets);
    // The ink lies on the right of every traced edge, so the cell the incoming edge borders just
    // before the corner is the ink cell of the corner, convex or concave.
    std::int64_t column = gx - 1;
    std::int64_t row = gt - 1;
    if (corner.y == previous.y && corner.x < previous.x) {  // westward
      column = gx;
      row = gt - 1;
    } else if (corner.x == previous.x && corner.y > previous.y) {  // northward
      column = gx;
      row = gt;
    } else if (corner.y == previous.y && corner.x > previous.x) {  // eastward
      column = gx - 1;
      row = gt;
    }
    const InkSize ink = inkSizeAt(column, row, columnOffsets, rowOffsets, columnInkWidths, rowInkHeights);
    return CornerCut{roundHalfAway(static_cast<double>(ink.width) * radius), roundHalfAway(static_cast<double>(ink.height) * radius), true};
  });
}

}  // namespace kadrill::OutlineBuilder
