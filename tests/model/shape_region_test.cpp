/*
 * Checks rectangles of cells, written as x, y, width, height and style, first on their own and
 * then stacked in a pixel grid. Changing the region list also affects ink and the maps of styles,
 * colours and cuts, so the tests compare those as well. The list order is the stacking order, with
 * the last region on top. Cuts are stored per cell: 1 is a cut on its left edge, 2 on its top edge
 * and 3 on both.
 */
#include "model/shape_region.h"

#include <gtest/gtest.h>

#include "../support/test_grids.h"
#include "model/pixel_grid.h"

using namespace kadrill;
using kadrill::testing::gridFrom;
using kadrill::testing::key;

TEST(ShapeRegion, CellsAndContainment) {
  const ShapeRegion region{2, 1, 2, 2, 0};
  // Cells come row by row, and the far ends are exclusive: x 2 with width 2 covers columns 2 and
  // 3, so column 4 is outside.
  EXPECT_EQ(region.cells(), (std::vector<GridCell>{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));
  EXPECT_TRUE(region.contains(3, 2));
  EXPECT_FALSE(region.contains(4, 2));
  EXPECT_FALSE(region.contains(2, 0));
  EXPECT_TRUE((ShapeRegion{0, 0, 0, 3, 0}).cells().empty());
  // The sum of x and width does not fit in a signed 64-bit integer here, and the huge corner must
  // not wrap round into a hit.
  EXPECT_FALSE((ShapeRegion{INT64_MAX, INT64_MAX, 48, 48, 0}).contains(0, 0));
}

// Clamping keeps the style and cuts the rectangle down to the part inside the 5 × 4 grid. A region
// at -1 with width 3 covers columns -1 to 1, so 0 and 1 remain and the width becomes 2. When no
// cell is left, the result is nullopt, not an empty region.
TEST(ShapeRegion, ClampedToGrid) {
  struct Case {
    ShapeRegion region;
    std::optional<ShapeRegion> clamped;
  };
  const Case cases[] = {
      {{0, 0, 2, 2, 5}, ShapeRegion{0, 0, 2, 2, 5}},
      {{-1, -1, 3, 3, 5}, ShapeRegion{0, 0, 2, 2, 5}},
      {{3, 2, 9, 9, 1}, ShapeRegion{3, 2, 2, 2, 1}},
      {{5, 0, 1, 1, 0}, std::nullopt},
      {{0, 0, 0, 1, 0}, std::nullopt},
      {{-3, 0, 2, 1, 0}, std::nullopt},
      {{INT64_MAX - 1, INT64_MIN, INT64_MAX, INT64_MAX, 0}, std::nullopt},
      {{-10, -10, 100, 100, 0}, ShapeRegion{0, 0, 5, 4, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.region.clampedToGrid(5, 4), c.clamped) << c.region.x << "," << c.region.y;
}

TEST(ShapeRegion, AddAcceptsOnlyRegionsWhollyInsideTheGrid) {
  struct Case {
    std::int64_t gridWidth, gridHeight;
    ShapeRegion region;
    bool added;
  };
  // Unlike clamping, adding takes a region whole or not at all. In 5 columns, x 3 with width 2
  // ends exactly at the border and fits, while x 4 with width 2 would need a sixth column.
  const Case cases[] = {
      {1, 1, {0, 0, 2, 2, 0}, false},  {5, 4, {0, 0, 0, 2, 0}, false}, {5, 4, {3, 0, 2, 4, 0}, true},        {5, 4, {4, 0, 2, 4, 0}, false},
      {5, 4, {-1, 0, 2, 2, 0}, false}, {5, 4, {0, 3, 1, 2, 0}, false}, {48, 48, {0, 0, 48, 48, 0x3E}, true},
  };
  for (const Case& c : cases) {
    PixelGrid grid(c.gridWidth, c.gridHeight);
    const PixelGrid before = grid;
    EXPECT_EQ(grid.addRegion(c.region), c.added);
    if (c.added) {
      EXPECT_EQ(grid.regions.back(), c.region);
    } else {
      // A refused region must leave no trace, neither ink nor a list entry.
      EXPECT_EQ(grid, before);
    }
  }
}

TEST(ShapeRegion, AddInksCellsDropsTheirStylesKeepsColoursAndReplacesTheSameRectangle) {
  PixelGrid grid = gridFrom({"##..", "##..", "....", "...."});
  grid.setStyle(3, 0, 0);
  grid.setColor(4, 0, 0);
  grid.setStyle(9, 1, 1);
  grid.setInk(true, 3, 3);
  grid.setStyle(2, 3, 3);
  // The region covers columns 0 to 2 of rows 0 and 1, so the styles at (0, 0) and (1, 1) go and
  // the one at (3, 3) stays. The colour at (0, 0) survives.
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 3, 2, 7}));
  EXPECT_TRUE(grid.isInk(2, 0));
  EXPECT_TRUE(grid.isInk(2, 1));
  EXPECT_EQ(grid.styles, (CellMap{{key(3, 3), 2}}));
  EXPECT_EQ(grid.colors, (CellMap{{key(0, 0), 4}}));

  ASSERT_TRUE(grid.addRegion(ShapeRegion{1, 1, 3, 3, 1}));  // overlapping, different rectangle: both stay
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 3, 2, 8}));  // same rectangle: replaces, goes on top
  EXPECT_EQ(grid.regions, (std::vector<ShapeRegion>{{1, 1, 3, 3, 1}, {0, 0, 3, 2, 8}}));
  // The last style, at (3, 3), went when the 3 × 3 region from (1, 1) covered that cell.
  EXPECT_TRUE(grid.styles.empty());
}

