/*
 * Checks how cellContours turns a pixel grid into closed outlines, for plain cells and for regions
 * drawn as one shape, with a cell centre for each outline point. Most tests build a grid, add cuts
 * with storeCut, run it through cellContoursOf and compare the bounding boxes from boxesOf, so
 * nearly all expectations depend on contour order. Grid rows count from the top while outline y
 * grows upward, so row 0 has the largest y. The last test takes another path: random grids are
 * drawn cell by cell and merged, and must equal what traceCells gives for the same layout.
 */
#include "geometry/cell_contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "../support/test_grids.h"
#include "contour_support.h"
#include "geometry/contour_merge.h"
#include "geometry/contour_utilities.h"
#include "model/grid_metrics.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;
using testing::gridFrom;
using Offsets = std::vector<std::int64_t>;

// Writes the cut bits straight into the grid's map under the cell's key. The OR lets cuts add up:
// two calls for one cell, left and then top, leave both edges cut.
void storeCut(PixelGrid& grid, std::int64_t x, std::int64_t y, PixelCuts edge) { grid.cuts[PixelGrid::cellKey(x, y)] |= edge.rawValue; }

// Cases override single fields with designated initializers, which must follow the declaration
// order here. The default cut of 12 takes 6 from each side where both neighbours step back, hence
// the 94 and 106 in the expected boxes.
struct Settings {
  double scaleX = 1.0;
  double scaleY = 1.0;
  std::int64_t cutWidth = 12;
  std::int64_t descenderRows = 0;
  std::int64_t originX = 0;
  double radius = 0.15;
};

// Every cell 100 units square, square pixel shape.
CellContours cellContoursOf(const PixelGrid& grid, const Settings& run = {}) {
  // Equal weights of 1 at 100 units each give offsets 0, 100, 200 and so on, with ink sizes of
  // 100, so expected coordinates can be read off the cell indexes.
  const auto columns = GridMetrics::axisLayout(Offsets(static_cast<std::size_t>(grid.width), 1), {}, 100);
  const auto rows = GridMetrics::axisLayout(Offsets(static_cast<std::size_t>(grid.height), 1), {}, 100);
  return cellContours(grid, columns.offsets, rows.offsets, columns.inkSizes, rows.inkSizes, run.originX, run.descenderRows,
                      PixelShapeTemplate::withRadius(0.0), run.cutWidth, run.scaleX, run.scaleY, run.radius);
}

