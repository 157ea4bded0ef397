/*
 * Works on closed contours, whose last point joins back to the first, and builds new ones without
 * changing the input. The clean-ups judge a point by its two neighbours. Offsetting is layered:
 * hollowOutline calls offsetContours, which asks inkGrowingSide once for the direction, using
 * signedArea, and then runs offsetContour on each contour; the geometry itself sits in
 * offsetContourByEdge. There is no shared state, so calls may come in any order.
 */
#include "geometry/contour_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/vector2.h"

namespace kadrill::OutlineBuilder {
namespace {

// Whether p, c, q lie on one line, in exact arithmetic whatever the coordinates.
bool collinear(const OutlinePoint& p, const OutlinePoint& c, const OutlinePoint& q) {
  using Wide = __int128;
  // Compares the two products of the cross product of p→c and c→q. Each coordinate is widened
  // before the subtraction, so a difference of two 64-bit values cannot overflow.
  const Wide lhs = (Wide{c.x} - p.x) * (Wide{q.y} - c.y);
  const Wide rhs = (Wide{c.y} - p.y) * (Wide{q.x} - c.x);
  return lhs == rhs;
}

}  // namespace

OutlinePoint roundedPoint(double x, double y, bool onCurve) { return {roundHalfAway(x), roundHalfAway(y), onCurve}; }

InkSize inkSizeAt(std::int64_t column, std::int64_t row, const std::vector<std::int64_t>& columnOffsets,
                  const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                  const std::vector<std::int64_t>& rowInkHeights) {
  // Metrics with too few entries are outside the contract; read 0 rather than out of bounds.
  const auto lookup = [](std::int64_t index, std::size_t offsetCount, const std::vector<std::int64_t>& sizes) -> std::int64_t {
    // This test must come first: offsetCount - 2 is unsigned and would wrap for fewer than two
    // offsets.
    if (offsetCount < 2 || sizes.empty()) return 0;
    // Offsets bound the cells, so 5 offsets mean 4 cells and a last index of 3; index 7 then reads
    // entry 3 and index -1 reads entry 0.
    const auto last = static_cast<std::int64_t>(std::min(offsetCount - 2, sizes.size() - 1));
    return sizes[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
  };
  return {lookup(column, columnOffsets.size(), columnInkWidths), lookup(row, rowOffsets.size(), rowInkHeights)};
}

namespace {

// The points of a closed contour (at least 3) that `drop` does not take, judged with both
// neighbours of the unchanged contour.
template <typename Drop>
Contour keptPoints(const Contour& contour, Drop drop) {
  const std::size_t n = contour.size();
  Contour kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!drop(contour[(i + n - 1) % n], contour[i], contour[(i + 1) % n])) kept.push_back(contour[i]);
  }
  return kept;
}

}  // namespace

Contour removeRedundantPoints(const Contour& contour) {
  if (contour.size() < 3) return contour;
  Contour kept =
      keptPoints(contour, [](const OutlinePoint& p, const OutlinePoint& c, const OutlinePoint& q) { return collinear(p, c, q); });
  // A contour lying wholly on one line, such as (0,0), (10,0), (20,0), loses all its points, so
  // the input is returned instead.
  return kept.empty() ? contour : kept;
}

Contour removeCollinearPoints(const Contour& contour) {
  if (contour.size() < 3) return contour;
  Contour kept = keptPoints(contour, [](const OutlinePoint& p, const OutlinePoint& c, const OutlinePoint& q) {
    return c.onCurve && p.onCurve && q.onCurve && collinear(p, c, q);
  });
  return kept.size() < 3 ? contour : kept;
}

Contour reversed(Contour contour) {
  std::reverse(contour.begin(), contour.end());
  return contour;
}

double signedArea(const Contour& contour) {
  const std::size_t n = contour.size();
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const OutlinePoint& a = contour[i];
    const OutlinePoint& b = contour[(i + 1) % n];
    // Converting before multiplying avoids integer overflow. The square (0,0), (10,0), (10,10),
    // (0,10) sums to 0 + 100 + 100 + 0, giving an area of 100.
    sum += static_cast<double>(a.x) * static_cast<double>(b.y) - static_cast<double>(a.y) * static_cast<double>(b.x);
  }
  return sum / 2.0;
}