TEST(ShapeRegion, AddPrunesCutsThatNoLongerJoinInk) {
  PixelGrid grid = gridFrom({"##..", "....", "...."});
  grid.cuts[key(1, 0)] = 1;  // between two ink cells: stays
  grid.cuts[key(2, 0)] = 1;  // next to an empty cell: pruned
  grid.cuts[key(3, 2)] = 3;  // becomes effective once the region inks its neighbours
  // Pruning has to follow the inking. The cut at (3, 2) joins nothing before this call, and
  // pruning first would lose it.
  ASSERT_TRUE(grid.addRegion(ShapeRegion{2, 1, 2, 2, 0}));
  EXPECT_EQ(grid.cuts, (CellMap{{key(1, 0), 1}, {key(3, 2), 3}}));
}

TEST(ShapeRegion, RemovingTheLowerOfTwoRegionsClearsOnlyItsUncoveredCells) {
  PixelGrid grid(5, 5);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 3, 3, 7}));
  ASSERT_TRUE(grid.addRegion(ShapeRegion{2, 2, 2, 2, 1}));
  grid.setColor(3, 2, 2);  // covered by the upper region
  grid.setColor(5, 0, 0);  // covered by the lower only
  // Written straight into the map after both adds, because adding a region drops the styles of the
  // cells it covers.
  grid.styles[key(2, 2)] = 4;
  grid.cuts[key(1, 0)] = 1;
  // The regions share only cell (2, 2). It keeps its ink, colour and style because the upper
  // region still covers it, while the other eight cells of the lower one are emptied. The cut at
  // (1, 0) stays although its cells are now empty: removal does not prune cuts.
  grid.removeRegion(0);
  EXPECT_EQ(grid.regions, (std::vector<ShapeRegion>{{2, 2, 2, 2, 1}}));
  EXPECT_EQ(gridFrom({".....", ".....", "..##.", "..##.", "....."}).rows, grid.rows);
  EXPECT_EQ(grid.colors, (CellMap{{key(2, 2), 3}}));
  EXPECT_EQ(grid.styles, (CellMap{{key(2, 2), 4}}));
  EXPECT_EQ(grid.cuts, (CellMap{{key(1, 0), 1}}));

  const PixelGrid before = grid;
  // One region is left, at index 0, so both 1 and -1 are out of range and change nothing.
  grid.removeRegion(1);
  grid.removeRegion(-1);
  EXPECT_EQ(grid, before);
}

