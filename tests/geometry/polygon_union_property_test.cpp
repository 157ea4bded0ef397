// Random glyph-like inputs for the polygon union and difference: the spatially indexed
// operations must give exactly what comparing every edge with every edge gives, touching cells
// must unite to their covered area, and the united area must agree with Clipper.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>

#include "geometry/polygon_union.h"

#ifdef KADRILL_HAVE_CLIPPER
#include "clipper.hpp"
#endif

namespace kadrill {
namespace {

using PolygonUnion::Point;
using PolygonUnion::Polygon;
using PolygonUnion::Segment;

// ---------------------------------------------------------------------------------------------
// The operations written out plainly: every edge against every edge, every midpoint against
// every polygon, a sorted table per line. The fast operations must match them exactly.

bool referenceSelfIntersects(const Polygon& polygon) {
  // Repeated points would give edges without length, so they are left out here and do not count
  // towards the minimum below.
  std::vector<std::pair<Point, Point>> edges;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    if (polygon[i] != polygon[(i + 1) % polygon.size()]) edges.emplace_back(polygon[i], polygon[(i + 1) % polygon.size()]);
  }
  // In a triangle each pair of edges shares a corner, so the loop below could not report a
  // crossing anyway.
  if (edges.size() < 4) return false;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const auto& [a1, b1] = edges[i];
      const auto& [a2, b2] = edges[j];
      // Edges with a common end are skipped as pairs, which covers neighbours along the outline
      // and also places where the polygon returns to one of its own vertices.
      if (a1 == a2 || a1 == b2 || b1 == a2 || b1 == b2) continue;
      for (const Point& p : PolygonUnion::intersections(a1, b1, a2, b2)) {
        // The point has to lie inside both edges. A vertex that merely touches the middle of
        // another edge is not a crossing.
        if (p != a1 && p != b1 && p != a2 && p != b2) return true;
      }
    }
  }
  return false;
}

// Cuts the edges of each polygon where they meet edges of other polygons. Afterwards a piece lies,
// up to rounding, wholly inside, outside or on the boundary of any other polygon, which is what
// lets the callers judge it by its midpoint alone. The owner index travels with each piece so that
// a polygon is not tested against itself.
std::vector<Segment> referenceSplit(const std::vector<Polygon>& polygons) {
  std::vector<Segment> segments;
  for (std::size_t owner = 0; owner < polygons.size(); ++owner) {
    const Polygon& p = polygons[owner];
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i] != p[(i + 1) % p.size()]) segments.push_back({p[i], p[(i + 1) % p.size()], owner});
    }
  }
  // A set, because several edges can meet one edge at the same point, for instance at a corner
  // shared by four cells.
  std::vector<std::set<Point>> cuts(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    for (std::size_t j = i + 1; j < segments.size(); ++j) {
      if (segments[i].owner == segments[j].owner) continue;
      for (const Point& p : PolygonUnion::intersections(segments[i].a, segments[i].b, segments[j].a, segments[j].b)) {
        cuts[i].insert(p);
        cuts[j].insert(p);
      }
    }
  }
  std::vector<Segment> pieces;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    std::vector<Point> points = {s.a};
    for (const Point& p : cuts[i]) {
      if (p != s.a && p != s.b) points.push_back(p);
    }
    points.push_back(s.b);
    // The dot product with the edge orders points along it without a division: on the edge (0, 0)
    // to (10, 0) the start has key 0, a cut at (4, 0) has 40 and the end has 100. The stable sort
    // leaves points with equal keys in set order, so the pieces come out in a reproducible order.
    auto key = [&](const Point& p) { return (p.x - s.a.x) * (s.b.x - s.a.x) + (p.y - s.a.y) * (s.b.y - s.a.y); };
    std::stable_sort(points.begin(), points.end(), [&](const Point& l, const Point& r) { return key(l) < key(r); });
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      if (points[k] != points[k + 1]) pieces.push_back({points[k], points[k + 1], s.owner});
    }
  }
  return pieces;
}

