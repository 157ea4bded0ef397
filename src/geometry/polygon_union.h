#pragma once
// Boolean union and difference of contour sets on integer polygons in 1/64 of a font unit.
// Curves are flattened into a fixed number of chords, edges are split where they meet edges of
// other polygons, coincident edges cancel or merge by their net direction, edges inside another
// polygon are dropped and the rest is linked into loops. A refusal (mixed orientations, a
// polygon crossing itself, an empty or open result) is an absent result, never an error: every
// caller has its own fallback.
//
// `union` is a C++ keyword, so the union is called `unite`.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/outline_point.h"

namespace kadrill::PolygonUnion {

// A position in 1/64 font unit, y up. Points order by x, then y.
struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;

  friend bool operator==(const Point&, const Point&) = default;
  friend auto operator<=>(const Point&, const Point&) = default;
};

// A polygon is closed implicitly: the last point joins the first.
using Polygon = std::vector<Point>;

// A directed edge; `owner` is the index of its polygon in the list handed to splitSegments.
struct Segment {
  Point a;
  Point b;
  std::size_t owner = 0;

  friend bool operator==(const Segment&, const Segment&) = default;
};

// The undirected key of a segment: `a` is the smaller end. Lines order lexicographically by
// (a.x, a.y, b.x, b.y); that order fixes the order of the cancelled segments and so the start of
// every loop.
struct Line {
  Point a;
  Point b;

  friend bool operator==(const Line&, const Line&) = default;
  friend auto operator<=>(const Line&, const Line&) = default;
};

// Coordinates of the contours handed to unite and subtract must lie within +-kCoordinateLimit
// font units; beyond it they refuse. Inside it every product of the operations is exact, which
// is also what lets the spatial prefilters give exactly the output of comparing every edge with
// every edge. Glyph outlines stay far inside it. The step functions below take polygons whose
// coordinates lie within +-2^61 (1/64 unit).
inline constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 18;

// The union of all contours, curves flattened into `steps` chords each. An empty list when no
// contour has 3 or more flattened points; the contours unchanged when exactly one has.
std::optional<Contours> unite(const Contours& contours, int steps);

// The contours a without the area of the contours b. An empty list when a has no contour of 3 or
// more flattened points; a unchanged when b has none.
std::optional<Contours> subtract(const Contours& a, const Contours& b, int steps);

// The contour as a polygon in 1/64 unit; every curve gives `steps` points (a steps value below 1
// is taken as 1, so a curve becomes its chord). Empty for fewer than 2 points or no on-curve point.
Polygon flatten(const Contour& contour, int steps);

// The points where the segments (a1, b1) and (a2, b2) meet: none, the one crossing point
// (rounded), or for collinear overlapping segments the end points of each that lie on the other.
std::vector<Point> intersections(const Point& a1, const Point& b1, const Point& a2, const Point& b2);

// True when two edges that share no end point cross away from their end points. Touching at a
// vertex, a vertex on another edge and collinear overlaps do not count.
bool selfIntersects(const Polygon& polygon);

// Every edge of every polygon (edges of zero length left out), cut at every point where it meets
// an edge of another polygon. The pieces keep the order of their edges.
std::vector<Segment> splitSegments(const std::vector<Polygon>& polygons);

// One segment per line with a non-zero net direction, in line order: opposite edges cancel and
// equal edges merge.
std::vector<Segment> cancelCoincident(const std::vector<Segment>& segments);

// The segments linked into loops, always taking the leftmost turn. Nothing when a loop does not
// close or there is no loop at all.
std::optional<std::vector<Polygon>> assembleLoops(const std::vector<Segment>& segments);

// True when (x, y) lies closer than half a unit to an edge of the polygon, within the edge's length.
bool isNearEdge(double x, double y, const Polygon& polygon);

// The winding number of the polygon about (x, y); non-zero means inside.
int windingNumber(double x, double y, const Polygon& polygon);

// A coordinate in 1/64 unit back to font units, halves away from zero.
std::int64_t toFontUnits(std::int64_t value);

}  // namespace kadrill::PolygonUnion

template <>
struct std::hash<kadrill::PolygonUnion::Point> {
  std::size_t operator()(const kadrill::PolygonUnion::Point& p) const noexcept {
    std::size_t seed = 0;
    kadrill::OutlineBuilder::hashMix(seed, std::hash<std::int64_t>{}(p.x));
    kadrill::OutlineBuilder::hashMix(seed, std::hash<std::int64_t>{}(p.y));
    return seed;
  }
};

template <>
struct std::hash<kadrill::PolygonUnion::Line> {
  std::size_t operator()(const kadrill::PolygonUnion::Line& line) const noexcept {
    std::size_t seed = std::hash<kadrill::PolygonUnion::Point>{}(line.a);
    kadrill::OutlineBuilder::hashMix(seed, std::hash<kadrill::PolygonUnion::Point>{}(line.b));
    return seed;
  }
};