// Bounds in outline coordinates: y0 is the bottom edge and y1 the top.
struct Box {
  std::int64_t x0, y0, x1, y1;
  bool operator==(const Box&) const = default;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Box for failures to show the ranges.
void PrintTo(const Box& b, std::ostream* out) { *out << "[" << b.x0 << ".." << b.x1 << " x " << b.y0 << ".." << b.y1 << "]"; }

// Needs at least one point, because the first one seeds the box. Off-curve control points count
// too, so for a curve this bounds the control polygon, not just the drawn line.
Box boundsOf(const Contour& contour) {
  Box box{contour[0].x, contour[0].y, contour[0].x, contour[0].y};
  for (const OutlinePoint& p : contour) box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  return box;
}

// Keeps the order of the contours, so a comparison with a fixed list also checks the order in
// which cells and regions are drawn.
std::vector<Box> boxesOf(const CellContours& cells) {
  std::vector<Box> boxes;
  for (const Contour& contour : cells.contours) boxes.push_back(boundsOf(contour));
  return boxes;
}

// The outline starts at the top left and runs clockwise with y up. The centre is repeated once per
// point, so both lists can be walked with one index.
TEST(CellContours, SingleCellWithItsCentre) {
  const CellContours cells = cellContoursOf(gridFrom({"#"}));
  EXPECT_EQ(cells.contours, (Contours{{on(0, 100), on(100, 100), on(100, 0), on(0, 0)}}));
  EXPECT_EQ(cells.pointCenters, (std::vector<OutlinePoint>(4, on(50, 50))));
}

TEST(CellContours, CellBoxes) {
  PixelGrid cutPair = gridFrom({"##"});
  storeCut(cutPair, 1, 0, PixelCuts::left);
  PixelGrid cutBesideEmpty = gridFrom({".#"});
  storeCut(cutBesideEmpty, 1, 0, PixelCuts::left);
  PixelGrid cutColumn = gridFrom({"#", "#"});
  storeCut(cutColumn, 0, 1, PixelCuts::top);
  // With two of the nine rows below the baseline, row 6 stands on y 0, row 7 spans -100 to 0 and
  // the inked row 8 spans -200 to -100.
  PixelGrid tall(1, 9);
  tall.setInk(true, 0, 8);

  struct Case {
    const char* name;
    PixelGrid grid;
    Settings run;
    std::vector<Box> expected;
  };
  // Scaling works about the cell's centre at 50: 0.8 leaves 80 units, 10 to 90, and 1.2 gives 120
  // units, -10 to 110. A scale of 0 leaves no width, so no contour is expected at all.
  const Case cases[] = {
      {"a cut between two cells is shared", cutPair, {}, {{0, 0, 94, 100}, {106, 0, 200, 100}}},
      {"a cut beside an empty cell has no effect", cutBesideEmpty, {}, {{100, 0, 200, 100}}},
      {"a top cut between two rows", cutColumn, {}, {{0, 106, 100, 200}, {0, 0, 100, 94}}},
      {"scales shrink and grow the box about its centre", gridFrom({"#"}), {.scaleX = 0.8, .scaleY = 1.2}, {{10, -10, 90, 110}}},
      {"descender rows lie below the baseline", tall, {.descenderRows = 2}, {{0, -200, 100, -100}}},
      {"the origin shifts every x", gridFrom({"#"}), {.originX = 30}, {{30, 0, 130, 100}}},
      {"a box emptied by insets is left out", gridFrom({"#"}), {.scaleX = 0.0}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(boxesOf(cellContoursOf(c.grid, c.run)), c.expected) << c.name;
}

TEST(CellContours, CellStylesAreDrawnInTheirBox) {
  PixelGrid grid = gridFrom({"#"});
  grid.setStyle(7, 0, 0);  // a triangle without its north-east corner
  const CellContours cells = cellContoursOf(grid);
  ASSERT_EQ(cells.contours.size(), 1u);
  EXPECT_EQ(cells.contours[0].size(), 3u);
  // The centre stays that of the whole cell, not of the triangle drawn in it.
  EXPECT_EQ(cells.pointCenters, (std::vector<OutlinePoint>(3, on(50, 50))));
}

TEST(CellContours, RegionDrawnAsOneShape) {
  // A 2 × 2 round region with nothing around it: one rounded shape over the whole box, its
  // corners circular. No side carries a cut, so none is set back.
  PixelGrid grid(4, 4);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{1, 1, 2, 2, PixelStyle(1)}));
  const CellContours cells = cellContoursOf(grid, {.radius = 0.25});
  ASSERT_EQ(cells.contours.size(), 1u);
  // Rows 1 and 2 of four lie between y 300 and 100, just as columns 1 and 2 lie between x 100 and
  // 300.
  EXPECT_EQ(boundsOf(cells.contours[0]), (Box{100, 100, 300, 300}));
  EXPECT_TRUE(std::any_of(cells.contours[0].begin(), cells.contours[0].end(), [](const OutlinePoint& p) { return !p.onCurve; }));
  // Each point takes the centre of the region cell it falls in.
  ASSERT_EQ(cells.pointCenters.size(), cells.contours[0].size());
  for (std::size_t i = 0; i < cells.contours[0].size(); ++i) {
    const OutlinePoint& p = cells.contours[0][i];
    const OutlinePoint& c = cells.pointCenters[i];
    // A point exactly on the inner border at 200 belongs to the left column and, in the next
    // check, to the upper row.
    EXPECT_EQ(c.x, p.x <= 200 ? 150 : 250);
    EXPECT_EQ(c.y, p.y >= 200 ? 250 : 150);
  }
}

TEST(CellContours, RegionSideAgainstPlainCells) {
  // A 1 × 2 region in column 1 beside plain cells in column 0.
  PixelGrid grid = gridFrom({"#.", "#."});
  ASSERT_TRUE(grid.addRegion(ShapeRegion{1, 0, 1, 2, PixelStyle(0)}));
  PixelGrid bothCut = grid;
  storeCut(bothCut, 1, 0, PixelCuts::left);
  storeCut(bothCut, 1, 1, PixelCuts::left);
  // Cut along its whole side, the region steps back by half a cut like the cells.
  EXPECT_EQ(boxesOf(cellContoursOf(bothCut)), (std::vector<Box>{{0, 100, 94, 200}, {0, 0, 94, 100}, {106, 0, 200, 200}}));
  // Cut along half its side, the region stays; the cut cell takes the whole cut, the other touches.
  PixelGrid upperCut = grid;
  storeCut(upperCut, 1, 0, PixelCuts::left);
  // The upper plain cell ends at 88 because it gives up all 12 units alone. The region's straight
  // side cannot step back for one row only, so it stays at 100.
  EXPECT_EQ(boxesOf(cellContoursOf(upperCut)), (std::vector<Box>{{0, 100, 88, 200}, {0, 0, 100, 100}, {100, 0, 200, 200}}));
}

TEST(CellContours, CutsThroughARegionSplitIt) {
  PixelGrid grid(3, 1);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 3, 1, PixelStyle(0)}));
  storeCut(grid, 1, 0, PixelCuts::left);
  const CellContours cells = cellContoursOf(grid);
  ASSERT_EQ(cells.contours.size(), 2u);
  EXPECT_EQ(boxesOf(cells), (std::vector<Box>{{0, 0, 94, 100}, {106, 0, 300, 100}}));
  // The centres form one flat list that runs through the contours in order, which is why the index
  // below is not reset between pieces.
  ASSERT_EQ(cells.pointCenters.size(), cells.contours[0].size() + cells.contours[1].size());
  std::size_t index = 0;
  for (const Contour& contour : cells.contours) {
    for (const OutlinePoint& p : contour) {
      // The cut removes 94 to 106, so a point at 94 falls in column 0 with centre 50, one at 106
      // in column 1 with centre 150, and one at 300 in column 2 with centre 250.
      const std::int64_t column = p.x <= 100 ? 0 : (p.x <= 200 ? 1 : 2);
      EXPECT_EQ(cells.pointCenters[index++], on(column * 100 + 50, 50)) << p.x;
    }
  }
  // A rounded region is flattened where its cut is taken out: both pieces come back on-curve.
  PixelGrid round = grid;
  // Only the style changes; the copied grid keeps its region and the cut at x 100, so the gap must
  // again run from 94 to 106.
  round.regions[0].style = PixelStyle(1);
  const CellContours pieces = cellContoursOf(round, {.radius = 0.5});
  ASSERT_EQ(pieces.contours.size(), 2u);
  for (const Contour& contour : pieces.contours)
    EXPECT_TRUE(std::all_of(contour.begin(), contour.end(), [](const OutlinePoint& p) { return p.onCurve; }));
  EXPECT_EQ(boundsOf(pieces.contours[0]).x1, 94);
  EXPECT_EQ(boundsOf(pieces.contours[1]).x0, 106);
  // Without a cut width nothing is cut out.
  EXPECT_EQ(boxesOf(cellContoursOf(grid, {.cutWidth = 0})), (std::vector<Box>{{0, 0, 300, 100}}));
}