// Merges pieces that lie on the same line between the same two points. Two clockwise cells side by
// side run along their common side in opposite directions, net 0, and the side vanishes; two
// pieces in the same direction give net 2 and come out once. The map also sorts the result, and
// referenceLoops depends on that order for where its loops begin.
std::vector<Segment> referenceCancel(const std::vector<Segment>& segments) {
  struct Entry {
    int net = 0;
    int direction = 0;
    std::size_t owner = 0;
  };
  std::map<std::pair<Point, Point>, Entry> lines;
  for (const Segment& s : segments) {
    const int direction = s.a < s.b ? 1 : -1;
    const auto line = s.a < s.b ? std::pair{s.a, s.b} : std::pair{s.b, s.a};
    auto [it, fresh] = lines.try_emplace(line, Entry{0, direction, s.owner});
    it->second.net += direction;
    // The owner is the last piece that runs the way the first one did, even if the other direction
    // wins. Directions +1, -1, -1 from owners 0, 1, 2 give net -1 and a reversed piece that still
    // belongs to owner 0. The owner decides which polygon is skipped in the inside test, so this
    // choice can show in the result.
    if (!fresh && direction == it->second.direction) it->second.owner = s.owner;
  }
  std::vector<Segment> result;
  for (const auto& [line, entry] : lines) {
    if (entry.net > 0) result.push_back({line.first, line.second, entry.owner});
    if (entry.net < 0) result.push_back({line.second, line.first, entry.owner});
  }
  return result;
}

// Tells whether a point lies on the polygon's boundary, allowing for midpoints and cuts that
// rounding has moved off the line. The limit is half a coordinate step, exclusive: for the edge
// (0, 0) to (10, 0), (4, 0.4) is near and (4, 0.5) is not.
bool referenceNear(double x, double y, const Polygon& polygon) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& p = polygon[i];
    const Point& q = polygon[(i + 1) % polygon.size()];
    const double ex = double(q.x - p.x), ey = double(q.y - p.y), length2 = ex * ex + ey * ey;
    if (length2 <= 0) continue;
    // The projection is left multiplied by the edge length, so the range 0 to length2 stands for
    // start to end. Points beyond either end do not count, however close they are.
    const double along = (x - p.x) * ex + (y - p.y) * ey;
    if (std::abs((y - p.y) * ex - (x - p.x) * ey) / std::sqrt(length2) < 0.5 && along >= 0 && along <= length2) return true;
  }
  return false;
}

// Counts the edges crossed by a ray to the right, upward ones as +1 and downward ones as -1. A
// clockwise square therefore gives -1 inside, and callers test only for nonzero.
int referenceWinding(double x, double y, const Polygon& polygon) {
  int winding = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& p = polygon[i];
    const Point& q = polygon[(i + 1) % polygon.size()];
    const double cross = (y - p.y) * double(q.x - p.x) - double(q.y - p.y) * (x - p.x);
    // The lower end belongs to an edge and the upper one does not, so a ray through a vertex
    // between two rising edges counts once. Level edges satisfy neither condition.
    if (p.y <= y && y < q.y && cross > 0) ++winding;
    if (q.y <= y && y < p.y && cross < 0) --winding;
  }
  return winding;
}

