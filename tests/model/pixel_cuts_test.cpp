/*
 * Checks cuts on the edges between pixel cells: where one may be made, which stored bits take
 * effect, how a cut spreads along its edge and how bits follow a moved drawing. The bits sit in
 * grid.cuts under the key of a cell, 1 for its left edge and 2 for its top edge. The tests draw
 * ink with gridFrom, mostly write bits straight into the map, then call a query or an edit.
 * Queries judge the stored bits against the current ink and leave them alone, while pruneCuts and
 * remapCuts rewrite the map.
 */
#include "model/pixel_cuts.h"

#include <gtest/gtest.h>

#include "../support/test_grids.h"
#include "model/pixel_grid.h"

using namespace kadrill;
using kadrill::testing::gridFrom;
using kadrill::testing::key;

TEST(EdgeCuts, CanCutNeedsTwoInkCellsInsideTheGrid) {
  const PixelGrid grid = gridFrom({"##.", "##.", "..#"});
  struct Case {
    PixelCuts edge;
    std::int64_t x, y;
    bool can;
  };
  const PixelCuts both{PixelCuts::left, PixelCuts::top};
  // A left cut at (1, 0) needs ink there and at (0, 0). With both edges given the left one
  // decides, so (0, 1) fails for want of a column to its left although its top edge could be cut.
  // INT64_MIN must be refused without overflowing on x - 1.
  const Case cases[] = {
      {PixelCuts::left, 1, 0, true},
      {PixelCuts::top, 0, 1, true},
      {PixelCuts::left, 0, 0, false},
      {PixelCuts::top, 0, 0, false},
      {PixelCuts::left, 2, 0, false},
      {PixelCuts::top, 2, 2, false},
      {PixelCuts(), 1, 1, false},
      {both, 1, 1, true},
      {both, 0, 1, false} /* judged as a left cut */,
      {PixelCuts(4), 1, 1, false},
      {PixelCuts::left, 65, 1, false},
      {PixelCuts::left, -1, 0, false},
      {PixelCuts::top, 1, 3, false},
      {PixelCuts::left, INT64_MIN, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.canCut(c.edge, c.x, c.y), c.can) << int(c.edge.rawValue) << " at " << c.x << "," << c.y;
}

TEST(EdgeCuts, StoredBitsSleepWhileACellIsEmpty) {
  PixelGrid grid = gridFrom({"##", "##"});
  // Bit 4 belongs to neither edge, so the ink test does not touch it. Of 7, the left bit and the 4
  // come back here.
  grid.cuts[key(1, 0)] = 1 | 2 | 4;
  EXPECT_EQ(grid.effectiveCuts(1, 0), PixelCuts(std::uint8_t{1 | 4})) << "no cell above row 0; other bits come back as stored";
  // Taking away the left neighbour silences the left bit, but the stored byte stays 7, so
  // redrawing the cell brings the cut back.
  grid.setInk(false, 0, 0);
  EXPECT_EQ(grid.effectiveCuts(1, 0), PixelCuts(std::uint8_t{4}));
  EXPECT_EQ(grid.cuts.at(key(1, 0)), 1 | 2 | 4);
  grid.setInk(true, 0, 0);
  EXPECT_EQ(grid.effectiveCuts(1, 0), PixelCuts(std::uint8_t{1 | 4}));
  EXPECT_EQ(grid.effectiveCuts(5, 5), PixelCuts());
  // With 64 keys to a row, (65, -1) works out as -64 + 65 = 1, the key of (1, 0), so the position
  // has to be checked before the lookup.
  EXPECT_EQ(grid.effectiveCuts(1 + 64, -1), PixelCuts()) << "a position outside never aliases a stored key";
}

TEST(EdgeCuts, RegionsAllowCut) {
  // Two regions touching along the edge between columns 1 and 2; a free cell in column 4.
  PixelGrid grid = gridFrom({"#####", "#####", "....."});
  // The regions are two cells square: the first takes columns 0 and 1, the second columns 2 and 3.
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 2, 2, 7}));
  ASSERT_TRUE(grid.addRegion(ShapeRegion{2, 0, 2, 2, 8}));
  EXPECT_TRUE(grid.regionsAllowCut(PixelCuts::left, 1, 0)) << "inside one region";
  EXPECT_TRUE(grid.regionsAllowCut(PixelCuts::top, 0, 1)) << "inside one region";
  EXPECT_TRUE(grid.regionsAllowCut(PixelCuts::left, 4, 0)) << "the free cell can step back";
  EXPECT_FALSE(grid.regionsAllowCut(PixelCuts::left, 2, 0)) << "between two regions";

  // Extending the cut over its run cuts the whole side and lets the edge open.
  const std::vector<GridCell> run = grid.cutRun(PixelCuts::left, 2, 0);
  // The run leaves out its starting cell, which is why (2, 0) gets its bit separately below. It
  // ends at row 1 because row 2 has no ink.
  EXPECT_EQ(run, (std::vector<GridCell>{{2, 1}}));
  grid.cuts[key(2, 0)] = 1;
  EXPECT_FALSE(grid.regionsAllowCut(PixelCuts::left, 2, 0)) << "half a side cut is not enough";
  for (const GridCell& cell : run) grid.cuts[key(cell.x, cell.y)] = 1;
  EXPECT_TRUE(grid.regionsAllowCut(PixelCuts::left, 2, 0));

  // With no regions there is nothing a cut could split, so the edge is allowed without further
  // cuts.
  PixelGrid plain = gridFrom({"##", "##"});
  EXPECT_TRUE(plain.regionsAllowCut(PixelCuts::left, 1, 0));
}

