#pragma once
// Small contour utilities shared by the outline stages: rounding to a point, ink size lookup,
// point clean-ups, signed area, offsetting and the hollow outline.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/outline_point.h"

namespace kadrill::OutlineBuilder {

struct InkSize {
  std::int64_t width = 0;
  std::int64_t height = 0;

  friend bool operator==(const InkSize&, const InkSize&) = default;
};

// Both coordinates rounded to the nearest integer, halves away from zero.
OutlinePoint roundedPoint(double x, double y, bool onCurve);

// The ink size of a cell; indices outside the grid read the nearest column or row. Each axis
// needs at least two offsets.
InkSize inkSizeAt(std::int64_t column, std::int64_t row, const std::vector<std::int64_t>& columnOffsets,
                  const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                  const std::vector<std::int64_t>& rowInkHeights);

// Drops every point that lies on the straight line through its two input neighbours (repeats,
// points inside straight runs, tips of reversals), whatever the curve flags. Never returns an
// emptied contour.
Contour removeRedundantPoints(const Contour& contour);

// Like removeRedundantPoints, but only on-curve points between two on-curve neighbours go, so
// curves keep their ends and control points. Never returns fewer than 3 points.
Contour removeCollinearPoints(const Contour& contour);

// The same points in the opposite order of travel.
Contour reversed(Contour contour);

// Half the cross-product sum, off-curve points counted as vertices. Positive is
// counter-clockwise with y up; 0 for fewer than 3 points.
double signedArea(const Contour& contour);

// Shifts every edge sideways by `distance`: to the right of travel when side > 0, else to the
// left. Sharp tips are limited to 4 × |distance| from the original point.
Contour offsetContour(const Contour& contour, double side, double distance);

// The same with a distance of each edge's own (from → to); a point's tip is limited to 4 × the
// larger of its two edges' distances.
Contour offsetContourByEdge(const Contour& contour, double side,
                            const std::function<double(const OutlinePoint& from, const OutlinePoint& to)>& edgeDistance);

// The side that grows the ink when contours are offset: +1 when the contour of largest area (the
// first of equal ones) runs counter-clockwise, else −1.
double inkGrowingSide(const Contours& contours);

// Offsets every contour by one distance, the side read from the contour of largest area, so a
// positive distance grows the ink when holes run opposite to their outer boundaries.
Contours offsetContours(const Contours& contours, double distance);

// The contours followed by their inward offsets, reversed: a band of the given width along every
// boundary under the non-zero rule. A width not above 0 returns the contours unchanged.
Contours hollowOutline(const Contours& contours, double width);

}  // namespace kadrill::OutlineBuilder