TEST(ShapeRegion, ReplaceKeepsTheStackingPlaceAndRefusesTakenRectangles) {
  PixelGrid grid(6, 6);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 2, 2, 1}));
  ASSERT_TRUE(grid.addRegion(ShapeRegion{2, 2, 2, 2, 2}));
  ASSERT_TRUE(grid.addRegion(ShapeRegion{4, 4, 2, 2, 3}));
  const PixelGrid before = grid;
  // The four refusals are, in order: a rectangle that region 0 already has, an index past the end,
  // a negative index, and a rectangle reaching past column 5.
  EXPECT_FALSE(grid.replaceRegion(1, ShapeRegion{0, 0, 2, 2, 9}));
  EXPECT_FALSE(grid.replaceRegion(3, ShapeRegion{3, 0, 1, 1, 9}));
  EXPECT_FALSE(grid.replaceRegion(-1, ShapeRegion{3, 0, 1, 1, 9}));
  EXPECT_FALSE(grid.replaceRegion(1, ShapeRegion{5, 0, 2, 1, 9}));
  EXPECT_EQ(grid, before);

  // A region's own rectangle does not count as taken, so its style can be changed in place.
  EXPECT_TRUE(grid.replaceRegion(1, ShapeRegion{2, 2, 2, 2, 9}));
  EXPECT_EQ(grid.regions[1], (ShapeRegion{2, 2, 2, 2, 9}));
  EXPECT_EQ(grid.rows, before.rows);

  // Moving: the old cells are cleared, the new ones inked and stripped of styles.
  grid.setInk(true, 3, 0);
  grid.setStyle(5, 3, 0);
  EXPECT_TRUE(grid.replaceRegion(1, ShapeRegion{2, 0, 2, 1, 9}));
  EXPECT_EQ(grid.regions, (std::vector<ShapeRegion>{{0, 0, 2, 2, 1}, {2, 0, 2, 1, 9}, {4, 4, 2, 2, 3}}));
  EXPECT_EQ(gridFrom({"####..", "##....", "......", "......", "....##", "....##"}).rows, grid.rows);
  EXPECT_TRUE(grid.styles.empty());
}

TEST(ShapeRegion, FindingCoverageAndRemovingOverlaps) {
  PixelGrid grid(4, 4);
  // Set directly, without addRegion, so no cell has ink: the lookups depend on the rectangles
  // alone.
  grid.regions = {ShapeRegion{0, 0, 2, 2, 0}, ShapeRegion{3, 3, 1, 1, 0}, ShapeRegion{1, 1, 2, 2, 0}};
  // Regions 0 and 2 both cover (1, 1); the higher index is the one on top.
  EXPECT_EQ(grid.topRegionIndex(1, 1), 2u);
  EXPECT_EQ(grid.firstRegionIndex(1, 1), 0u);
  EXPECT_EQ(grid.topRegionIndex(3, 0), std::nullopt);
  EXPECT_EQ(PixelGrid(2, 2).firstRegionIndex(0, 0), std::nullopt);

  PixelGrid two(4, 4);
  two.regions = {ShapeRegion{0, 0, 2, 2, 0}, ShapeRegion{1, 1, 2, 2, 0}, ShapeRegion{-3, -3, 2, 2, 0}};
  // One entry per cell, row by row, so cell (x, y) is at y * 4 + x. The third region lies wholly
  // outside the grid and marks nothing.
  const std::vector<bool> expected = {true,  true, false, false, true,  true,  true,  false,
                                      false, true, true,  false, false, false, false, false};
  EXPECT_EQ(two.regionCoverage(), expected);

  // Both regions covering (1, 1) go at once, not just the top one.
  ShapeRegion::removeOverlapping(grid.regions, 1, 1);
  EXPECT_EQ(grid.regions, (std::vector<ShapeRegion>{{3, 3, 1, 1, 0}}));
}