// Joins pieces end to start into closed outlines, using each piece once. A walk goes on until no
// unused piece starts where it stands, so it may pass its own starting point if another piece
// leaves from there. Returns nullopt when a walk ends away from its start or when no outline is
// left.
std::optional<Contours> referenceLoops(const std::vector<Segment>& segments) {
  std::map<Point, std::vector<std::size_t>> starts;
  for (std::size_t i = 0; i < segments.size(); ++i) starts[segments[i].a].push_back(i);
  std::vector<bool> used(segments.size());
  Contours loops;
  for (std::size_t first = 0; first < segments.size(); ++first) {
    if (used[first]) continue;
    Contour loop;
    std::size_t current = first;
    for (;;) {
      used[current] = true;
      const Segment& s = segments[current];
      // Coordinates are rounded to whole font units only here. The joins are looked up with the
      // unrounded points, so two ends that round alike are not mistaken for one.
      loop.push_back({PolygonUnion::toFontUnits(s.a.x), PolygonUnion::toFontUnits(s.a.y), true});
      auto it = starts.find(s.b);
      if (it == starts.end()) break;
      // Angles are measured counter-clockwise from the way back, and the largest one wins, which
      // is the sharpest left turn. Arriving eastwards, north scores 270 degrees, straight on 180
      // and south 90. Two clockwise cells that touch at one corner thus become a single outline
      // that passes that corner twice.
      const double back = std::atan2(double(s.b.y - s.a.y), double(s.b.x - s.a.x)) + std::numbers::pi;
      std::optional<std::size_t> best;
      double bestAngle = 0;
      for (std::size_t c : it->second) {
        if (used[c]) continue;
        double angle = std::atan2(double(segments[c].b.y - segments[c].a.y), double(segments[c].b.x - segments[c].a.x)) - back;
        while (angle <= 0) angle += 2 * std::numbers::pi;
        while (angle > 2 * std::numbers::pi) angle -= 2 * std::numbers::pi;
        if (!best || angle > bestAngle) best = c, bestAngle = angle;
      }
      if (!best) break;
      current = *best;
    }
    // This comes before the closing test, so a scrap of one or two pieces is dropped without
    // refusing the whole operation.
    if (loop.size() < 3) continue;
    if (segments[current].b != segments[first].a) return std::nullopt;
    loops.push_back(loop);
  }
  if (loops.empty()) return std::nullopt;
  return loops;
}

std::vector<Polygon> referenceFlatten(const Contours& contours, int steps) {
  std::vector<Polygon> polygons;
  for (const Contour& c : contours) {
    Polygon p = PolygonUnion::flatten(c, steps);
    // The position in this list becomes the owner index of the pieces, so the surviving polygons
    // must stay in input order.
    if (p.size() >= 3) polygons.push_back(p);
  }
  return polygons;
}

bool referenceSameOrientation(const std::vector<Polygon>& polygons) {
  std::set<bool> classes;
  for (const Polygon& p : polygons) {
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) sum += double(p[i].x) * p[(i + 1) % p.size()].y - double(p[i].y) * p[(i + 1) % p.size()].x;
    // Negative area, clockwise with y upwards, is one class; zero area falls in with
    // counter-clockwise. An empty list passes.
    classes.insert(0.5 * sum < 0);
  }
  return classes.size() <= 1;
}

// Keeps the boundary pieces that are not inside another polygon and joins them. nullopt means the
// operation declines the input, for mixed directions, a self-crossing or outlines that do not
// close, while an empty value is the valid answer for empty input.
std::optional<Contours> referenceUnite(const Contours& contours, int steps) {
  const std::vector<Polygon> polygons = referenceFlatten(contours, steps);
  if (polygons.empty()) return Contours{};
  // A single polygon returns the contours as they came, so curves keep their control points
  // instead of being flattened.
  if (polygons.size() == 1) return contours;
  if (!referenceSameOrientation(polygons)) return std::nullopt;
  for (const Polygon& p : polygons) {
    if (referenceSelfIntersects(p)) return std::nullopt;
  }
  std::vector<Segment> kept;
  for (const Segment& s : referenceCancel(referenceSplit(polygons))) {
    const double mx = (double(s.a.x) + s.b.x) / 2, my = (double(s.a.y) + s.b.y) / 2;
    bool inside = false;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
      // A midpoint on the other polygon's boundary does not count as inside. Where two shapes
      // share an edge in the same direction, cancelling has left one piece, and this exception
      // keeps it from being thrown out as well.
      if (k != s.owner && !referenceNear(mx, my, polygons[k]) && referenceWinding(mx, my, polygons[k]) != 0) inside = true;
    }
    if (!inside) kept.push_back(s);
  }
  if (kept.empty()) return std::nullopt;
  return referenceLoops(kept);
}

