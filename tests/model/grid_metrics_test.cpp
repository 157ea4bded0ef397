/*
 * Tests the arithmetic that places grid cells along an axis, and the lookups built on it. Weights
 * and gaps become a list of offsets, one longer than the list of cells, plus the ink size of each
 * cell. Lookups then turn positions into cells or boundaries, and the whole-pixel functions derive
 * heights from the row offsets. Most inputs are written out by hand, and one test feeds laid-out
 * axes into the height functions to join the two halves.
 */
#include "model/grid_metrics.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace kadrill {
namespace {

using Offsets = std::vector<std::int64_t>;

TEST(GridMetricsAxisLayout, WeightsGapsAndRounding) {
  struct Case {
    std::vector<std::int64_t> weights;
    std::vector<double> gaps;
    std::int64_t unit;
    GridMetrics::Axis expected;
  };
  // Gap i comes before cell i, and one more may follow the last cell. In the second case: 3, then
  // 3 + 10 = 13, then 23 + 5 = 28, then 38 + 1 = 39. Weights below 1 count as 1, and missing gaps
  // count as 0.
  const Case cases[] = {
      {{1, 2, 0}, {}, 100, {{0, 100, 300, 400}, {100, 200, 100}}},
      {{1, 1, 1}, {0.25, 0, 0.5, 0.125}, 10, {{3, 13, 28, 39}, {10, 10, 10}}},  // 2.5 → 3, 1.25 → 1
      {{1, -3, 1}, {0, 0.5}, 10, {{0, 15, 25, 35}, {10, 10, 10}}},              // short gap list
      {{}, {}, 100, {{0}, {}}},
      {{}, {0.5}, 3, {{2}, {}}},  // 1.5 rounds away from zero
      {{1, 1, 1}, {}, 1, {{0, 1, 2, 3}, {1, 1, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(GridMetrics::axisLayout(c.weights, c.gaps, c.unit), c.expected);
  EXPECT_EQ(GridMetrics::gapUnits(7, {0.5}, 100), 0);
  // -12.5 rounds to -13, away from zero for negative gaps as well.
  EXPECT_EQ(GridMetrics::gapUnits(0, {-0.125}, 100), -13);
}

TEST(GridMetricsLookups, CellIndexNearestBoundaryInkEdge) {
  // Cell 1 has ink from 110 to 210 and cell 2 starts at 230, so the 20 free units lie between
  // these two.
  const Offsets offsets{10, 110, 230, 330};  // gaps of 20 after cell 0
  const Offsets inks{100, 100, 100};
  EXPECT_EQ(GridMetrics::cellIndex(0, offsets), 0);
  EXPECT_EQ(GridMetrics::cellIndex(115, offsets), 1);
  EXPECT_EQ(GridMetrics::cellIndex(110, offsets), 1);
  // A position in the gap belongs to the cell before it, and positions beyond either end go to the
  // first or last cell.
  EXPECT_EQ(GridMetrics::cellIndex(229, offsets), 1);
  EXPECT_EQ(GridMetrics::cellIndex(900, offsets), 2);
  EXPECT_EQ(GridMetrics::cellIndex(50, {10}), 0);

  EXPECT_EQ(GridMetrics::nearestBoundary(60, offsets), 0);  // exactly between 10 and 110: the lower
  EXPECT_EQ(GridMetrics::nearestBoundary(61, offsets), 1);
  EXPECT_EQ(GridMetrics::nearestBoundary(330, offsets), 3);
  EXPECT_EQ(GridMetrics::nearestBoundary(-500, offsets), 0);
  EXPECT_EQ(GridMetrics::nearestBoundary(5, {7}), 0);
  EXPECT_EQ(GridMetrics::nearestBoundary(5, {0, 5, 5}), 1);  // first equal offset

  EXPECT_EQ(GridMetrics::inkEdge(0, offsets, inks), 10);
  // Edge i is where the ink of cell i - 1 ends: 110 + 100 = 210, not the offset 230. Edge 0 is the
  // first offset.
  EXPECT_EQ(GridMetrics::inkEdge(2, offsets, inks), 210);
  EXPECT_EQ(GridMetrics::inkEdge(3, offsets, inks), 330);
}

TEST(GridMetricsLookups, CentringShift) {
  const Offsets offsets{0, 100, 200, 300, 400, 500, 600};        // six cells
  EXPECT_EQ(GridMetrics::centringShift(0, 1, 0, offsets), 200);  // two cells: free 4, start 2
  // Three cells leave 3 free, and half of that rounds down to start 1: 100 - 300 = -200. The third
  // argument adds its half, 7 / 2 = 3; below, -7 gives -3, so it truncates towards zero.
  EXPECT_EQ(GridMetrics::centringShift(3, 5, 7, offsets), -200 + 3);
  EXPECT_EQ(GridMetrics::centringShift(0, 5, -7, offsets), -3);
}

TEST(GridMetricsWholePixels, HeightAndChoices) {
  GridMetrics plain{{0, 100, 200, 300}, {0, 100, 200, 300, 400}, {100, 100, 100}, {100, 100, 100, 100}};
  EXPECT_EQ(GridMetrics::wholePixelHeight(plain), 4);
  EXPECT_EQ(GridMetrics::pixelHeightChoices(3, plain), (Offsets{4, 8, 12}));
  // A row gap of a quarter cell after row 1.
  GridMetrics gapped{{0, 100, 200, 300}, {0, 100, 225, 325, 425}, {100, 100, 100}, {100, 100, 100, 100}};
  // All row offsets are multiples of 25, and 425 / 25 = 17. At 17 pixels the boundary at 225 falls
  // on pixel 9 exactly.
  EXPECT_EQ(GridMetrics::wholePixelHeight(gapped), 17);
  GridMetrics empty{{0, 100}, {}, {100}, {}};
  EXPECT_EQ(GridMetrics::wholePixelHeight(empty), 0);
  EXPECT_TRUE(GridMetrics::pixelHeightChoices(3, empty).empty());
  GridMetrics flat{{0, 100}, {0}, {100}, {}};
  EXPECT_EQ(GridMetrics::wholePixelHeight(flat), 0);
  EXPECT_TRUE(GridMetrics::pixelHeightChoices(0, plain).empty());
}

TEST(GridMetricsWholePixels, FromLaidOutAxes) {
  // Three columns and four rows of weight 1 at 100 units; then a quarter-cell gap after row 1.
  const auto metrics = [](const std::vector<double>& rowGaps) {
    const GridMetrics::Axis columns = GridMetrics::axisLayout({1, 1, 1}, {}, 100);
    const GridMetrics::Axis rows = GridMetrics::axisLayout({1, 1, 1, 1}, rowGaps, 100);
    return GridMetrics{columns.offsets, rows.offsets, columns.inkSizes, rows.inkSizes};
  };
  EXPECT_EQ(GridMetrics::wholePixelHeight(metrics({})), 4);
  // Index 2 is the gap before row 2, which gives the same row offsets as the handwritten gapped
  // metrics.
  EXPECT_EQ(GridMetrics::wholePixelHeight(metrics({0, 0, 0.25})), 17);
  EXPECT_EQ(GridMetrics::pixelHeightChoices(3, metrics({0, 0, 0.25})), (Offsets{17, 34, 51}));
}

TEST(GridMetricsValue, EqualityAndHash) {
  const GridMetrics a{{0, 1}, {0, 1}, {1}, {1}};
  GridMetrics b = a;
  EXPECT_EQ(a, b);
  b.rowInkHeights = {2};
  EXPECT_NE(a, b);
  // Lists of equal contents in different fields are different values.
  const GridMetrics c{{0, 1, 1}, {0}, {1}, {1}};
  // Joined end to end, the offset lists of c and d both read 0, 1, 1, 0; only the split between
  // columns and rows tells them apart.
  const GridMetrics d{{0, 1}, {1, 0}, {1}, {1}};
  std::unordered_set<GridMetrics> set{a, b, c, d, a};
  // The second a adds nothing, which needs equal values to have equal hashes. Different values may
  // share a hash, since the set also compares them.
  EXPECT_EQ(set.size(), 4u);
}

}  // namespace
}  // namespace kadrill
