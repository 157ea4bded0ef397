#include "geometry/corner_cutting.h"

#include <gtest/gtest.h>

#include "contour_support.h"
#include "geometry/contour_utilities.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;

const Contour kSquareContour{on(0, 0), on(0, 100), on(100, 100), on(100, 0)};

std::vector<bool> flagsOf(const Contour& contour) {
  std::vector<bool> flags;
  for (const OutlinePoint& p : contour) flags.push_back(p.onCurve);
  return flags;
}

TEST(CutCorners, SquareRoundedChamferedAndFitted) {
  struct Case {
    std::int64_t radius;
    bool curved;
    Contour expected;
  };
  const Case cases[] = {
      {0, true, kSquareContour},
      {20,
       true,
       {on(20, 0), off(0, 0), on(0, 20), on(0, 80), off(0, 100), on(20, 100), on(80, 100), off(100, 100), on(100, 80), on(100, 20),
        off(100, 0), on(80, 0)}},
      {20, false, {on(20, 0), on(0, 20), on(0, 80), on(20, 100), on(80, 100), on(100, 80), on(100, 20), on(80, 0)}},
      // Cuts of 60 do not fit a 100-unit side: both shrink to 50 and meet in its middle.
      {60, true, {on(50, 0), off(0, 0), on(0, 50), off(0, 100), on(50, 100), off(100, 100), on(100, 50), off(100, 0)}},
      {50, true, {on(50, 0), off(0, 0), on(0, 50), off(0, 100), on(50, 100), off(100, 100), on(100, 50), off(100, 0)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutCorners({kSquareContour}, c.radius, c.curved), (Contours{c.expected})) << c.radius << (c.curved ? " curved" : " straight");
  }
  const Contour two{on(0, 0), on(5, 5)};
  EXPECT_EQ(cutCorners({two}, 20, true), (Contours{two}));
}

TEST(ApplyCornerCuts, TwoRadiusListsReachAlongTheirOwnAxis) {
  const Contour rectangle{on(0, 0), on(0, 100), on(200, 100), on(200, 0)};
  const Contour cut = applyCornerCuts(0, rectangle, nullptr, [](std::size_t) { return CornerCut{50, 25, true}; });
  EXPECT_EQ(cut, (Contour{on(50, 0), off(0, 0), on(0, 25), on(0, 75), off(0, 100), on(50, 100), on(150, 100), off(200, 100), on(200, 75),
                          on(200, 25), off(200, 0), on(150, 0)}));
  // Negative radii count as 0; a cut that keeps only one side emits no control point.
  EXPECT_EQ(applyCornerCuts(0, rectangle, nullptr,
                            [](std::size_t i) {
                              return i == 1 ? CornerCut{-5, 30, true} : CornerCut{};
                            }),
            (Contour{on(0, 0), on(0, 70), on(0, 100), on(200, 100), on(200, 0)}));
}

TEST(ApplyCornerCuts, WithoutCutsOnlyRepeatedPointsGo) {
  const auto none = [](std::size_t) { return CornerCut{}; };
  const auto negative = [](std::size_t) { return CornerCut{-3, -7, true}; };
  const Contour repeats{on(0, 0), on(0, 0), on(0, 100), on(100, 100), on(100, 0), on(0, 0)};
  const Contour kept{on(0, 0), on(0, 100), on(100, 100), on(100, 0)};
  EXPECT_EQ(applyCornerCuts(0, kSquareContour, nullptr, none), kSquareContour);
  EXPECT_EQ(applyCornerCuts(0, repeats, nullptr, none), kept);
  EXPECT_EQ(applyCornerCuts(0, repeats, nullptr, negative), kept);

  // The repeats are judged on the reference: the contour loses the points where it repeats.
  const Contour moved{on(1, 1), on(2, 2), on(3, 103), on(104, 104), on(105, 5), on(6, 6)};
  const Contours references{repeats};
  EXPECT_EQ(applyCornerCuts(0, moved, &references, none), (Contour{on(1, 1), on(3, 103), on(104, 104), on(105, 5)}));
  // A reference of another length is not the contour's, which keeps all its points.
  EXPECT_EQ(applyCornerCuts(0, kSquareContour, &references, none), kSquareContour);
}

TEST(CurveLineCorner, DetectionAndCut) {
  const Contour contour{on(0, 0), off(0, 100), on(100, 100), on(100, 0)};
  EXPECT_TRUE(isCorner(contour, 2, 4));
  EXPECT_FALSE(isCorner(contour, 3, 4));
  EXPECT_FALSE(isCorner(contour, 0, 4));
  EXPECT_EQ(cutContourCorners(contour, {2}, 4, 20, true),
            (Contour{on(0, 0), off(0, 88), on(78, 99), off(100, 102), on(100, 80), on(100, 0)}));
  EXPECT_EQ(cutContourCorners(contour, {2}, 4, 20, false), (Contour{on(0, 0), off(0, 88), on(78, 99), on(100, 80), on(100, 0)}));

  // A turn of 3 degrees is no corner; a reversal is.
  const Contour gentle{on(0, 0), off(0, 100), on(0, 200), on(5, 295), on(-50, 100)};
  EXPECT_FALSE(isCorner(gentle, 2, 5));
  const Contour back{on(0, 0), off(0, 100), on(0, 200), on(0, 150), on(-50, 100)};
  EXPECT_TRUE(isCorner(back, 2, 5));
  // Legs of one unit or less are no corners.
  EXPECT_FALSE(isCorner(Contour{on(0, 0), off(0, 100), on(1, 100), on(1, 0)}, 2, 4));
  EXPECT_FALSE(isCorner(Contour{on(0, 0), off(0, 100), on(100, 100), on(100, 99)}, 2, 4));
}

TEST(CutCorners, CurvesAreCutOnBothSidesThenStraightCorners) {
  // The curve from (0,0) to (100,100) meets straight edges at both ends: its end is cut first,
  // then its start, on the shortened curve; then the straight corner (100,0).
  const Contour quarter{on(0, 0), off(0, 100), on(100, 100), on(100, 0)};
  EXPECT_EQ(cutCorners({quarter}, 20, true), (Contours{{on(20, 0), off(-2, 0), on(1, 23), off(11, 90), on(78, 99), off(100, 102),
                                                        on(100, 80), on(100, 20), off(100, 0), on(80, 0)}}));
  // Between two curves nothing is cut.
  const Contour lens{on(0, 0), off(50, 50), on(100, 0), off(50, -50)};
  EXPECT_EQ(cutCorners({lens}, 20, true), (Contours{lens}));
}

// An outline at a lower coverage, cut with the full-coverage outline as reference, must keep the
// point structure of the full-coverage cut, even where its own edges would make cuts meet or
// curves too short to cut. Coverage 0.8 of 100-unit cells moves every edge 10 units into the ink.
TEST(CutCorners, ReferenceKeepsThePointStructure) {
  const Contours outlines[] = {
      // a flat bar and a curved shape
      {{on(0, 0), on(0, 50), on(100, 50), on(100, 0)}, {on(200, 0), off(200, 100), on(300, 100), on(340, 100), on(340, 0)}},
      // an H of 100-unit cells with a one-cell crossbar: outer boundary and two notches
      {{on(0, 0), on(0, 300), on(100, 300), on(100, 200), on(200, 200), on(200, 300), on(300, 300), on(300, 0), on(200, 0), on(200, 100),
        on(100, 100), on(100, 0)}},
      // a ring with a rounded hole
      {{on(0, 0), on(0, 300), on(300, 300), on(300, 0)},
       {on(100, 150), off(100, 200), on(150, 200), off(200, 200), on(200, 150), off(200, 100), on(150, 100), off(100, 100)}},
  };
  for (const Contours& full : outlines) {
    const Contours low = offsetContours(full, -10);
    for (bool curved : {true, false}) {
      const Contours reference = cutCorners(full, 20, curved);
      const Contours guided = cutCorners(low, 20, curved, &full);
      ASSERT_EQ(guided.size(), reference.size());
      for (std::size_t k = 0; k < reference.size(); ++k) EXPECT_EQ(flagsOf(guided[k]), flagsOf(reference[k])) << k << curved;
      // A soft chamfer: chamfer, then round with half the radius, decided on the chamfered reference.
      const Contours first = cutCorners(low, 20, false, &full);
      const Contours secondReference = cutCorners(full, 20, false);
      const Contours soft = cutCorners(first, 10, true, &secondReference);
      const Contours softFull = cutCorners(secondReference, 10, true, &secondReference);
      ASSERT_EQ(soft.size(), softFull.size());
      for (std::size_t k = 0; k < soft.size(); ++k) EXPECT_EQ(flagsOf(soft[k]), flagsOf(softFull[k])) << k;
    }
  }
  // Without the reference the 30-unit side of the low bar merges its two cuts.
  const Contours bar{{on(0, 0), on(0, 50), on(100, 50), on(100, 0)}};
  EXPECT_LT(cutCorners(offsetContours(bar, -10), 20, true)[0].size(), cutCorners(bar, 20, true)[0].size());
}

TEST(CutCorners, MismatchedReferenceIsIgnored) {
  const Contours other{{on(0, 0), on(0, 10), on(10, 10)}};
  EXPECT_EQ(cutCorners({kSquareContour}, 20, false, &other), cutCorners({kSquareContour}, 20, false));
}

}  // namespace
}  // namespace kadrill
