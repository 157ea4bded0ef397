#include "geometry/row_shifts.h"

#include <gtest/gtest.h>

#include "contour_support.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;
using Offsets = std::vector<std::int64_t>;

// Two rows of 100 units, no descender rows: the baseline is the bottom of row 1 (y = 0), the
// boundaries lie at y = 200, 100 and 0.
const Offsets kRows{0, 100, 200};
const Offsets kRowHeights{100, 100};
const Offsets kTilt{0, 20, 40};

TEST(ApplyRowShifts, InterpolatesBetweenBoundariesAndHoldsBeyondThem) {
  struct Case {
    std::int64_t y;
    std::int64_t moved;
  };
  for (const Case& c : {Case{150, 10}, Case{50, 30}, Case{250, 0}, Case{-50, 40}, Case{200, 0}, Case{100, 20}, Case{0, 40}}) {
    // A lone point has itself as successor, so nothing is split.
    const RowShifted shifted = applyRowShifts({{on(7, c.y)}}, std::nullopt, kTilt, kRows, kRowHeights, 0);
    EXPECT_EQ(shifted.contours, (Contours{{on(7 + c.moved, c.y)}})) << c.y;
    EXPECT_FALSE(shifted.centres.has_value());
  }
}

TEST(ApplyRowShifts, SplitsStraightEdgesOnBoundaries) {
  // A tall thin box: the rising left side and the falling right side each gain the boundary point.
  const Contours box{{on(0, 0), on(0, 200), on(10, 200), on(10, 0)}};
  EXPECT_EQ(applyRowShifts(box, std::nullopt, kTilt, kRows, kRowHeights, 0).contours,
            (Contours{{on(40, 0), on(20, 100), on(0, 200), on(10, 200), on(30, 100), on(50, 0)}}));
  // A diagonal crossing two boundaries interpolates x before shifting: points in travel order.
  EXPECT_EQ(applyRowShifts({{on(0, 250), on(300, -50), on(0, -50)}}, std::nullopt, kTilt, kRows, kRowHeights, 0).contours,
            (Contours{{on(0, 250), on(50, 200), on(170, 100), on(290, 0), on(340, -50), on(40, -50), on(40, 0), on(20, 100), on(0, 200)}}));
}

TEST(ApplyRowShifts, LeavesCurvesWholeAndMovesTheirPoints) {
  // The curve crosses the boundary y = 100 and is not split; the straight side after it is.
  const Contours curve{{on(0, 50), off(0, 150), on(100, 150), on(100, 50)}};
  EXPECT_EQ(applyRowShifts(curve, std::nullopt, kTilt, kRows, kRowHeights, 0).contours,
            (Contours{{on(30, 50), off(10, 150), on(110, 150), on(120, 100), on(130, 50)}}));
}

TEST(ApplyRowShifts, CarriesCentresAlong) {
  const Contours box{{on(0, 0), on(0, 200), on(100, 200), on(100, 0)}};
  const std::vector<OutlinePoint> centres{on(50, 50), on(50, 150), on(50, 150), on(50, 50)};
  const RowShifted shifted = applyRowShifts(box, centres, kTilt, kRows, kRowHeights, 0);
  EXPECT_EQ(shifted.contours, (Contours{{on(40, 0), on(20, 100), on(0, 200), on(100, 200), on(120, 100), on(140, 0)}}));
  // The inserted centres are interpolated between the two points' centres, at the boundary height.
  ASSERT_TRUE(shifted.centres.has_value());
  EXPECT_EQ(*shifted.centres, (std::vector<OutlinePoint>{on(80, 50), on(70, 100), on(60, 150), on(60, 150), on(70, 100), on(80, 50)}));
  // A centre list too short for some points writes only the centres it has.
  const RowShifted partial = applyRowShifts(box, std::vector<OutlinePoint>{on(50, 50)}, kTilt, kRows, kRowHeights, 0);
  EXPECT_EQ(partial.centres, (std::vector<OutlinePoint>{on(80, 50)}));
}

TEST(ApplyRowShifts, ZeroOrShortShiftListsMoveNothing) {
  const Contours box{{on(0, 0), on(0, 200), on(10, 200), on(10, 0)}};
  const std::vector<OutlinePoint> centres{on(1, 1), on(2, 2), on(3, 3), on(4, 4)};
  EXPECT_EQ(applyRowShifts(box, centres, {0, 0, 0}, kRows, kRowHeights, 0), (RowShifted{box, centres}));
  // Shorter than the row offsets: no point moves, but the boundary points are still inserted.
  EXPECT_EQ(applyRowShifts(box, std::nullopt, {5, 5}, kRows, kRowHeights, 0).contours,
            (Contours{{on(0, 0), on(0, 100), on(0, 200), on(10, 200), on(10, 100), on(10, 0)}}));
}

