#include "geometry/contour_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "contour_support.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;

TEST(RoundedPoint, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    std::int64_t expected;
  };
  for (const Case& c : {Case{0.5, 1}, Case{-0.5, -1}, Case{1.4999, 1}, Case{2.5, 3}, Case{-2.5, -3}, Case{-1.5001, -2}}) {
    const OutlinePoint p = roundedPoint(c.value, -c.value, false);
    EXPECT_EQ(p.x, c.expected) << c.value;
    EXPECT_EQ(p.y, -c.expected) << c.value;
    EXPECT_FALSE(p.onCurve);
  }
  EXPECT_TRUE(roundedPoint(0, 0, true).onCurve);
}

TEST(OutlinePoint, EqualityAndHashCoverTheCurveFlag) {
  EXPECT_NE(on(1, 2), off(1, 2));
  std::unordered_set<OutlinePoint> points{on(1, 2), off(1, 2), on(2, 1), on(1, 2)};
  EXPECT_EQ(points.size(), 3u);
  std::unordered_set<Point> keys{{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(keys.size(), 2u);
}

TEST(InkSizeAt, ClampsIndicesToTheGrid) {
  const std::vector<std::int64_t> columns{0, 10, 30, 40, 50, 60};
  const std::vector<std::int64_t> rows{0, 100, 250};
  const std::vector<std::int64_t> widths{10, 20, 10, 10, 7};
  const std::vector<std::int64_t> heights{100, 150};
  EXPECT_EQ(inkSizeAt(-3, 0, columns, rows, widths, heights), (InkSize{10, 100}));
  EXPECT_EQ(inkSizeAt(99, 1, columns, rows, widths, heights), (InkSize{7, 150}));
  EXPECT_EQ(inkSizeAt(1, 5, columns, rows, widths, heights), (InkSize{20, 150}));
  EXPECT_EQ(inkSizeAt(4, -1, columns, rows, widths, heights), (InkSize{7, 100}));
}

TEST(RemoveRedundantPoints, DropsStraightRunsRepeatsAndReversals) {
  // The traced outline of a 2 × 1 block: the middle points of the long sides go.
  EXPECT_EQ(removeRedundantPoints({on(0, 0), on(0, 1), on(1, 1), on(2, 1), on(2, 0), on(1, 0)}),
            (Contour{on(0, 0), on(0, 1), on(2, 1), on(2, 0)}));
  // A whole run loses every inner point in one pass, whatever the flags.
  EXPECT_EQ(removeRedundantPoints({on(0, 0), off(0, 1), on(0, 2), on(0, 3), on(3, 3), on(3, 0)}),
            (Contour{on(0, 0), on(0, 3), on(3, 3), on(3, 0)}));
  // A repeated point and the tip of a spike that doubles back.
  EXPECT_EQ(removeRedundantPoints({on(0, 0), on(0, 0), on(0, 5), on(5, 5), on(8, 5), on(5, 5), on(5, 0)}),
            (Contour{on(0, 5), on(5, 5), on(5, 0)}));
}

TEST(RemoveRedundantPoints, KeepsShortAndAllCollinearContours) {
  const Contour line{on(0, 0), on(1, 1), on(2, 2), on(3, 3)};
  EXPECT_EQ(removeRedundantPoints(line), line);
  EXPECT_EQ(removeCollinearPoints(line), line);
  const Contour two{on(0, 0), on(0, 0)};
  EXPECT_EQ(removeRedundantPoints(two), two);
  EXPECT_EQ(removeCollinearPoints(two), two);
}

TEST(RemoveCollinearPoints, LeavesCurvesAlone) {
  // (0,50) lies on the line from the control point (0,100) to (0,0) but ends a curve.
  const Contour curve{on(0, 0), on(0, 50), off(0, 100), on(50, 100), on(100, 100), on(100, 0)};
  EXPECT_EQ(removeCollinearPoints(curve), curve);
  EXPECT_EQ(removeCollinearPoints({on(0, 0), on(0, 50), on(0, 100), on(100, 100), on(100, 50), on(100, 0)}),
            (Contour{on(0, 0), on(0, 100), on(100, 100), on(100, 0)}));
  // With fewer than 3 survivors the input stands.
  const Contour flat{on(0, 0), on(5, 0), on(10, 0), on(5, 0)};
  EXPECT_EQ(removeCollinearPoints(flat), flat);
}

TEST(SignedArea, SignGivesOrientation) {
  EXPECT_DOUBLE_EQ(signedArea({on(0, 0), on(0, 100), on(100, 100), on(100, 0)}), -10000.0);
  EXPECT_DOUBLE_EQ(signedArea({on(0, 0), on(100, 0), on(100, 100), off(0, 100)}), 10000.0);
  EXPECT_DOUBLE_EQ(signedArea({on(0, 0), on(100, 0)}), 0.0);
}

TEST(OffsetContour, MovesEveryEdgeSideways) {
  const Contour ccw{on(0, 0), on(100, 0), on(100, 100), off(0, 100)};
  EXPECT_EQ(offsetContour(ccw, 1, 10), (Contour{on(-10, -10), on(110, -10), on(110, 110), off(-10, 110)}));
  EXPECT_EQ(offsetContour(ccw, 1, -10), (Contour{on(10, 10), on(90, 10), on(90, 90), off(10, 90)}));
  // The left-hand side moves the same edges the other way.
  EXPECT_EQ(offsetContour(ccw, -1, 10), (Contour{on(10, 10), on(90, 10), on(90, 90), off(10, 90)}));
  const Contour shortOne{on(0, 0), on(5, 5)};
  EXPECT_EQ(offsetContour(shortOne, 1, 10), shortOne);
}

TEST(OffsetContour, RepeatedPointStaysPut) {
  const Contour withRepeat{on(0, 0), on(100, 0), on(100, 0), on(100, 100), on(0, 100)};
  const Contour moved = offsetContour(withRepeat, 1, 10);
  // Zero incoming direction: A is the point itself and the edges count as parallel.
  EXPECT_EQ(moved[2], on(100, 0));
  EXPECT_EQ(moved[0], on(-10, -10));
}

TEST(OffsetContour, MitreLimitPullsSharpTipsBack) {
  // A thin triangle with a 10-degree tip at the origin, counter-clockwise.
  const double half = 5.0 * M_PI / 180.0;
  const Contour triangle{on(0, 0), roundedPoint(1000 * std::cos(half), -1000 * std::sin(half), true),
                         roundedPoint(1000 * std::cos(half), 1000 * std::sin(half), true)};
  const Contour grown = offsetContour(triangle, 1, 10);
  const double reach = std::hypot(static_cast<double>(grown[0].x), static_cast<double>(grown[0].y));
  EXPECT_NEAR(reach, 40.0, 0.8);  // unlimited it would be about 115
  EXPECT_LT(grown[0].x, 0);
  EXPECT_EQ(grown[0].y, 0);
}

TEST(OffsetContours, SideComesFromTheLargestContour) {
  const Contour outer{on(0, 0), on(0, 300), on(300, 300), on(300, 0)};
  const Contour hole{on(100, 100), on(200, 100), on(200, 200), on(100, 200)};
  EXPECT_EQ(offsetContours({outer, hole}, 5),
            (Contours{{on(-5, -5), on(-5, 305), on(305, 305), on(305, -5)}, {on(105, 105), on(195, 105), on(195, 195), on(105, 195)}}));
  // The same ring listed hole first, and with the hole's orientation deciding nothing.
  EXPECT_EQ(offsetContours({hole, outer}, -5),
            (Contours{{on(95, 95), on(205, 95), on(205, 205), on(95, 205)}, {on(5, 5), on(5, 295), on(295, 295), on(295, 5)}}));
  EXPECT_TRUE(offsetContours({}, 5).empty());
  // A lone counter-clockwise contour takes the right-hand side, so it grows too.
  EXPECT_EQ(offsetContours({hole}, 5), (Contours{{on(95, 95), on(205, 95), on(205, 205), on(95, 205)}}));
}

TEST(HollowOutline, AddsReversedInnerWalls) {
  const Contour square{on(0, 0), on(0, 100), on(100, 100), on(100, 0)};
  for (double width : {0.0, -20.0, std::nan("")}) EXPECT_EQ(hollowOutline({square}, width), (Contours{square})) << width;
  const Contours hollow = hollowOutline({square}, 20);
  ASSERT_EQ(hollow.size(), 2u);
  EXPECT_EQ(hollow[0], square);
  EXPECT_EQ(hollow[1], (Contour{on(80, 20), on(80, 80), on(20, 80), on(20, 20)}));
  EXPECT_GT(signedArea(hollow[1]), 0);
}

}  // namespace
}  // namespace kadrill