TEST(CellContours, CrossingCutsInARegionCloseTheirCorner) {
  // A 2 × 2 region cut into four by a vertical and a horizontal cut through its middle.
  PixelGrid grid(2, 2);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 2, 2, PixelStyle(0)}));
  storeCut(grid, 1, 0, PixelCuts::left);
  storeCut(grid, 1, 1, PixelCuts::left);
  storeCut(grid, 0, 1, PixelCuts::top);
  storeCut(grid, 1, 1, PixelCuts::top);
  std::vector<Box> boxes = boxesOf(cellContoursOf(grid));
  // Sorting by the lower left corner makes the check independent of the order in which the four
  // pieces come back. No two pieces share that corner, so the result is definite.
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return std::tie(a.x0, a.y0) < std::tie(b.x0, b.y0); });
  EXPECT_EQ(boxes, (std::vector<Box>{{0, 0, 94, 94}, {0, 106, 94, 200}, {106, 0, 200, 94}, {106, 106, 200, 200}}));
}

TEST(CellContours, RegionsOutsideTheGridAreSkipped) {
  PixelGrid grid(2, 2);
  // The region starts in column 1 and is two wide, so it reaches one column past the grid. It is
  // put into the list directly instead of through addRegion. The inked cell under it is expected
  // to give no contour of its own either.
  grid.regions.push_back(ShapeRegion{1, 1, 2, 1, PixelStyle(0)});
  grid.setInk(true, 1, 1);
  EXPECT_TRUE(cellContoursOf(grid).contours.empty());
}

