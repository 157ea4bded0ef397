/*
 * Turns grid paths into contours in font units. Each path is first mapped through the column and
 * row offsets and stripped of repeated points, since a zero-length step has no direction to offset
 * along. Closed paths then become their polygon or a pair of offset rings, while open paths become
 * a band built from two strokePolyline passes. Winding is settled before a contour is stored.
 */
#include "geometry/path_contours.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "geometry/cell_tracing.h"
#include "geometry/contour_utilities.h"
#include "geometry/vector2.h"

namespace kadrill::OutlineBuilder {
namespace {

std::size_t distinctPositions(const std::vector<GlyphPath::Point>& points) {
  std::unordered_set<GlyphPath::Point> seen(points.begin(), points.end());
  return seen.size();
}

// The left-hand normal (y up) of the direction from a to b; absent for a zero-length step. Its
// length comes from std::sqrt, not unitDirection's std::hypot: stroked paths' points are pinned to
// these bits.
std::optional<Vector2> leftNormal(const OutlinePoint& a, const OutlinePoint& b) {
  const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
  const double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
  if (dx * dx + dy * dy == 0.0) return std::nullopt;
  const double length = std::sqrt(dx * dx + dy * dy);
  return Vector2{-dy / length, dx / length};
}

OutlinePoint offsetBy(const OutlinePoint& p, double dx, double dy) { return {p.x + roundHalfAway(dx), p.y + roundHalfAway(dy), true}; }

}  // namespace

Contour strokePolyline(const Contour& points, double halfWidth) {
  Contour side;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const OutlinePoint& p = points[i];
    const std::optional<Vector2> in = i > 0 ? leftNormal(points[i - 1], p) : std::nullopt;
    const std::optional<Vector2> out = i + 1 < n ? leftNormal(p, points[i + 1]) : std::nullopt;
    if (in && out) {
      const Vector2 s{in->x + out->x, in->y + out->y};
      const double length = std::sqrt(s.x * s.x + s.y * s.y);
      // For unit normals, c is the cosine of half the turn, so the mitre reaches halfWidth / c. A
      // right-angle turn has c of about 0.707: a half width of 50 reaches 70.7, which is 50 along
      // each axis. A full reversal makes the sum zero, and the length test keeps it out of the
      // division.
      const double c = length > 0.0001 ? (in->x * s.x + in->y * s.y) / length : 0.0;
      if (length <= 0.0001 || c <= 0.25) {
        side.push_back(offsetBy(p, in->x * halfWidth, in->y * halfWidth));
        side.push_back(offsetBy(p, out->x * halfWidth, out->y * halfWidth));
      } else {
        const double reach = halfWidth / c;
        side.push_back(offsetBy(p, s.x / length * reach, s.y / length * reach));
      }
    } else if (in || out) {
      // An end point has one neighbour, so it moves straight out along that segment's normal,
      // which makes the flat end.
      const Vector2 normal = in ? *in : *out;
      side.push_back(offsetBy(p, normal.x * halfWidth, normal.y * halfWidth));
    }
  }
  return side;
}

Contours pathContours(const std::vector<GlyphPath>& paths, const std::vector<std::int64_t>& columnOffsets,
                      const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& rowInkHeights, std::int64_t gridHeight,
                      std::int64_t strokeWidth, std::int64_t xOffset, std::int64_t descenderRows) {
  Contours result;
  if (strokeWidth < 1) return result;
  const std::int64_t baseY = baselinePosition(gridHeight, descenderRows, rowOffsets, rowInkHeights);
  const double half = static_cast<double>(strokeWidth) / 2;

  for (const GlyphPath& path : paths) {
    const std::size_t distinct = distinctPositions(path.points);
    if (distinct < 2 || (path.closed && path.filled && distinct == 2)) continue;

    Contour points;
    for (const GlyphPath::Point& gp : path.points) {
      const OutlinePoint p{clampedAt(columnOffsets, gp.x) + xOffset, baseY - clampedAt(rowOffsets, gp.y), true};
      // Different grid points can land on one position once their indices are clamped, so repeats
      // are dropped after the mapping, not before.
      if (points.empty() || points.back() != p) points.push_back(p);
    }

    if (path.closed) {
      if (points.size() < 2) continue;
      if (points.back() == points.front()) points.pop_back();
      if (points.size() < 3) continue;
      // Ring offsets below take their sign from the direction of travel, so the polygon is turned
      // clockwise first.
      if (signedArea(points) > 0) std::reverse(points.begin(), points.end());
      if (path.filled) {
        result.push_back(std::move(points));
        continue;
      }
      for (Contour& outer : offsetContours({points}, half)) result.push_back(std::move(outer));
      // Reversed so that the inner ring runs against the outer one and reads as a hole.
      for (Contour& inner : offsetContours({points}, -half)) result.push_back(reversed(std::move(inner)));
      continue;
    }

    if (points.size() < 2) continue;
    Contour band = strokePolyline(points, half);
    // Walking the points backwards makes the left side the other side, already in return order.
    // For (0,0) to (100,0) with half width 10, the band is (0,10), (100,10), (100,-10), (0,-10).
    const Contour back = strokePolyline(reversed(points), half);
    band.insert(band.end(), back.begin(), back.end());
    if (signedArea(band) > 0) std::reverse(band.begin(), band.end());
    result.push_back(std::move(band));
  }
  return result;
}

}  // namespace kadrill::OutlineBuilder