TEST(EdgeCuts, CutRunFollowsTheEdgeBetweenInkCells) {
  const PixelGrid stroke = gridFrom({".##.", ".##.", ".##.", ".##.", ".##."});
  // Cells come nearest first, upwards and then downwards from the start. A top cut runs sideways
  // instead, and at (1, 2) it finds one neighbour before the ink ends.
  EXPECT_EQ(stroke.cutRun(PixelCuts::left, 2, 2), (std::vector<GridCell>{{2, 1}, {2, 0}, {2, 3}, {2, 4}}));
  EXPECT_EQ(stroke.cutRun(PixelCuts::top, 1, 2), (std::vector<GridCell>{{2, 2}}));
  EXPECT_TRUE(stroke.cutRun(PixelCuts::left, 1, 2).empty()) << "no ink on the left: the start itself is never listed";
  const PixelGrid isolated = gridFrom({"....", ".##.", "...."});
  // The edge itself can be cut here, but nothing continues it. An empty run therefore does not
  // mean that the cut is refused.
  EXPECT_TRUE(isolated.cutRun(PixelCuts::left, 2, 1).empty());
  EXPECT_TRUE(stroke.cutRun(PixelCuts(), 2, 2).empty());
  EXPECT_TRUE(stroke.cutRun(PixelCuts::left, INT64_MAX, INT64_MIN).empty());
  // The run stops at the first gap, not at the last joined cell.
  const PixelGrid broken = gridFrom({"##", "##", "#.", "##"});
  EXPECT_EQ(broken.cutRun(PixelCuts::left, 1, 0), (std::vector<GridCell>{{1, 1}}));
}

TEST(EdgeCuts, CutEdgesListsEffectiveCutsInsideRegionsByKey) {
  PixelGrid grid = gridFrom({"####", "####", "####"});
  // The cut at (3, 2) lies in column 3, outside the region added below, and so stays out of the
  // lists.
  grid.cuts = {{key(1, 1), 3}, {key(2, 0), 1}, {key(3, 2), 2}};
  EXPECT_TRUE(grid.cutEdges(CellRect{0, 0, 4, 3}).empty()) << "no regions";
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 3, 3, 0}));
  // Key order puts (2, 0), key 2, before (1, 1), key 65. Within one cell the left edge precedes
  // the top edge.
  EXPECT_EQ(grid.cutEdges(CellRect{0, 0, 3, 3}),
            (std::vector<CutEdge>{{2, 0, PixelCuts::left}, {1, 1, PixelCuts::left}, {1, 1, PixelCuts::top}}));
  EXPECT_EQ(grid.cutEdges(CellRect{2, 0, 1, 1}), (std::vector<CutEdge>{{2, 0, PixelCuts::left}}));
  EXPECT_EQ(grid.cutEdges(CellRect{1, 0, 1, 1}), (std::vector<CutEdge>{{2, 0, PixelCuts::left}, {1, 1, PixelCuts::top}}))
      << "either cell of the edge may touch the rectangle";
  // The row bits are changed directly because setInk(false) would also remove the region covering
  // the cell, and without regions the list is empty.
  grid.rows[0] &= ~std::uint64_t{2};  // (1, 0) empty: the top cut of (1, 1) and left cut of (2, 0) sleep
  EXPECT_EQ(grid.cutEdges(CellRect{0, 0, 3, 3}), (std::vector<CutEdge>{{1, 1, PixelCuts::left}}));
}

