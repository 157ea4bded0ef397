/*
 * Compares outlines built from grid paths, point by point, with contours worked out by hand. Grid
 * points pass through kOffsets into font units; pathContours then makes one band of an open path,
 * an outer and an inner ring of a closed one, and the bare area of a filled one. The last test
 * feeds strokePolyline directly with one side of a line. Exact comparison fixes the starting point
 * and direction of a contour too; only the winding test settles for the sign of signedArea.
 */
#include "geometry/path_contours.h"

#include <gtest/gtest.h>

#include "contour_support.h"
#include "geometry/contour_utilities.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;
using Offsets = std::vector<std::int64_t>;

// 100 units per cell without gaps, grid height 8 with 2 descender rows: the baseline lies at
// row offset 600, so grid row 6 is y = 0.
const Offsets kOffsets{0, 100, 200, 300, 400, 500, 600, 700, 800};
const Offsets kRowInkHeights(8, 100);

GlyphPath path(std::vector<GlyphPath::Point> points, bool closed = false, bool filled = false) {
  return {std::move(points), closed, filled};
}

// One offset table serves columns and rows, so x = 100 * column and y = 600 - 100 * row: grid
// point (1, 5) becomes (100, 100). The default width of 20 puts a stroke's edges 10 units either
// side of its line.
Contours pathContoursOf(const std::vector<GlyphPath>& paths, std::int64_t strokeWidth = 20) {
  return pathContours(paths, kOffsets, kOffsets, kRowInkHeights, 8, strokeWidth, 0, 2);
}

TEST(PathContours, Examples) {
  struct Case {
    const char* name;
    GlyphPath path;
    Contours expected;
  };
  // A band lists the left side of the path forwards, then the right side backwards. For the L
  // through (0, 0), (100, 0), (100, 100) the left edges y = 10 and x = 90 meet at (90, 10), the
  // right ones at (110, -10).
  const Case cases[] = {
      {"an open path on the baseline", path({{0, 6}, {3, 6}}), {{on(0, 10), on(300, 10), on(300, -10), on(0, -10)}}},
      {"an L mitres both sides of its corner and ends flat",
       path({{0, 6}, {1, 6}, {1, 5}}),
       {{on(0, 10), on(90, 10), on(90, 100), on(110, 100), on(110, -10), on(0, -10)}}},
      {"a path doubling back bevels both sides of the turn",
       path({{0, 6}, {1, 6}, {0, 6}}),
       {{on(0, 10), on(100, 10), on(100, -10), on(0, -10), on(0, 10), on(100, 10), on(100, -10), on(0, -10)}}},
      {"a closed unfilled square is a ring",
       path({{0, 6}, {0, 3}, {3, 3}, {3, 6}}, true),
       {{on(-10, -10), on(-10, 310), on(310, 310), on(310, -10)}, {on(290, 10), on(290, 290), on(10, 290), on(10, 10)}}},
      {"a filled triangle drawn counter-clockwise comes back clockwise",
       path({{0, 6}, {2, 6}, {0, 4}}, true, true),
       {{on(0, 200), on(200, 0), on(0, 0)}}},
      {"a filled triangle drawn clockwise stays", path({{0, 6}, {0, 4}, {2, 6}}, true, true), {{on(0, 0), on(0, 200), on(200, 0)}}},
      {"a closing repetition of the first point is dropped",
       path({{0, 6}, {0, 4}, {2, 6}, {0, 6}}, true, true),
       {{on(0, 0), on(0, 200), on(200, 0)}}},
      {"two points, closed and filled", path({{0, 6}, {2, 6}}, true, true), {}},
      {"two points, closed", path({{0, 6}, {2, 6}}, true), {}},
      {"two points, open, make a rectangle", path({{0, 6}, {2, 6}}), {{on(0, 10), on(200, 10), on(200, -10), on(0, -10)}}},
      {"one distinct position", path({{1, 1}, {1, 1}}), {}},
      {"grid points beyond the layout are clamped", path({{-4, 6}, {20, 6}}), {{on(0, 10), on(800, 10), on(800, -10), on(0, -10)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pathContoursOf({c.path}), c.expected) << c.name;
}

// The offset of 50 moves x only. The filled triangle starts at 50 and not at 40, because a filled
// area is not widened by the stroke.
TEST(PathContours, KeepsPathOrderAndAppliesTheOffset) {
  const std::vector<GlyphPath> paths{path({{0, 6}, {0, 4}, {2, 6}}, true, true), path({{0, 6}, {3, 6}})};
  EXPECT_EQ(pathContours(paths, kOffsets, kOffsets, kRowInkHeights, 8, 20, 50, 2),
            (Contours{{on(50, 0), on(50, 200), on(250, 0)}, {on(50, 10), on(350, 10), on(350, -10), on(50, -10)}}));
}

TEST(PathContours, NoStrokeWidthNoContours) {
  // Width 0 drops the filled triangle as well, not just the stroke.
  EXPECT_TRUE(pathContoursOf({path({{0, 6}, {0, 4}, {2, 6}}, true, true), path({{0, 6}, {3, 6}})}, 0).empty());
  EXPECT_TRUE(pathContoursOf({}).empty());
}

TEST(PathContours, BandsAndRingsRunClockwise) {
  // A diagonal drawn right to left and a ring drawn counter-clockwise.
  const Contours band = pathContoursOf({path({{4, 2}, {0, 6}})});
  ASSERT_EQ(band.size(), 1u);
  EXPECT_LT(signedArea(band[0]), 0);
  const Contours ring = pathContoursOf({path({{0, 6}, {3, 6}, {3, 3}, {0, 3}}, true)});
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_LT(signedArea(ring[0]), 0);
  EXPECT_GT(signedArea(ring[1]), 0);
}

TEST(StrokePolyline, OneSideOfAPolyline) {
  EXPECT_TRUE(strokePolyline({}, 10).empty());
  // A single point has no direction and gives nothing.
  EXPECT_TRUE(strokePolyline({on(5, 5)}, 10).empty());
  // A point whose only neighbour repeats it gives nothing; its repetition takes the other normal.
  EXPECT_EQ(strokePolyline({on(0, 0), on(0, 0), on(100, 0)}, 10), (Contour{on(0, 10), on(100, 10)}));
  // A gentle turn is mitred, a sharp one (cos of the half angle at most 0.25) bevelled.
  EXPECT_EQ(strokePolyline({on(0, 0), on(100, 0), on(200, 100)}, 10), (Contour{on(0, 10), on(96, 10), on(193, 107)}));
  // The turn is about 169 degrees, so the cosine of its half is near 0.1 and a mitre would shoot
  // far out. Each leg keeps its own offset end instead: (100, 10), then (98, -10).
  EXPECT_EQ(strokePolyline({on(0, 0), on(100, 0), on(0, 20)}, 10), (Contour{on(0, 10), on(100, 10), on(98, -10), on(-2, 10)}));
}

}  // namespace
}  // namespace kadrill
