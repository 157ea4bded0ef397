#include "geometry/cell_tracing.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/test_grids.h"
#include "contour_support.h"
#include "geometry/contour_utilities.h"
#include "model/grid_metrics.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;
using testing::gridFrom;

// A grid from rows of '#' (ink) and '.', row 0 first.
// Traces with every cell 100 units square.
Contours trace(const PixelGrid& grid, std::int64_t originX = 0, std::int64_t descenderRows = 0) {
  const auto columns = GridMetrics::axisLayout(std::vector<std::int64_t>(static_cast<std::size_t>(grid.width), 1), {}, 100);
  const auto rows = GridMetrics::axisLayout(std::vector<std::int64_t>(static_cast<std::size_t>(grid.height), 1), {}, 100);
  return traceCells(grid, columns.offsets, rows.offsets, rows.inkSizes, originX, descenderRows);
}

TEST(TraceCells, Examples) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    Contours expected;
  };
  const Case cases[] = {
      {"no ink", {"..", ".."}, {}},
      {"one cell", {"#"}, {{on(0, 0), on(0, 100), on(100, 100), on(100, 0)}}},
      {"2 x 1 block", {"##"}, {{on(0, 0), on(0, 100), on(200, 100), on(200, 0)}}},
      {"ring",
       {"###", "#.#", "###"},
       {{on(0, 0), on(0, 300), on(300, 300), on(300, 0)}, {on(100, 100), on(200, 100), on(200, 200), on(100, 200)}}},
      {"diagonal touch",
       {"#.", ".#"},
       {{on(100, 0), on(100, 100), on(0, 100), on(0, 200), on(100, 200), on(100, 100), on(200, 100), on(200, 0)}}},
      {"other diagonal",
       {".#", "#."},
       {{on(0, 0), on(0, 100), on(100, 100), on(100, 200), on(200, 200), on(200, 100), on(100, 100), on(100, 0)}}},
      {"two separate cells, bottom first",
       {"#..", "..#"},
       {{on(200, 0), on(200, 100), on(300, 100), on(300, 0)}, {on(0, 100), on(0, 200), on(100, 200), on(100, 100)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(trace(gridFrom(c.rows)), c.expected) << c.name;
}

TEST(TraceCells, OrientationOuterClockwiseHoleCounterClockwise) {
  const Contours ring = trace(gridFrom({"####", "#..#", "####"}));
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_LT(signedArea(ring[0]), 0);
  EXPECT_GT(signedArea(ring[1]), 0);
}

TEST(TraceCells, PlacementUsesOffsetsOriginAndDescenders) {
  // Nine rows, two of them below the baseline: the bottom of row 6 is y = 0.
  std::vector<std::string> rows(9, ".");
  rows[6] = "#";
  rows[8] = "#";
  const Contours traced = trace(gridFrom(rows), 30, 2);
  EXPECT_EQ(traced,
            (Contours{{on(30, -200), on(30, -100), on(130, -100), on(130, -200)}, {on(30, 0), on(30, 100), on(130, 100), on(130, 0)}}));

  // A weighted column after a leading gap.
  PixelGrid grid = gridFrom({"#", "#"});
  const auto columns = GridMetrics::axisLayout({2}, {0.5}, 100);
  const auto rowAxis = GridMetrics::axisLayout({1, 1}, {}, 100);
  EXPECT_EQ(traceCells(grid, columns.offsets, rowAxis.offsets, rowAxis.inkSizes, 0, 0),
            (Contours{{on(50, 0), on(50, 200), on(250, 200), on(250, 0)}}));
  // The baseline is the end of the ink of the last row above the descenders, before its gap;
  // with every row a descender row it is the top of the grid.
  const auto gapped = GridMetrics::axisLayout({1, 1, 1}, {0.25, 0.5, 0.5, 0}, 100);  // offsets 25, 175, 325, 425
  EXPECT_EQ(baselinePosition(3, 1, gapped.offsets, gapped.inkSizes), 275);
  EXPECT_EQ(baselinePosition(3, 3, gapped.offsets, gapped.inkSizes), 25);
  EXPECT_EQ(baselinePosition(3, 7, gapped.offsets, gapped.inkSizes), 25);
}

TEST(TraceCells, FullWidthGridAndInkBeyondTheWidth) {
  PixelGrid grid(48, 1);
  for (std::int64_t x = 0; x < 48; ++x) grid.setInk(true, x, 0);
  grid.rows[0] |= std::uint64_t{1} << 50;  // a stray bit past the width is no cell
  EXPECT_EQ(trace(grid), (Contours{{on(0, 0), on(0, 100), on(4800, 100), on(4800, 0)}}));
}

}  // namespace
}  // namespace kadrill