TEST(EdgeCuts, PruneKeepsOnlyBitsBetweenInkCells) {
  PixelGrid grid = gridFrom({"##.", "#..", "..."});
  // The byte at (0, 1) shrinks from 3 to 2, as it has ink above but no column to its left. Bit 8
  // names neither edge and survives on an empty cell, while keys outside the grid go entirely. An
  // entry left with no bits is erased.
  grid.cuts = {{key(1, 0), 1}, {key(0, 1), 2 | 1}, {key(1, 1), 3}, {key(2, 0), 1 | 8}, {-5, 3}, {key(0, 3), 2}, {key(5, 0), 1}};
  grid.pruneCuts();
  EXPECT_EQ(grid.cuts, (CellMap{{key(1, 0), 1}, {key(0, 1), 2}, {key(2, 0), 8}}));
  PixelGrid blank(3, 3);
  blank.pruneCuts();
  EXPECT_TRUE(blank.cuts.empty());
}

TEST(EdgeCuts, RemapCarriesBitsThroughAMirrorAndDropsThoseMovedOff) {
  constexpr std::int64_t w = 5;
  PixelGrid grid = gridFrom({"#####", "#####"});
  grid.cuts = {{key(1, 0), 1}, {key(3, 1), 2 | 4}};
  // Mirror left to right: the ink is symmetric, so only the cuts move.
  grid.remapCuts(
      [](std::int64_t x, std::int64_t y) {
        return std::optional<GridCell>(GridCell{w - x, y});
      },
      [](std::int64_t x, std::int64_t y) {
        return std::optional<GridCell>(GridCell{w - 1 - x, y});
      });
  EXPECT_EQ(grid.cuts, (CellMap{{key(4, 0), 1}, {key(1, 1), 2}}));

  // A shift right by 2 moves (4, 0) off the grid; (1, 1) lands on (3, 1).
  grid.remapCuts(
      [](std::int64_t x, std::int64_t y) {
        return std::optional<GridCell>(GridCell{x + 2, y});
      },
      [](std::int64_t x, std::int64_t y) {
        return std::optional<GridCell>(GridCell{x + 2, y});
      });
  EXPECT_EQ(grid.cuts, (CellMap{{key(3, 1), 2}}));

  // Bits landing on one cell combine; an absent mapping drops the bit.
  grid.cuts = {{key(1, 1), 1}, {key(2, 1), 2}};
  // The left bit of (1, 1) and the top bit already at (2, 1) meet there and are joined as 1 | 2 =
  // 3.
  grid.remapCuts(
      [](std::int64_t, std::int64_t y) {
        return std::optional<GridCell>(GridCell{2, y});
      },
      [](std::int64_t x, std::int64_t y) {
        return std::optional<GridCell>(GridCell{x, y});
      });
  EXPECT_EQ(grid.cuts, (CellMap{{key(2, 1), 3}}));
  // The left bit has no target and is dropped, while the top bit of the same byte maps to its own
  // cell and stays.
  grid.remapCuts([](std::int64_t, std::int64_t) { return std::optional<GridCell>(); },
                 [](std::int64_t x, std::int64_t y) {
                   return std::optional<GridCell>(GridCell{x, y});
                 });
  EXPECT_EQ(grid.cuts, (CellMap{{key(2, 1), 2}}));
}
