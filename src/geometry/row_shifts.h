#pragma once
// Two stages that bend and resize finished contours in font units: the row tilt, which moves
// every point sideways by the shift interpolated between the row boundaries around it (straight
// edges are split on the boundaries so the bend happens exactly there), and the pixel coverage,
// which moves every edge in or out by a share of the ink size of the cell it runs along.

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/outline_point.h"

namespace kadrill::OutlineBuilder {

struct RowShifted {
  Contours contours;
  // One per point of the contours when centres were given; absent otherwise.
  std::optional<std::vector<OutlinePoint>> centres;

  friend bool operator==(const RowShifted&, const RowShifted&) = default;
};

// Tilts the contours row by row. `shifts` holds one value per row boundary, top first (one per
// row offset), positive to the right. Centres, one per input point, move with their points, and
// the points inserted on boundaries get interpolated centres. All shifts 0: both come back as
// they are. A shift list shorter than the row offsets moves nothing but still splits the edges.
RowShifted applyRowShifts(const Contours& contours, const std::optional<std::vector<OutlinePoint>>& centres,
                          const std::vector<std::int64_t>& shifts, const std::vector<std::int64_t>& rowOffsets,
                          const std::vector<std::int64_t>& rowInkHeights, std::int64_t descenderRows);
// The same, taking the contours and centres over instead of copying them when no row shifts.
RowShifted applyRowShifts(Contours&& contours, std::optional<std::vector<OutlinePoint>>&& centres, const std::vector<std::int64_t>& shifts,
                          const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& rowInkHeights,
                          std::int64_t descenderRows);

// Moves every edge outwards by (coverage - 1) / 2 of the ink size of its cell, or inwards by at
// most `cap` times that size; the side is read from the contour of largest area, so holes shrink
// when the ink grows. `baseline` is measured down from the top of the grid like the row offsets.
Contours applyCoverage(const Contours& contours, const std::vector<std::int64_t>& columnOffsets,
                       const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                       const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t baseline, double coverage,
                       double cap);

// One contour of applyCoverage with the side already chosen (+1: the ink lies on the left of
// travel, so edges move to the right). Fewer than 3 points come back unchanged.
Contour applyCoverageToContour(const Contour& contour, const std::vector<std::int64_t>& columnOffsets,
                               const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                               const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t baseline, double side,
                               double coverage, double cap);

}  // namespace kadrill::OutlineBuilder