// Computes a minus b from the pieces of a outside b and the pieces of b on a, the latter reversed
// so that they bound the hole. Both sets share one list in which owners below countA belong to a.
// Unlike the union, it does not turn down polygons that cross themselves.
std::optional<Contours> referenceSubtract(const Contours& a, const Contours& b, int steps) {
  std::vector<Polygon> polygons = referenceFlatten(a, steps);
  const std::size_t countA = polygons.size();
  if (countA == 0) return Contours{};
  const std::vector<Polygon> polygonsB = referenceFlatten(b, steps);
  if (polygonsB.empty()) return a;
  polygons.insert(polygons.end(), polygonsB.begin(), polygonsB.end());
  if (!referenceSameOrientation(polygons)) return std::nullopt;
  std::vector<Segment> kept;
  for (const Segment& s : referenceSplit(polygons)) {
    const double mx = (double(s.a.x) + s.b.x) / 2, my = (double(s.a.y) + s.b.y) / 2;
    if (s.owner < countA) {
      bool wound = false, near = false;
      for (std::size_t k = countA; k < polygons.size(); ++k) {
        wound = wound || referenceWinding(mx, my, polygons[k]) != 0;
        near = near || referenceNear(mx, my, polygons[k]);
      }
      // A piece of a on the edge of b is kept for now and settled by the cancelling below. If b
      // covers a exactly, each piece meets its reversed twin, nothing remains and the result is
      // nullopt. If b only touches from outside, the reversed twin runs the same way and the edge
      // survives once.
      if (!(wound && !near)) kept.push_back(s);
    } else {
      bool onA = false, insideB = false;
      for (std::size_t k = 0; k < countA; ++k)
        onA = onA || referenceWinding(mx, my, polygons[k]) != 0 || referenceNear(mx, my, polygons[k]);
      for (std::size_t k = countA; k < polygons.size(); ++k) {
        if (k != s.owner && !referenceNear(mx, my, polygons[k]) && referenceWinding(mx, my, polygons[k]) != 0) insideB = true;
      }
      // Pieces of b inside another polygon of b are dropped, since overlapping cuts should bound
      // their common hole only from outside.
      if (onA && !insideB) kept.push_back({s.b, s.a, s.owner});
    }
  }
  const std::vector<Segment> cancelled = referenceCancel(kept);
  if (cancelled.empty()) return std::nullopt;
  return referenceLoops(cancelled);
}

// ---------------------------------------------------------------------------------------------
// Random glyph-like input.

double signedArea(const Contour& contour) {
  double sum = 0;
  for (std::size_t i = 0; i < contour.size(); ++i) {
    const OutlinePoint& p = contour[i];
    const OutlinePoint& q = contour[(i + 1) % contour.size()];
    sum += double(p.x) * double(q.y) - double(p.y) * double(q.x);
  }
  return sum / 2;
}

double signedArea(const Contours& contours) {
  double sum = 0;
  for (const Contour& c : contours) sum += signedArea(c);
  return sum;
}

Contour clockwise(Contour contour) {
  // Reversing the list leaves each control point between the same two neighbours, so the curves
  // keep their shape. Unite and subtract need one common direction, which is why the generators
  // pass their shapes through here.
  if (signedArea(contour) > 0) std::reverse(contour.begin(), contour.end());
  return contour;
}

Contour cell(std::int64_t column, std::int64_t row, std::int64_t size) {
  // Corners are exact multiples of size, so neighbouring cells share identical points: cell(0, 0,
  // 100) and cell(1, 0, 100) both contain (100, 0) and (100, 100).
  const std::int64_t x = column * size, y = row * size;
  return {{x, y, true}, {x, y + size, true}, {x + size, y + size, true}, {x + size, y, true}};
}

