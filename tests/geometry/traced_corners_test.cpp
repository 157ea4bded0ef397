/*
 * Checks corner rounding by exact points: small text pictures become ink grids, the grids are
 * traced into contours, and each contour is rounded and compared point by point. A shared helper
 * lays out columns and rows in font units and hands the same layouts to the tracing and the
 * rounding, so both work on the same positions. Row 0 is the top of the picture, while y grows
 * upwards in the expected points. The cases cover equal and unequal column widths, a radius of
 * zero and a corner that turns inwards.
 */
#include "geometry/traced_corners.h"

#include <gtest/gtest.h>

#include <string>

#include "contour_support.h"
#include "geometry/cell_tracing.h"
#include "model/grid_metrics.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;

// Traces a grid of '#' rows and rounds its one contour, 100 units per unit of weight.
Contours roundedTrace(const std::vector<std::string>& rows, double radius, std::vector<std::int64_t> columnWeights = {}) {
  // Needs at least one row, and rows of equal length, because the first one sets the grid's width.
  PixelGrid grid(static_cast<std::int64_t>(rows.front().size()), static_cast<std::int64_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == '#') grid.setInk(true, static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
    }
  }
  // Without weights each column counts 1 and becomes 100 units wide; a weight of 2 makes it 200.
  if (columnWeights.empty()) columnWeights.assign(static_cast<std::size_t>(grid.width), 1);
  const auto columns = GridMetrics::axisLayout(columnWeights, {}, 100);
  const auto rowAxis = GridMetrics::axisLayout(std::vector<std::int64_t>(static_cast<std::size_t>(grid.height), 1), {}, 100);
  const std::int64_t baseline = baselinePosition(grid.height, 0, rowAxis.offsets, rowAxis.inkSizes);
  Contours result;
  for (const Contour& contour : traceCells(grid, columns.offsets, rowAxis.offsets, rowAxis.inkSizes, 0, 0)) {
    result.push_back(roundTracedCorners(radius, contour, columns.offsets, rowAxis.offsets, columns.inkSizes, rowAxis.inkSizes, 0,
                                        grid.height, baseline));
  }
  return result;
}

TEST(RoundTracedCorners, Examples) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    double radius;
    std::vector<std::int64_t> columnWeights;
    Contours expected;
  };
  // A radius of 0.5 reaches half a cell from both ends of a 100-unit edge, so the two curve ends
  // meet at 50 and appear as one point. At 0.25 they stay apart, at 25 and 75.
  const Case cases[] = {
      {"circle", {"#"}, 0.5, {}, {{on(50, 0), off(0, 0), on(0, 50), off(0, 100), on(50, 100), off(100, 100), on(100, 50), off(100, 0)}}},
      {"quarter radius",
       {"#"},
       0.25,
       {},
       {{on(25, 0), off(0, 0), on(0, 25), on(0, 75), off(0, 100), on(25, 100), on(75, 100), off(100, 100), on(100, 75), on(100, 25),
         off(100, 0), on(75, 0)}}},
      {"stadium",
       {"##"},
       0.5,
       {},
       {{on(50, 0), off(0, 0), on(0, 50), off(0, 100), on(50, 100), on(150, 100), off(200, 100), on(200, 50), off(200, 0), on(150, 0)}}},
      {"ellipse",
       {"#"},
       0.5,
       {2},
       {{on(100, 0), off(0, 0), on(0, 50), off(0, 100), on(100, 100), off(200, 100), on(200, 50), off(200, 0)}}},
      {"radius 0", {"##", "#."}, 0.0, {}, {{on(0, 0), on(0, 200), on(200, 200), on(200, 100), on(100, 100), on(100, 0)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(roundedTrace(c.rows, c.radius, c.columnWeights), c.expected) << c.name;
}

TEST(RoundTracedCorners, InnerCornerOfAnLIsRoundedLikeTheOuterOnes) {
  const Contours l = roundedTrace({"#.", "##"}, 0.25);
  ASSERT_EQ(l.size(), 1u);
  const Contour& c = l[0];
  const auto inner = std::find(c.begin(), c.end(), off(100, 100));
  ASSERT_NE(inner, c.end());
  // Both neighbours are read below, so the corner may be neither the first nor the last point of
  // the list.
  ASSERT_TRUE(inner != c.begin() && inner + 1 != c.end());
  EXPECT_EQ(*(inner - 1), on(100, 125));
  EXPECT_EQ(*(inner + 1), on(125, 100));
  EXPECT_EQ(c.size(), 18u);  // six corners of three points each
}

TEST(RoundTracedCorners, CornerCellTakesItsOwnInkSize) {
  // A wide column beside a narrow one: each corner reaches by its own cell's width.
  const Contours traced = roundedTrace({"##"}, 0.25, {2, 1});
  ASSERT_EQ(traced.size(), 1u);
  // The reach across is 0.25 of 200, so 50, on the left, and 0.25 of 100, so 25, on the right,
  // which puts that curve's end at 275. Both columns share the row's height, hence 25 upwards on
  // either side.
  EXPECT_EQ(traced[0], (Contour{on(50, 0), off(0, 0), on(0, 25), on(0, 75), off(0, 100), on(50, 100), on(275, 100), off(300, 100),
                                on(300, 75), on(300, 25), off(300, 0), on(275, 0)}));
}

}  // namespace
}  // namespace kadrill