TEST(ShapeRegion, SideIsFullOnlyWhenTheWholeSideIsCut) {
  // A 1 × 3 region in column 2, its left neighbours in column 1 all ink.
  PixelGrid grid = gridFrom({".##.", ".##.", ".##.", "...."});
  ASSERT_TRUE(grid.addRegion(ShapeRegion{2, 0, 1, 3, 7}));
  const ShapeRegion region = grid.regions[0];
  EXPECT_FALSE(region.fillsCellSide(CellSide::left, 2, 1, grid));
  // The left edge of a cell carries the cut, so cutting this side means marking column 2 in all
  // three rows.
  grid.cuts[key(2, 0)] = 1;
  grid.cuts[key(2, 1)] = 1;
  EXPECT_FALSE(region.fillsCellSide(CellSide::left, 2, 1, grid)) << "one edge still joins ink uncut";
  grid.cuts[key(2, 2)] = 1;
  EXPECT_TRUE(region.fillsCellSide(CellSide::left, 2, 1, grid));
  // Asked through the grid, the question takes only a cell and finds the region covering it.
  EXPECT_TRUE(grid.regionSideIsFull(2, 1, CellSide::left));
  EXPECT_FALSE(region.fillsCellSide(CellSide::top, 2, 1, grid)) << "not on the top row of the region";

  // No cut at all and nothing beside: not full, there is no cut to see.
  PixelGrid lonely = gridFrom({"..#.", "..#.", "..#."});
  ASSERT_TRUE(lonely.addRegion(ShapeRegion{2, 0, 1, 3, 0}));
  EXPECT_FALSE(lonely.regions[0].fillsCellSide(CellSide::left, 2, 0, lonely));
  EXPECT_TRUE(lonely.regionSideIsFull(0, 0, CellSide::left)) << "no region covers the cell";

  // A region reaching the right border tests cells outside the grid: neither cut nor joined.
  PixelGrid border = gridFrom({"..##", "..##"});
  ASSERT_TRUE(border.addRegion(ShapeRegion{2, 0, 2, 2, 0}));
  EXPECT_FALSE(border.regions[0].fillsCellSide(CellSide::right, 3, 0, border));

  // The middle column of a 3-wide region is on no side.
  PixelGrid wide = gridFrom({"###", "###"});
  ASSERT_TRUE(wide.addRegion(ShapeRegion{0, 0, 3, 2, 0}));
  EXPECT_FALSE(wide.regionSideIsFull(1, 0, CellSide::left));
}

// The answer is true when at least one listed edge has an effective cut and no listed edge joins
// two ink cells uncut. Edges that join nothing are passed over, but a list holding only such
// edges, or no edges, gives false.
TEST(ShapeRegion, EdgesAllCut) {
  PixelGrid grid = gridFrom({"###", "###"});
  grid.cuts[key(1, 0)] = 1;
  EXPECT_FALSE(grid.edgesAllCut({}, PixelCuts::left));
  EXPECT_TRUE(grid.edgesAllCut({{1, 0}}, PixelCuts::left));
  // Cell (1, 1) still joins (0, 1) without a cut, and one such edge is enough to fail.
  EXPECT_FALSE(grid.edgesAllCut({{1, 0}, {1, 1}}, PixelCuts::left));
  EXPECT_TRUE(grid.edgesAllCut({{1, 0}, {0, 1}, {5, 5}}, PixelCuts::left)) << "column 0 and outside cells join nothing";
  grid.cuts[key(2, 1)] = 2;
  EXPECT_TRUE(grid.edgesAllCut({{2, 1}}, PixelCuts::top));
  grid.setInk(false, 2, 0);
  EXPECT_FALSE(grid.edgesAllCut({{2, 1}}, PixelCuts::top)) << "a stored cut next to an empty cell is not effective";
}
