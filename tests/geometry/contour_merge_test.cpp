/*
 * Checks that merging contours drops the edges they share and walks what is left into closed
 * loops. The table runs whole merges and compares the loops in order, start points included. The
 * second test takes the step beneath on its own: breakpoints are collected first, then straight
 * edges are split at them and summed by direction.
 */
#include "geometry/contour_merge.h"

#include <gtest/gtest.h>

#include "contour_support.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;

TEST(MergeContours, Examples) {
  struct Case {
    const char* name;
    Contours input;
    Contours expected;
  };
  // In the curve case the edge at x = 100 is walked both ways and vanishes, so the top runs from 0
  // straight to 150, where the curve begins. In the diagonal case both passes over the slanted
  // edge remain and form a loop of two points beside the square.
  const Case cases[] = {
      {"empty", {}, {}},
      {"single point and only off-curve points", {{on(1, 1)}, {off(0, 0), off(5, 5), off(5, 0)}}, {}},
      {"side by side: the shared edge cancels, top and bottom join",
       {square(0, 0, 100, 100), square(100, 0, 200, 100)},
       {{on(0, 0), on(0, 100), on(200, 100), on(200, 0)}}},
      {"touching at a corner: the walk turns right and keeps them apart",
       {square(0, 0, 100, 100), square(100, 100, 200, 200)},
       {square(0, 0, 100, 100), {on(100, 100), on(100, 200), on(200, 200), on(200, 100)}}},
      {"two identical squares give it once", {square(0, 0, 100, 100), square(0, 0, 100, 100)}, {square(0, 0, 100, 100)}},
      {"a curve survives and stops the run beside it",
       {square(0, 0, 100, 100), {on(100, 0), on(100, 100), on(150, 100), off(200, 100), on(200, 50), on(200, 0)}},
       {{on(0, 0), on(0, 100), on(150, 100), off(200, 100), on(200, 50), on(200, 0)}}},
      {"a shared diagonal never cancels",
       {{on(0, 0), on(0, 100), on(100, 0)}, {on(0, 100), on(100, 100), on(100, 0)}},
       {square(0, 0, 100, 100), {on(0, 100), on(100, 0)}}},
      {"a contour starting off-curve is walked from its first on-curve point",
       {{off(0, 100), on(100, 100), on(100, 0), on(0, 0)}},
       {{on(100, 100), on(100, 0), on(0, 0), off(0, 100)}}},
      {"a hole stays a counter-clockwise loop",
       {square(0, 0, 100, 100), square(100, 0, 200, 100), square(200, 0, 300, 100), square(0, 100, 100, 200), square(200, 100, 300, 200),
        square(0, 200, 100, 300), square(100, 200, 200, 300), square(200, 200, 300, 300)},
       {square(0, 0, 300, 300), {on(100, 200), on(100, 100), on(200, 100), on(200, 200)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(mergeContours(c.input), c.expected) << c.name;
}

TEST(NetSegments, CancelsOppositeEdgesAndSplitsAtBreakpoints) {
  // byRow is keyed by y and holds x values, as the check on row 20 shows.
  BreakpointMap byColumn;
  BreakpointMap byRow;
  // Two opposite edges overlapping on 50 ... 100, plus an end point of some other edge at y = 20.
  const std::vector<UnionEdge> edges{{{0, 0}, {0, 100}, std::nullopt}, {{0, 150}, {0, 50}, std::nullopt}};
  // The end points of all edges must be registered before netting, since an edge is split only
  // where the maps hold a breakpoint.
  for (const UnionEdge& e : edges) {
    addBreakpoint(e.a.x, e.a.y, byColumn, byRow);
    addBreakpoint(e.b.x, e.b.y, byColumn, byRow);
  }
  addBreakpoint(0, 20, byColumn, byRow);
  addBreakpoint(0, 500, byColumn, byRow);  // beyond the spans: not a breakpoint
  EXPECT_EQ(byRow.at(20), (std::set<std::int64_t>{0}));
  // The upward edge counts +1 on 0 to 100, the downward one -1 on 50 to 150. They cancel on 50 to
  // 100, which yields no segment. The pieces 0 to 20 and 20 to 50 stay apart although both count
  // +1.
  EXPECT_EQ(netSegments(edges, true, byColumn, byRow), (std::vector<RawSegment>{{0, 0, 20, 1}, {0, 20, 50, 1}, {0, 100, 150, -1}}));
  // Equal directions add up.
  const std::vector<UnionEdge> twice{{{5, 7}, {9, 7}, std::nullopt}, {{5, 7}, {9, 7}, std::nullopt}};
  // A horizontal segment lists its y first, then the x range and the sum. With empty maps the span
  // from 5 to 9 stays whole.
  EXPECT_EQ(netSegments(twice, false, {}, {}), (std::vector<RawSegment>{{7, 5, 9, 2}}));
}

}  // namespace
}  // namespace kadrill