// A polygon that is star-shaped about its centre, so it never crosses itself; with curves, each
// control point sits on the bisector between its two on-curve neighbours.
Contour star(std::mt19937& random, double cx, double cy, double radius, bool curves) {
  std::uniform_int_distribution<int> count(3, 9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = count(random);
  std::vector<double> angles;
  // Each angle stays within 15 to 85 percent of its own sector, so the angles rise strictly and
  // neighbours keep a gap of at least 0.3 sectors.
  for (int k = 0; k < n; ++k) angles.push_back(2 * std::numbers::pi * (k + 0.15 + 0.7 * unit(random)) / n);
  Contour contour;
  for (int k = 0; k < n; ++k) {
    const double r = radius * (0.45 + 0.55 * unit(random));
    contour.push_back({std::llround(cx + r * std::cos(angles[k])), std::llround(cy + r * std::sin(angles[k])), true});
    if (curves && unit(random) < 0.5) {
      // After the last point comes the first, one full turn on. Without that turn, angles 5.5 and
      // 0.5 would average to 3.0, on the far side of the centre, instead of 6.14.
      const double next = k + 1 < n ? angles[k + 1] : angles[0] + 2 * std::numbers::pi;
      const double mid = (angles[k] + next) / 2, rc = radius * (0.4 + 0.5 * unit(random));
      contour.push_back({std::llround(cx + rc * std::cos(mid)), std::llround(cy + rc * std::sin(mid)), false});
    }
  }
  return clockwise(contour);
}

// Touching cells of a random grid, plus stars and long bands that cross them.
Contours randomGlyph(std::mt19937& random, int grid, std::int64_t size, int paths, bool curves) {
  std::bernoulli_distribution inked(0.45);
  std::uniform_real_distribution<double> coordinate(0.0, double(grid * size));
  Contours contours;
  for (int row = 0; row < grid; ++row) {
    for (int column = 0; column < grid; ++column) {
      if (inked(random)) contours.push_back(cell(column, row, size));
    }
  }
  // Rectangles and right triangles on half cells meet cell edges end to middle and overlap them
  // in part; a triangle's corner between a level and a slanted edge meets them alone.
  std::uniform_int_distribution<std::int64_t> halfCell(0, 2 * grid);
  // Values 0 to 3 remove that corner of the box and leave a right triangle; 4 selects the box with
  // extra points on its sides.
  std::uniform_int_distribution<int> corner(0, 4);
  for (int k = 0; k < paths; ++k) {
    // The kinds take turns: star, band, box. A glyph needs at least three paths to contain all of
    // them.
    if (k % 3 == 0) {
      contours.push_back(star(random, coordinate(random), coordinate(random), double(size) * 1.8, curves));
    } else if (k % 3 == 2) {
      const std::int64_t x0 = halfCell(random), y0 = halfCell(random);
      // The 1 keeps the box at least one half cell wide and high. At a width of exactly one, xm
      // equals x0, so the eight-point form contains repeated points and tests those too.
      const std::int64_t x1 = x0 + 1 + halfCell(random) / 2, y1 = y0 + 1 + halfCell(random) / 2;
      const std::int64_t h = size / 2;
      const std::int64_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
      Contour box = {{x0 * h, y0 * h, true}, {x0 * h, y1 * h, true}, {x1 * h, y1 * h, true}, {x1 * h, y0 * h, true}};
      const int cut = corner(random);
      if (cut < 4) {
        box.erase(box.begin() + cut);
      } else {
        // Points in the middle of the sides, where a side may cross a cell edge at its own
        // vertex.
        box = {{x0 * h, y0 * h, true}, {x0 * h, ym * h, true}, {x0 * h, y1 * h, true}, {xm * h, y1 * h, true},
               {x1 * h, y1 * h, true}, {x1 * h, ym * h, true}, {x1 * h, y0 * h, true}, {xm * h, y0 * h, true}};
      }
      contours.push_back(box);
    } else {
      const double x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
      // The lower bound of 1 prevents a division by zero when both ends coincide. The band reaches
      // 0.3 cells to either side, 60 units across for cells of 100.
      const double length = std::max(1.0, std::hypot(x1 - x0, y1 - y0)), h = double(size) * 0.3;
      const double nx = -(y1 - y0) / length * h, ny = (x1 - x0) / length * h;
      contours.push_back(clockwise({{std::llround(x0 + nx), std::llround(y0 + ny), true},
                                    {std::llround(x1 + nx), std::llround(y1 + ny), true},
                                    {std::llround(x1 - nx), std::llround(y1 - ny), true},
                                    {std::llround(x0 - nx), std::llround(y0 - ny), true}}));
    }
  }
  // Owner indices follow the list order, so shuffling varies which shape owns a merged edge.
  std::shuffle(contours.begin(), contours.end(), random);
  return contours;
}

// ---------------------------------------------------------------------------------------------

TEST(PolygonUnionProperty, IndexedOperationsMatchComparingEveryEdge) {
  // With a fixed seed a build repeats the same inputs, so the round number in a failure message
  // identifies the input.
  std::mt19937 random(20261212);
  int refusals = 0;
  for (int round = 0; round < 60; ++round) {
    // Small cells make crossings land on odd 1/64 positions and halves, where rounding matters.
    const std::int64_t size = round % 3 == 0 ? 3 : 100;
    const Contours glyph = randomGlyph(random, 6, size, 1 + round % 5, round % 2 == 0);
    const auto fast = PolygonUnion::unite(glyph, 8);
    // Compares the optional itself: both sides must refuse the same inputs, and accepted ones must
    // agree in loop order and starting points.
    ASSERT_EQ(fast, referenceUnite(glyph, 8)) << "round " << round;
    if (!fast) ++refusals;

    const std::vector<Polygon> polygons = referenceFlatten(glyph, 8);
    // Runs on the raw polygons, so splitting is also checked in rounds where the union was
    // refused.
    ASSERT_EQ(PolygonUnion::splitSegments(polygons), referenceSplit(polygons)) << "round " << round;
    for (const Polygon& p : polygons) ASSERT_EQ(PolygonUnion::selfIntersects(p), referenceSelfIntersects(p));

    Contours cuts;
    for (int k = 0; k < 3; ++k) {
      const std::int64_t x = std::uniform_int_distribution<std::int64_t>(0, 6 * size)(random);
      // Upright strips of size / 3 + 1, 34 units for cells of 100, that extend one cell beyond the
      // 6-cell grid at both ends. They may overlap one another, which exercises the test for
      // pieces inside a second cut.
      cuts.push_back(
          clockwise({{x, -size, true}, {x + size / 3 + 1, -size, true}, {x + size / 3 + 1, 7 * size, true}, {x, 7 * size, true}}));
    }
    const Contours shape = {clockwise(star(random, 3.0 * size, 3.0 * size, 3.0 * size, round % 2 == 0))};
    ASSERT_EQ(PolygonUnion::subtract(shape, cuts, 8), referenceSubtract(shape, cuts, 8)) << "round " << round;
    ASSERT_EQ(PolygonUnion::subtract(glyph, cuts, 8), referenceSubtract(glyph, cuts, 8)) << "round " << round;
  }
  // The comparison means little if most inputs were refused.
  EXPECT_LT(refusals, 30);
}

TEST(PolygonUnionProperty, SelfCrossingsMatchComparingEveryEdgeOnLargePolygons) {
  // Beyond the small-polygon path: long random polylines, closed, often crossing themselves.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> coordinate(0, 4000);
  int crossing = 0;
  for (int round = 0; round < 200; ++round) {
    Polygon polygon;
    const int n = 17 + round % 40;
    const bool star = round % 2 == 0;
    for (int k = 0; k < n; ++k) {
      // Even rounds place points at rising angles around the origin, which gives a simple outline;
      // odd rounds join random points, which nearly always cross.
      if (star) {
        const double angle = 2 * std::numbers::pi * k / n, r = double(coordinate(random)) + 200;
        polygon.push_back({std::llround(r * std::cos(angle)), std::llround(r * std::sin(angle))});
      } else {
        polygon.push_back({coordinate(random), coordinate(random)});
      }
    }
    const bool expected = referenceSelfIntersects(polygon);
    ASSERT_EQ(PolygonUnion::selfIntersects(polygon), expected) << "round " << round;
    crossing += expected ? 1 : 0;
  }
  // About half of the 200 polygons should cross. The bounds make sure that both answers are really
  // exercised.
  EXPECT_GT(crossing, 50);
  EXPECT_LT(crossing, 150);
}

TEST(PolygonUnionProperty, TouchingSquaresUniteToTheirCoveredArea) {
  std::mt19937 random(42);
  for (int round = 0; round < 100; ++round) {
    const int grid = 2 + round % 12;
    const std::int64_t size = round % 2 == 0 ? 100 : 7;
    std::bernoulli_distribution inked(0.2 + 0.06 * (round % 10));
    Contours cells;
    for (int row = 0; row < grid; ++row) {
      for (int column = 0; column < grid; ++column) {
        // Subtracting grid / 2 spreads the cells over negative coordinates as well, so rounding
        // and sorting are checked on both sides of zero.
        if (inked(random)) cells.push_back(cell(column - grid / 2, row - grid / 2, size));
      }
    }
    // Cells meet only along whole sides or at corners, so no refusal is acceptable here. The area
    // can be compared exactly because the coordinates are whole numbers small enough for a double.
    const auto united = PolygonUnion::unite(cells, 8);
    ASSERT_TRUE(united) << "round " << round;
    // Outer boundaries run clockwise and holes counter-clockwise, so the signed areas add up to
    // minus the covered area.
    EXPECT_EQ(-signedArea(*united), double(cells.size()) * double(size * size)) << "round " << round;
    if (cells.size() > 1) {
      for (const Contour& contour : *united) EXPECT_GE(contour.size(), 4u);
    }
  }
}

#ifdef KADRILL_HAVE_CLIPPER

double clipperUnionArea(const std::vector<Polygon>& polygons) {
  ClipperLib::Paths paths;
  for (const Polygon& polygon : polygons) {
    ClipperLib::Path path;
    for (const Point& p : polygon) path.emplace_back(p.x, p.y);
    paths.push_back(path);
  }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths solution;
  clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  // Holes have the opposite sign to outer paths, so the sum is the net area. The absolute value
  // removes the dependence on which direction counts as positive; the unit is still 1/64 squared.
  for (const ClipperLib::Path& path : solution) area += ClipperLib::Area(path);
  return std::abs(area);
}

TEST(PolygonUnionProperty, UnitedAreaAgreesWithClipper) {
  std::mt19937 random(1234);
  int compared = 0;
  for (int round = 0; round < 80; ++round) {
    const std::int64_t size = 100;
    const Contours glyph = randomGlyph(random, 8, size, 1 + round % 5, round % 2 == 0);
    const auto united = PolygonUnion::unite(glyph, 8);
    if (!united) continue;
    ++compared;
    const std::vector<Polygon> polygons = referenceFlatten(glyph, 8);
    // Clipper works on the same flattened polygons in 1/64 unit; ours comes back rounded to
    // whole font units, which moves every point by at most half a unit, so the areas may differ
    // by about half a unit times the outline's length.
    const double expected = clipperUnionArea(polygons) / (64.0 * 64.0);
    double perimeter = 0;
    for (const Contour& c : *united) {
      for (std::size_t i = 0; i < c.size(); ++i) {
        perimeter += std::hypot(double(c[i].x - c[(i + 1) % c.size()].x), double(c[i].y - c[(i + 1) % c.size()].y));
      }
    }
    EXPECT_NEAR(-signedArea(*united), expected, 0.5 * perimeter + 1.0) << "round " << round;
  }
  // Refused glyphs are skipped above, so this demands that more than 60 of the 80 were really
  // compared.
  EXPECT_GT(compared, 60);
}

#else

// Keeps the same test name in builds without the library, so the report shows it as skipped
// instead of lacking it.
TEST(PolygonUnionProperty, UnitedAreaAgreesWithClipper) { GTEST_SKIP() << "Clipper (libpolyclipping-dev) is not installed"; }

#endif

}  // namespace
}  // namespace kadrill