// Border points go to the left and upper cell: (100, 200) gives column 0, row 0, while (101, 199)
// gives column 1, row 1. Points outside the region are clamped to its nearest cell, so x 999 lands
// in column 2 and y -50 in row 2.
TEST(CellCentre, FindsTheRegionCellOfAPoint) {
  const Offsets offsets{0, 100, 200, 300};
  const Offsets sizes{100, 100, 100};
  struct Case {
    std::int64_t px, py;
    OutlinePoint expected;
  };
  // Baseline 300: row 0 spans y 200 ... 300, row 2 spans 0 ... 100.
  for (const Case& c : {Case{0, 300, on(50, 250)}, Case{100, 200, on(50, 250)}, Case{101, 199, on(150, 150)}, Case{999, -50, on(250, 50)},
                        Case{-50, 999, on(50, 250)}})
    EXPECT_EQ(cellCentre(c.px, c.py, 0, 2, offsets, offsets, sizes, sizes, 0, 0, 2, 300), c.expected) << c.px << "," << c.py;
}

// Rotates every contour to start at its smallest point and orders the contours, so outlines
// that differ only in start points and contour order compare equal.
Contours canonical(Contours contours) {
  // Only positions decide the start point and the order. Rotation keeps the direction of travel,
  // so two outlines that wind in opposite ways still compare as different.
  const auto less = [](const OutlinePoint& a, const OutlinePoint& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); };
  for (Contour& contour : contours) std::rotate(contour.begin(), std::min_element(contour.begin(), contour.end(), less), contour.end());
  std::sort(contours.begin(), contours.end(),
            [&](const Contour& a, const Contour& b) { return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less); });
  return contours;
}

TEST(CellContours, MergedPlainCellsEqualTheTracedOutline) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(20261212);
  for (int round = 0; round < 300; ++round) {
    const std::int64_t width = std::uniform_int_distribution<std::int64_t>(1, 12)(random);
    const std::int64_t height = std::uniform_int_distribution<std::int64_t>(1, 12)(random);
    PixelGrid grid(width, height);
    std::bernoulli_distribution ink(0.55);
    for (std::int64_t y = 0; y < height; ++y)
      for (std::int64_t x = 0; x < width; ++x)
        if (ink(random)) grid.setInk(true, x, y);
    // Cells that touch only at a corner are one contour when traced and two when merged; fill
    // such corners so both stages must agree exactly.
    for (bool changed = true; changed;) {
      // Filling one corner can create a new diagonal pair in squares already visited, so the scan
      // repeats until a pass changes nothing. It ends because ink is only ever added.
      changed = false;
      for (std::int64_t y = 0; y + 1 < height; ++y) {
        for (std::int64_t x = 0; x + 1 < width; ++x) {
          const bool a = grid.isInk(x, y), b = grid.isInk(x + 1, y), c = grid.isInk(x, y + 1), d = grid.isInk(x + 1, y + 1);
          if ((a && d && !b && !c) || (b && c && !a && !d)) {
            // Inks the empty cell of the upper row: the right one when the diagonal starts at the
            // top left, otherwise the left one.
            grid.setInk(true, a ? x + 1 : x, y);
            changed = true;
          }
        }
      }
    }
    Offsets columnWeights, rowWeights;
    for (std::int64_t i = 0; i < width; ++i) columnWeights.push_back(std::uniform_int_distribution<std::int64_t>(1, 4)(random));
    for (std::int64_t i = 0; i < height; ++i) rowWeights.push_back(std::uniform_int_distribution<std::int64_t>(1, 4)(random));
    const auto columns = GridMetrics::axisLayout(columnWeights, {}, 100);
    const auto rows = GridMetrics::axisLayout(rowWeights, {}, 100);
    // At most height - 1, so at least one row stays above the baseline.
    const std::int64_t descenders = std::uniform_int_distribution<std::int64_t>(0, height - 1)(random);

    // No cuts are stored and both scales are 1, so the cut width of 12 changes nothing and
    // neighbouring cells share full edges that the merge can remove. The origin 7 and the
    // descender count must match the traceCells call below.
    const CellContours cells = cellContours(grid, columns.offsets, rows.offsets, columns.inkSizes, rows.inkSizes, 7, descenders,
                                            PixelShapeTemplate::withRadius(0.0), 12, 1.0, 1.0, 0.15);
    const Contours traced = traceCells(grid, columns.offsets, rows.offsets, rows.inkSizes, 7, descenders);
    ASSERT_EQ(canonical(mergeContours(cells.contours)), canonical(traced)) << "round " << round;
  }
}

}  // namespace
}  // namespace kadrill