Contour offsetContour(const Contour& contour, double side, double distance) {
  return offsetContourByEdge(contour, side, [distance](const OutlinePoint&, const OutlinePoint&) { return distance; });
}

Contour offsetContourByEdge(const Contour& contour, double side,
                            const std::function<double(const OutlinePoint& from, const OutlinePoint& to)>& edgeDistance) {
  const std::size_t n = contour.size();
  if (n < 3) return contour;
  // With y up, travel along (1,0) and side > 0 gives (0,-1), the right of travel.
  const auto normal = [side](Vector2 u) { return side > 0 ? Vector2{u.y, -u.x} : Vector2{-u.y, u.x}; };
  Contour result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const OutlinePoint& p = contour[(i + n - 1) % n];
    const OutlinePoint& c = contour[i];
    const OutlinePoint& q = contour[(i + 1) % n];
    const double dIn = edgeDistance(p, c);
    const double dOut = edgeDistance(c, q);
    const Vector2 u1 = unitDirection(p, c);
    const Vector2 u2 = unitDirection(c, q);
    const Vector2 w1 = normal(u1);
    const Vector2 w2 = normal(u2);
    const double cx = static_cast<double>(c.x);
    const double cy = static_cast<double>(c.y);
    const Vector2 a{cx + w1.x * dIn, cy + w1.y * dIn};
    const Vector2 b{cx + w2.x * dOut, cy + w2.y * dOut};
    const double cross = u1.x * u2.y - u1.y * u2.x;
    Vector2 moved = a;
    // The moved point is where the two shifted edges cross. For corner (10,0) between (0,0) and
    // (10,10), side 1 and distance 2, a is (10,-2), b is (12,0) and t is 2, giving (12,-2). Nearly
    // parallel edges have no usable crossing, so a stays.
    if (std::abs(cross) >= 1e-9) {
      const double t = (u2.y * (b.x - a.x) - u2.x * (b.y - a.y)) / cross;
      moved = {a.x + u1.x * t, a.y + u1.y * t};
    }
    // Mitre limit: a sharp tip would shoot far out; pull it back along its own direction.
    const double reachLimit = std::max(std::abs(dIn), std::abs(dOut));
    if (reachLimit > 1e-9) {
      const double dx = moved.x - cx;
      const double dy = moved.y - cy;
      const double reach = std::hypot(dx, dy);
      if (reach > 4 * reachLimit) moved = {cx + dx * (4 * reachLimit / reach), cy + dy * (4 * reachLimit / reach)};
    }
    // One point out per point in, flag included, so indices still correspond to the input.
    result.push_back(roundedPoint(moved.x, moved.y, c.onCurve));
  }
  return result;
}

double inkGrowingSide(const Contours& contours) {
  double decidingArea = 0.0;
  double largest = -1.0;
  for (const Contour& contour : contours) {
    const double area = signedArea(contour);
    // Starting from -1 lets even a zero area be taken, and the strict comparison keeps the first
    // of equal contours.
    if (std::abs(area) > largest) {
      largest = std::abs(area);
      decidingArea = area;
    }
  }
  return decidingArea > 0 ? 1.0 : -1.0;
}

Contours offsetContours(const Contours& contours, double distance) {
  if (contours.empty()) return {};
  const double side = inkGrowingSide(contours);
  Contours result;
  result.reserve(contours.size());
  for (const Contour& contour : contours) result.push_back(offsetContour(contour, side, distance));
  return result;
}

Contours hollowOutline(const Contours& contours, double width) {
  // Written as a negation so that a NaN width also returns the contours unchanged.
  if (!(width > 0)) return contours;
  Contours result = contours;
  for (Contour& wall : offsetContours(contours, -width)) {
    // Reversing makes the windings cancel: inside a counter-clockwise square and its reversed
    // inner copy the sum is 1 - 1 = 0, which leaves the middle empty.
    std::reverse(wall.begin(), wall.end());
    result.push_back(std::move(wall));
  }
  return result;
}

}  // namespace kadrill::OutlineBuilder
