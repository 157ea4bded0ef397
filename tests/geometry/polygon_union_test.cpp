/*
 * Exercises the steps that merge or cut closed outlines: turning curves into chords, cutting edges
 * where polygons meet, cancelling edges that coincide, joining what is left into loops, and
 * rounding back to font units. The step tests work on integer polygons in sixty-fourths of a font
 * unit, while the unite and subtract tests put whole contours in and get whole contours out.
 * Nearly all tests are tables whose rows carry a name that is printed on failure. Expected values
 * fix the order of points, segments and loops as well as their positions, so a change that only
 * reorders output also fails here.
 */
#include "geometry/polygon_union.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "contour_support.h"

namespace kadrill {
namespace {

using PolygonUnion::Point;
using PolygonUnion::Polygon;
using PolygonUnion::Segment;

// Marks each point as on-curve, so the contour has straight edges only. Points keep the given
// order, which sets the orientation: up, right, down is clockwise with y up.
Contour onCurve(std::initializer_list<std::pair<std::int64_t, std::int64_t>> points) {
  Contour contour;
  for (const auto& [x, y] : points) contour.push_back({x, y, true});
  return contour;
}

// Takes the numbers as they are, without scaling. A polygon expected from flatten must therefore
// be written in sixty-fourths, 64 times the contour's coordinates.
Polygon polygon(std::initializer_list<std::pair<std::int64_t, std::int64_t>> points) {
  Polygon result;
  for (const auto& [x, y] : points) result.push_back({x, y});
  return result;
}

// Turns a result into text so that a failed comparison can be read. No value gives "nothing" while
// an empty list gives an empty string, so the two outcomes stay distinct. Off-curve points are
// marked, so a curve cannot pass for a straight corner at the same position.
std::string describe(const std::optional<Contours>& contours) {
  if (!contours) return "nothing";
  std::string text;
  for (const Contour& contour : *contours) {
    text += "[";
    for (const OutlinePoint& p : contour) {
      text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.onCurve ? "" : " off") + ")";
    }
    text += "]";
  }
  return text;
}

// Clockwise squares (y up), the orientation outline stages produce for ink.
TEST(PolygonUnionFlatten, SamplesACurveAndScalesToSixtyFourths) {
  const Contour curve = {{0, 0, true}, {100, 0, false}, {100, 100, true}};
  // With 8 steps the first sample lies at t = 1/8: x = 2 · 1/8 · 7/8 · 100 + 1/64 · 100 = 23.4375
  // and y = 1/64 · 100 = 1.5625, which times 64 give (1500, 100). The straight edge back to the
  // start adds no point, so the polygon has the start and 8 samples.
  EXPECT_EQ(PolygonUnion::flatten(curve, 8),
            polygon({{0, 0}, {1500, 100}, {2800, 400}, {3900, 900}, {4800, 1600}, {5500, 2500}, {6000, 3600}, {6300, 4900}, {6400, 6400}}));
}

TEST(PolygonUnionFlatten, Table) {
  struct Case {
    const char* name;
    Contour contour;
    // Number of chords per curve; straight edges ignore it.
    int steps;
    Polygon expected;
  };
  // Contours with fewer than two points or no on-curve point give an empty polygon. In the wrapped
  // case the curve runs from (0, 0) to (100, 100) with control point (100, 0); two steps sample it
  // at t = 1/2, (75, 25), which scales to (4800, 1600). Its end is the starting point and is not
  // listed again.
  const Case cases[] = {
      {"fewer than two points", {{5, 5, true}}, 8, {}},
      {"no on-curve point", {{0, 0, false}, {10, 0, false}, {10, 10, false}}, 8, {}},
      {"straight edges", square(0, 0, 1, 2), 8, polygon({{0, 0}, {0, 128}, {64, 128}, {64, 0}})},
      {"negative coordinates", onCurve({{-1, -2}, {3, -4}}), 8, polygon({{-64, -128}, {192, -256}})},
      // The walk starts at the first on-curve point, so the curve that wraps round comes last.
      {"starts at the first on-curve point",
       {{100, 0, false}, {100, 100, true}, {0, 100, true}, {0, 0, true}},
       2,
       polygon({{6400, 6400}, {0, 6400}, {0, 0}, {4800, 1600}})},
      {"one step gives the chord", {{0, 0, true}, {100, 0, false}, {100, 100, true}}, 1, polygon({{0, 0}, {6400, 6400}})},
      {"a steps value below one is taken as one", {{0, 0, true}, {100, 0, false}, {100, 100, true}}, 0, polygon({{0, 0}, {6400, 6400}})},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonUnion::flatten(c.contour, c.steps), c.expected) << c.name;
}

TEST(PolygonUnionIntersections, Table) {
  struct Case {
    const char* name;
    // The first segment runs from a1 to b1, the second from a2 to b2.
    Point a1, b1, a2, b2;
    std::vector<Point> expected;
  };
  // Results are whole coordinates: the diagonals of a 5 by 5 square meet at (2.5, 2.5), reported
  // as (3, 3), and their mirror image at (-2.5, -2.5) gives (-3, -3). Collinear segments report
  // end points instead of a crossing, and repeats are kept, so two equal segments give four
  // points. Callers have to cope with duplicates.
  const Case cases[] = {
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, {{5, 5}}},
      {"crossing point rounds halves away from zero", {0, 0}, {5, 5}, {0, 5}, {5, 0}, {{3, 3}}},
      {"crossing at negative halves", {0, 0}, {-5, -5}, {0, -5}, {-5, 0}, {{-3, -3}}},
      {"touching at an end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, {{10, 0}}},
      {"end point on the other's interior", {0, 0}, {10, 0}, {4, 0}, {4, 7}, {{4, 0}}},
      {"apart", {0, 0}, {10, 0}, {0, 1}, {10, 5}, {}},
      {"lines meet beyond the segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, {}},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, {}},
      {"collinear apart", {0, 0}, {10, 0}, {11, 0}, {20, 0}, {}},
      // Collinear: a2, b2 if on the first, then a1, b1 if on the second.
      {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {20, 0}, {{5, 0}, {10, 0}}},
      {"collinear opposite and inside", {0, 0}, {10, 0}, {8, 0}, {2, 0}, {{8, 0}, {2, 0}}},
      {"collinear equal", {0, 0}, {10, 0}, {10, 0}, {0, 0}, {{10, 0}, {0, 0}, {0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonUnion::intersections(c.a1, c.b1, c.a2, c.b2), c.expected) << c.name;
}

TEST(PolygonUnionSelfIntersects, Table) {
  struct Case {
    const char* name;
    Polygon polygon;
    bool expected;
  };
  // Only edges that pass through each other count. A vertex that touches another vertex or lies on
  // another edge does not, as (100, 200) on the top edge of the sixth polygon shows. Repeated
  // points make zero-length edges, which must not hide the bow-tie's crossing at (50, 50).
  const Case cases[] = {
      {"triangle", polygon({{0, 0}, {100, 300}, {200, 0}}), false},
      {"square", polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), false},
      {"bow-tie", polygon({{0, 0}, {100, 100}, {100, 0}, {0, 100}}), true},
      {"bow-tie with repeated points", polygon({{0, 0}, {0, 0}, {100, 100}, {100, 0}, {100, 0}, {0, 100}}), true},
      // Two squares joined at one vertex, walked as one polygon: edges touch only there.
      {"touching at a shared vertex", polygon({{0, 0}, {0, 100}, {100, 100}, {100, 200}, {200, 200}, {200, 100}, {100, 100}, {100, 0}}),
       false},
      {"vertex on another edge", polygon({{0, 0}, {0, 200}, {200, 200}, {200, 0}, {100, 0}, {100, 200}, {50, 100}, {50, 0}}), false},
      {"zigzag crossing far from its neighbours",
       polygon({{0, 0}, {0, 100}, {300, 100}, {300, 0}, {200, 0}, {200, 150}, {100, 150}, {100, 0}}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonUnion::selfIntersects(c.polygon), c.expected) << c.name;
}

TEST(PolygonUnionSplitSegments, CutsEdgesOfOtherPolygonsOnly) {
  // The second polygon's left edge crosses the first one's top edge at (100, 200)... and its
  // bottom edge crosses the first one's right edge at (200, 100).
  const std::vector<Polygon> polygons = {polygon({{0, 0}, {0, 200}, {200, 200}, {200, 0}}),
                                         polygon({{100, 100}, {100, 300}, {300, 300}, {300, 100}})};
  // The last number of a segment is the index of its polygon. Pieces come polygon by polygon, edge
  // by edge, in the direction of travel: the right side going down from (200, 200) to (200, 0)
  // becomes two pieces that meet at (200, 100).
  const std::vector<Segment> expected = {
      {{0, 0}, {0, 200}, 0},       {{0, 200}, {100, 200}, 0},   {{100, 200}, {200, 200}, 0}, {{200, 200}, {200, 100}, 0},
      {{200, 100}, {200, 0}, 0},   {{200, 0}, {0, 0}, 0},       {{100, 100}, {100, 200}, 1}, {{100, 200}, {100, 300}, 1},
      {{100, 300}, {300, 300}, 1}, {{300, 300}, {300, 100}, 1}, {{300, 100}, {200, 100}, 1}, {{200, 100}, {100, 100}, 1},
  };
  EXPECT_EQ(PolygonUnion::splitSegments(polygons), expected);

  // Edges of one polygon are never cut against each other, and zero-length edges are left out.
  const std::vector<Polygon> bowTie = {polygon({{0, 0}, {100, 100}, {100, 100}, {100, 0}, {0, 100}})};
  // Five points make five edges, one of them from (100, 100) to itself. Dropping it leaves four;
  // cutting the two diagonals at (50, 50) as well would give six.
  EXPECT_EQ(PolygonUnion::splitSegments(bowTie).size(), 4u);
}

TEST(PolygonUnionSplitSegments, Table) {
  struct Case {
    const char* name;
    std::vector<Polygon> polygons;
    std::vector<Segment> expected;
  };
  // Edges shared by two polygons must end up as pieces with the same end points, or they could not
  // be matched afterwards. With the one-unit overlap, the first top edge is cut at (9, 10) and the
  // second bottom edge at (10, 10), so both hold the piece between those points, in opposite
  // directions. Meeting at an end point makes no cut and no zero-length piece.
  const Case cases[] = {
      {"touching squares are not cut",
       {polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), polygon({{10, 0}, {10, 10}, {20, 10}, {20, 0}})},
       {{{0, 0}, {0, 10}, 0},
        {{0, 10}, {10, 10}, 0},
        {{10, 10}, {10, 0}, 0},
        {{10, 0}, {0, 0}, 0},
        {{10, 0}, {10, 10}, 1},
        {{10, 10}, {20, 10}, 1},
        {{20, 10}, {20, 0}, 1},
        {{20, 0}, {10, 0}, 1}}},
      {"collinear edges overlapping by one unit cut each other",
       {polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), polygon({{9, 10}, {9, 20}, {20, 20}, {20, 10}})},
       {{{0, 0}, {0, 10}, 0},
        {{0, 10}, {9, 10}, 0},
        {{9, 10}, {10, 10}, 0},
        {{10, 10}, {10, 0}, 0},
        {{10, 0}, {0, 0}, 0},
        {{9, 10}, {9, 20}, 1},
        {{9, 20}, {20, 20}, 1},
        {{20, 20}, {20, 10}, 1},
        {{20, 10}, {10, 10}, 1},
        {{10, 10}, {9, 10}, 1}}},
      // (10, 5) is a vertex of the second polygon between two level edges; it cuts the first
      // polygon's side but not its own edges.
      {"a vertex inside another polygon's edge",
       {polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), polygon({{5, 5}, {5, 20}, {20, 20}, {20, 5}, {10, 5}})},
       {{{0, 0}, {0, 10}, 0},
        {{0, 10}, {5, 10}, 0},
        {{5, 10}, {10, 10}, 0},
        {{10, 10}, {10, 5}, 0},
        {{10, 5}, {10, 0}, 0},
        {{10, 0}, {0, 0}, 0},
        {{5, 5}, {5, 10}, 1},
        {{5, 10}, {5, 20}, 1},
        {{5, 20}, {20, 20}, 1},
        {{20, 20}, {20, 5}, 1},
        {{20, 5}, {10, 5}, 1},
        {{10, 5}, {5, 5}, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonUnion::splitSegments(c.polygons), c.expected) << c.name;
}

TEST(PolygonUnionCancelCoincident, Table) {
  struct Case {
    const char* name;
    std::vector<Segment> input;
    std::vector<Segment> expected;
  };
  // Segments on the same line are summed by direction, and at most one comes out, pointing the way
  // of the surplus. In the last case one forward and two backward segments leave a backward one,
  // yet its index is 0, because the representative is picked by the first segment's direction, not
  // by the surplus. Output is sorted by the line's end points, lower one first, whatever the
  // segment's direction: (0, 10) to (0, 0) sorts as starting at (0, 0).
  const Case cases[] = {
      {"opposite edges cancel", {{{0, 0}, {0, 10}, 0}, {{0, 10}, {0, 0}, 1}}, {}},
      {"equal edges merge", {{{0, 0}, {0, 10}, 0}, {{0, 0}, {0, 10}, 1}}, {{{0, 0}, {0, 10}, 1}}},
      {"backward edge keeps its direction", {{{5, 0}, {0, 0}, 3}}, {{{5, 0}, {0, 0}, 3}}},
      {"output in line order",
       {{{10, 0}, {10, 10}, 0}, {{0, 10}, {0, 0}, 0}, {{0, 0}, {10, 0}, 0}},
       {{{0, 10}, {0, 0}, 0}, {{0, 0}, {10, 0}, 0}, {{10, 0}, {10, 10}, 0}}},
      // The representative is the last segment with the first one's direction.
      {"owner of a net backward line", {{{0, 0}, {10, 0}, 0}, {{10, 0}, {0, 0}, 1}, {{10, 0}, {0, 0}, 2}}, {{{10, 0}, {0, 0}, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonUnion::cancelCoincident(c.input), c.expected) << c.name;
}

TEST(PolygonUnionAssembleLoops, Table) {
  struct Case {
    const char* name;
    std::vector<Segment> input;
    // A loop lists its starting point once, without repeating it at the end. No value means that
    // no loop of three or more points came out, which includes empty input.
    std::optional<std::vector<Polygon>> expected;
  };
  // The lone segment from (50, 50) to (60, 60) has no way back; it is dropped without losing the
  // triangle beside it. At the shared vertex the loop passes (10, 10) twice, a shape the
  // self-intersection table accepts as not crossing itself.
  const Case cases[] = {
      {"one loop",
       {{{0, 0}, {0, 10}, 0}, {{0, 10}, {10, 10}, 0}, {{10, 10}, {0, 0}, 0}},
       std::vector<Polygon>{polygon({{0, 0}, {0, 10}, {10, 10}})}},
      // Two clockwise squares meeting at (10, 10): arriving eastwards, the leftmost turn goes north
      // into the second square, so both become one loop through the shared vertex.
      {"leftmost turn at a shared vertex",
       {{{0, 0}, {0, 10}, 0},
        {{0, 10}, {10, 10}, 0},
        {{10, 10}, {10, 20}, 0},
        {{10, 20}, {20, 20}, 0},
        {{20, 20}, {20, 10}, 0},
        {{20, 10}, {10, 10}, 0},
        {{10, 10}, {10, 0}, 0},
        {{10, 0}, {0, 0}, 0}},
       std::vector<Polygon>{polygon({{0, 0}, {0, 10}, {10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 0}})}},
      {"short loops are dropped", {{{0, 0}, {5, 5}, 0}, {{5, 5}, {0, 0}, 0}}, std::nullopt},
      {"a short loop beside a full one",
       {{{50, 50}, {60, 60}, 0}, {{0, 0}, {0, 10}, 0}, {{0, 10}, {10, 10}, 0}, {{10, 10}, {0, 0}, 0}},
       std::vector<Polygon>{polygon({{0, 0}, {0, 10}, {10, 10}})}},
      {"open chain", {{{0, 0}, {0, 10}, 0}, {{0, 10}, {10, 10}, 0}, {{10, 10}, {10, 0}, 0}}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonUnion::assembleLoops(c.input), c.expected) << c.name;
}

TEST(PolygonUnionInsideRule, Table) {
  const Polygon sq = polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  struct Case {
    double x, y;
    bool near;
    int winding;
  };
  // Near means less than half a unit from an edge: 0.4 counts and exactly 0.5 does not, on either
  // side. The square is clockwise, so inside points wind -1. The point (-10, 0) is level with the
  // bottom edge but outside, and must still give 0 although two vertices share its height.
  const Case cases[] = {
      {50, 50, false, -1}, {0.4, 50, true, -1}, {-0.4, 50, true, 0}, {-0.5, 50, false, 0}, {50, 99.5, false, -1},
      {150, 50, false, 0}, {100, 100, true, 0}, {-10, 0, false, 0},  {50, -0.25, true, 0}, {100.5, 50, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolygonUnion::isNearEdge(c.x, c.y, sq), c.near) << c.x << "," << c.y;
    EXPECT_EQ(PolygonUnion::windingNumber(c.x, c.y, sq), c.winding) << c.x << "," << c.y;
  }
  // Counter-clockwise winds the other way.
  EXPECT_EQ(PolygonUnion::windingNumber(50, 50, polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}})), 1);
}

TEST(PolygonUnionToFontUnits, RoundsHalvesAwayFromZero) {
  // 32 is exactly half a font unit and goes to 1, -32 to -1, while 31 and -31 go to 0. The
  // smallest 64-bit value divides exactly to -2^57; it guards against rounding that negates the
  // value or subtracts a half first, since both would overflow.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 0},  {31, 0}, {32, 1},   {-32, -1},   {-31, 0},
                                                         {95, 1}, {96, 2}, {-96, -2}, {6400, 100}, {INT64_MIN, -(std::int64_t{1} << 57)}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(PolygonUnion::toFontUnits(value), expected) << value;
}

TEST(PolygonUnionUnite, Table) {
  const Contour curve = {{0, 0, true}, {0, 100, true}, {100, 100, false}, {100, 0, true}};
  struct Case {
    const char* name;
    Contours input;
    // No value means the union was refused, while an empty list means there was nothing to unite.
    std::optional<Contours> expected;
  };
  // A lone usable polygon skips the flattening, so its curve and even the degenerate contours
  // around it come back as given. Mixed orientations, a self-crossing contour or a coordinate one
  // unit past the limit give no value. The hole of the ring starts at (10, 20) because its first
  // line in sorted order joins (10, 10) and (10, 20) and is travelled downwards.
  const Case cases[] = {
      {"side-by-side squares: the shared edge cancels, collinear points stay",
       {square(0, 0, 100, 100), square(100, 0, 200, 100)},
       Contours{onCurve({{0, 0}, {0, 100}, {100, 100}, {200, 100}, {200, 0}, {100, 0}})}},
      {"overlapping squares",
       {square(0, 0, 200, 200), square(100, 100, 300, 300)},
       Contours{onCurve({{0, 0}, {0, 200}, {100, 200}, {100, 300}, {300, 300}, {300, 100}, {200, 100}, {200, 0}})}},
      {"a square inside another", {square(0, 0, 300, 300), square(100, 100, 200, 200)}, Contours{square(0, 0, 300, 300)}},
      {"equal squares", {square(0, 0, 100, 100), square(0, 0, 100, 100)}, Contours{square(0, 0, 100, 100)}},
      {"apart squares stay two loops",
       {square(0, 0, 100, 100), square(300, 0, 400, 100)},
       Contours{square(0, 0, 100, 100), square(300, 0, 400, 100)}},
      {"a ring of cells keeps its hole, counter-clockwise",
       {square(0, 0, 10, 10), square(0, 10, 10, 20), square(0, 20, 10, 30), square(10, 20, 20, 30), square(20, 20, 30, 30),
        square(20, 10, 30, 20), square(20, 0, 30, 10), square(10, 0, 20, 10)},
       Contours{onCurve({{0, 0}, {0, 10}, {0, 20}, {0, 30}, {10, 30}, {20, 30}, {30, 30}, {30, 20}, {30, 10}, {30, 0}, {20, 0}, {10, 0}}),
                onCurve({{10, 20}, {10, 10}, {20, 10}, {20, 20}})}},
      {"a single contour comes back unchanged, curve included", {curve}, Contours{curve}},
      {"degenerate contours beside a single polygon come back too",
       {onCurve({{5, 5}}), curve, onCurve({{0, 0}, {9, 9}})},
       Contours{onCurve({{5, 5}}), curve, onCurve({{0, 0}, {9, 9}})}},
      {"no polygon of three points", {onCurve({{5, 5}}), onCurve({{0, 0}, {9, 9}})}, Contours{}},
      {"no contours", {}, Contours{}},
      {"clockwise and counter-clockwise", {square(0, 0, 100, 100), onCurve({{200, 0}, {300, 0}, {300, 100}, {200, 100}})}, std::nullopt},
      {"a bow-tie", {square(0, 0, 100, 100), onCurve({{0, 0}, {100, 100}, {100, 0}, {0, 100}})}, std::nullopt},
      {"beyond the coordinate limit", {square(0, 0, 100, 100), square(100, 0, PolygonUnion::kCoordinateLimit + 1, 100)}, std::nullopt},
  };
  // The 8 steps affect no expected value here, since the only curve in the table is returned
  // unflattened.
  for (const Case& c : cases) EXPECT_EQ(describe(PolygonUnion::unite(c.input, 8)), describe(c.expected)) << c.name;
}

TEST(PolygonUnionUnite, RoundsCrossingsToFontUnits) {
  // A curve flattened into 8 chords against a square: the result is on-curve only and keeps the
  // square's corner that the curve does not reach.
  const Contour bump = {{0, 0, true}, {0, 100, true}, {100, 100, false}, {100, 0, true}};
  // The chord from (5500, 3900) to (6000, 2800) meets the square's top edge, y = 3200 in
  // sixty-fourths, at x of about 5818. That is 90.9 font units, so the crossing lands on (91, 50).
  const auto result = PolygonUnion::unite({bump, square(50, 0, 150, 50)}, 8);
  // Both assertions must stop the test, because the lines after them dereference the result and
  // read its first contour.
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 1u);
  for (const OutlinePoint& p : result->front()) EXPECT_TRUE(p.onCurve);
  EXPECT_EQ(result->front().front(), (OutlinePoint{0, 0, true}));
  EXPECT_NE(std::find(result->front().begin(), result->front().end(), OutlinePoint{150, 50, true}), result->front().end());
}

TEST(PolygonUnionSubtract, Table) {
  struct Case {
    const char* name;
    Contours a;
    Contours b;
    std::optional<Contours> expected;
  };
  // Both operands are given clockwise. Parts of b's boundary inside a come out reversed: the notch
  // is walked down its left side and up its right one, and a hole becomes counter-clockwise.
  // Removing everything gives no value, whereas an empty a gives an empty list, so callers can
  // tell the two apart.
  const Case cases[] = {
      {"a strip through a square leaves two parts",
       {square(0, 0, 300, 300)},
       {square(100, -100, 200, 400)},
       Contours{square(0, 0, 100, 300), square(200, 0, 300, 300)}},
      {"a strip covering the whole shape", {square(0, 0, 300, 300)}, {square(-100, -100, 400, 400)}, std::nullopt},
      {"a notch into one side",
       {square(0, 0, 300, 300)},
       {square(100, 200, 200, 400)},
       Contours{onCurve({{0, 0}, {0, 300}, {100, 300}, {100, 200}, {200, 200}, {200, 300}, {300, 300}, {300, 0}})}},
      {"a hole in the middle",
       {square(0, 0, 300, 300)},
       {square(100, 100, 200, 200)},
       Contours{square(0, 0, 300, 300), onCurve({{100, 200}, {100, 100}, {200, 100}, {200, 200}})}},
      // A cut lying outside along the boundary only grazes it: the edge stays.
      {"a strip grazing from outside", {square(0, 0, 300, 300)}, {square(300, 0, 400, 300)}, Contours{square(0, 0, 300, 300)}},
      {"b empty gives a", {square(0, 0, 300, 300)}, {}, Contours{square(0, 0, 300, 300)}},
      {"b of degenerate contours gives a", {square(0, 0, 300, 300)}, {onCurve({{1, 1}, {2, 2}})}, Contours{square(0, 0, 300, 300)}},
      {"a empty gives an empty list", {}, {square(0, 0, 300, 300)}, Contours{}},
      {"orientations differ", {square(0, 0, 300, 300)}, {onCurve({{100, 0}, {200, 0}, {200, 300}, {100, 300}})}, std::nullopt},
  };
  // Comparing as text also checks the order of the parts and where each one starts, so the left
  // part of the split square has to come first.
  for (const Case& c : cases) EXPECT_EQ(describe(PolygonUnion::subtract(c.a, c.b, 8)), describe(c.expected)) << c.name;
}

}  // namespace
}  // namespace kadrill
