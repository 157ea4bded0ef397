/*
 * Pins, against literal numbers, the upward shift OpticalCentre gives a named symbol and the line
 * coordinates StretchGridIcon derives from weights.
 */
#include <gtest/gtest.h>

#include "ui/optical_centre.h"
#include "ui/stretch_grid_icon.h"

namespace kadrill {
namespace {

TEST(OpticalCentreTest, LiftsEverySymbolOneUnitAndTheTabledOnesFurther) {
  struct Case {
    const char* name;
    double lift;
  };
  const Case cases[] = {
      {"square.and.arrow.down", 2.12}, {"square.and.arrow.up", 1.62}, {"square.and.pencil", 1.62}, {"trash", 1.0}, {"", 1.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(OpticalCentre::offset(c.name, 1.0).y(), -c.lift) << c.name;
    EXPECT_DOUBLE_EQ(OpticalCentre::offset(c.name, 1.0).x(), 0.0) << c.name;
  }
  // The second argument scales the whole lift, base unit included: (1 + 0.62) × 2 = 3.24.
  EXPECT_DOUBLE_EQ(OpticalCentre::offset("square.and.arrow.up", 2.0).y(), -3.24);
  EXPECT_DOUBLE_EQ(OpticalCentre::nudge("square.and.arrow.down"), 1.12);
  EXPECT_DOUBLE_EQ(OpticalCentre::nudge("unknown"), 0.0);
}

TEST(StretchGridIconTest, LinePositionsShareTheLengthByWeight) {
  // Arguments are weights, start and length. Here 16 / (1 + 2 + 1) is 4 per weight, so steps of 4,
  // 8 and 4 from 1 give 5, 13 and 17; n weights give n + 1 lines.
  EXPECT_EQ(StretchGridIcon::linePositions({1, 2, 1}, 1, 16), (std::vector<double>{1, 5, 13, 17}));
  EXPECT_EQ(StretchGridIcon::linePositions({1, 1, 2}, 1, 16), (std::vector<double>{1, 5, 9, 17}));
  EXPECT_EQ(StretchGridIcon::linePositions({1, 1, 1, 1}, 0, 8), (std::vector<double>{0, 2, 4, 6, 8}));
}

TEST(StretchGridIconTest, WeightsWithoutAPositiveSumGiveTheOuterLinesOnly) {
  EXPECT_EQ(StretchGridIcon::linePositions({}, 1, 16), (std::vector<double>{1, 17}));
  EXPECT_EQ(StretchGridIcon::linePositions({0, 0}, 1, 16), (std::vector<double>{1, 17}));
  // The sum decides, not the single weights: 1 and -1 cancel to zero.
  EXPECT_EQ(StretchGridIcon::linePositions({1, -1}, 1, 16), (std::vector<double>{1, 17}));
}

}  // namespace
}  // namespace kadrill