TEST(ApplyRowShifts, MeasuresFromTheBaseline) {
  // Grid of 3 rows with 1 descender row: the baseline is the bottom of row 1, boundaries at
  // y = 200, 100, 0 and -100.
  const Offsets rows{0, 100, 200, 300};
  const Offsets heights{100, 100, 100};
  EXPECT_EQ(applyRowShifts({{on(0, -100)}, {on(0, 0)}}, std::nullopt, {0, 0, 0, 30}, rows, heights, 1).contours,
            (Contours{{on(30, -100)}, {on(0, 0)}}));
}

// One 100 × 100 cell, offsets 0 and 100, baseline 100.
Contour coverageOf(const Contour& cell, double coverage) {
  return applyCoverage({cell}, {0, 100}, {0, 100}, {100}, {100}, 0, 100, coverage, 0.45).front();
}

TEST(ApplyCoverage, MovesEdgesByAShareOfTheCellSize) {
  const Contour cell{on(0, 100), on(100, 100), on(100, 0), on(0, 0)};
  struct Case {
    double coverage;
    Contour expected;
  };
  const Case cases[] = {
      {0.5, {on(25, 75), on(75, 75), on(75, 25), on(25, 25)}},
      {0.05, {on(45, 55), on(55, 55), on(55, 45), on(45, 45)}},  // -47.5 limited to -45
      {2.0, {on(-50, 150), on(150, 150), on(150, -50), on(-50, -50)}},
      {1.0, cell},
  };
  for (const Case& c : cases) EXPECT_EQ(coverageOf(cell, c.coverage), c.expected) << c.coverage;
  // The same cell drawn counter-clockwise decides its own side and shrinks the same way.
  EXPECT_EQ(coverageOf({on(0, 0), on(100, 0), on(100, 100), on(0, 100)}, 0.5), (Contour{on(25, 25), on(75, 25), on(75, 75), on(25, 75)}));
}

TEST(ApplyCoverage, GrowsARingAndShrinksItsHole) {
  const Offsets offsets{0, 100, 200, 300};
  const Offsets sizes{100, 100, 100};
  const Contours ring{{on(0, 300), on(300, 300), on(300, 0), on(0, 0)}, {on(100, 100), on(200, 100), on(200, 200), on(100, 200)}};
  EXPECT_EQ(applyCoverage(ring, offsets, offsets, sizes, sizes, 0, 300, 1.5, 0.45),
            (Contours{{on(-25, 325), on(325, 325), on(325, -25), on(-25, -25)}, {on(125, 125), on(175, 125), on(175, 175), on(125, 175)}}));
}

TEST(ApplyCoverage, ReadsTheCellOnTheInkSideOfEachEdge) {
  // Columns 100 and 50 wide, one row of 100: the right edge of the two-cell block moves by a share
  // of the narrow column, the left edge by a share of the wide one.
  const Contour block{on(0, 100), on(150, 100), on(150, 0), on(0, 0)};
  EXPECT_EQ(applyCoverage({block}, {0, 100, 150}, {0, 100}, {100, 50}, {100}, 0, 100, 2.0, 0.45),
            (Contours{{on(-50, 150), on(175, 150), on(175, -50), on(-50, -50)}}));
  // A diagonal edge uses the mean of the column and row sizes under its midpoint.
  const Contour triangle{on(0, 0), on(0, 100), on(100, 0)};
  const Contour grown = applyCoverage({triangle}, {0, 100}, {0, 100}, {100}, {100}, 0, 100, 1.2, 0.45).front();
  EXPECT_EQ(grown.size(), 3u);
  EXPECT_EQ(grown[0], on(-10, -10));
}

TEST(ApplyCoverage, LeavesShortContoursAndEmptyInput) {
  EXPECT_TRUE(applyCoverage({}, {0, 100}, {0, 100}, {100}, {100}, 0, 100, 2.0, 0.45).empty());
  const Contours shortOnes{{on(0, 0), on(100, 0)}, {on(0, 0), on(0, 100), on(100, 100), on(100, 0)}};
  EXPECT_EQ(applyCoverage(shortOnes, {0, 100}, {0, 100}, {100}, {100}, 0, 100, 2.0, 0.45)[0], shortOnes[0]);
}

}  // namespace
}  // namespace kadrill
