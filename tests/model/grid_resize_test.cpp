#include "model/grid_resize.h"

#include <gtest/gtest.h>

namespace kadrill {
namespace {

TEST(GridResizeTest, MovesEverythingDownToKeepTheBaseline) {
  // 8 × 11 with 2 descender rows → 8 × 13 with 3: the baseline row 8 becomes row 9.
  PixelGrid grid(8, 11);
  for (int x = 1; x <= 3; ++x) grid.setInk(true, x, 8);
  grid.setStyle(7, 1, 8);
  grid.setColor(2, 2, 8);
  grid.cuts[PixelGrid::cellKey(2, 8)] = PixelCuts::left.rawValue;
  ASSERT_TRUE(grid.addRegion(ShapeRegion{4, 4, 2, 2, PixelStyle(1)}));
  grid.addPath({{0, 0}, {8, 11}}, false, false);

  const PixelGrid resized = resizedOnBaseline(grid, 8, 13, 2, 3);
  EXPECT_EQ(resized.width, 8);
  EXPECT_EQ(resized.height, 13);
  for (int x = 1; x <= 3; ++x) EXPECT_TRUE(resized.isInk(x, 9));
  EXPECT_FALSE(resized.isInk(1, 8));
  EXPECT_EQ(resized.styles, (CellMap{{PixelGrid::cellKey(1, 9), 7}}));
  EXPECT_EQ(resized.colors, (CellMap{{PixelGrid::cellKey(2, 9), 2}}));
  EXPECT_EQ(resized.cuts, (CellMap{{PixelGrid::cellKey(2, 9), PixelCuts::left.rawValue}}));
  EXPECT_EQ(resized.regions, (std::vector<ShapeRegion>{ShapeRegion{4, 5, 2, 2, PixelStyle(1)}}));
  EXPECT_TRUE(resized.isInk(4, 5) && resized.isInk(5, 6));
  ASSERT_EQ(resized.paths.size(), 1u);
  EXPECT_EQ(resized.paths[0].points, (std::vector<GlyphPath::Point>{{0, 1}, {8, 12}}));
}

TEST(GridResizeTest, DropsWhatLeavesTheGrid) {
  // 8 × 11 → 6 × 11 with equal descenders: columns 6 and 7 go, with every region and path
  // that reached into them.
  PixelGrid grid(8, 11);
  grid.setInk(true, 5, 3);
  grid.setInk(true, 6, 3);
  grid.setInk(true, 7, 3);
  grid.cuts[PixelGrid::cellKey(6, 3)] = PixelCuts::left.rawValue;  // its right cell is gone
  ASSERT_TRUE(grid.addRegion(ShapeRegion{5, 5, 2, 1, PixelStyle(2)}));
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 5, 2, 1, PixelStyle(2)}));
  grid.addPath({{0, 0}, {7, 0}}, false, false);
  grid.addPath({{0, 0}, {6, 0}}, false, false);

  const PixelGrid resized = resizedOnBaseline(grid, 6, 11, 2, 2);
  EXPECT_EQ(resized.width, 6);
  EXPECT_EQ(resized.rows[3], std::uint64_t{1} << 5);
  EXPECT_TRUE(resized.isInk(5, 5));  // the cut-off region's cell stays plain ink
  EXPECT_EQ(resized.regions, (std::vector<ShapeRegion>{ShapeRegion{0, 5, 2, 1, PixelStyle(2)}}));
  EXPECT_TRUE(resized.cuts.empty());
  ASSERT_EQ(resized.paths.size(), 1u);
  EXPECT_EQ(resized.paths[0].points, (std::vector<GlyphPath::Point>{{0, 0}, {6, 0}}));

  // Moving up: the top rows and everything on them leave, a path is dropped rather than clamped.
  PixelGrid tall(4, 10);
  tall.setInk(true, 0, 0);
  tall.setInk(true, 1, 9);
  tall.addPath({{0, 0}, {0, 9}}, false, false);
  const PixelGrid shorter = resizedOnBaseline(tall, 4, 6, 0, 0);
  EXPECT_EQ(shorter.rows, (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 2}));
  EXPECT_TRUE(shorter.paths.empty());
}

TEST(GridResizeTest, CarriesOnlyValidStylesAndLiveEdges) {
  PixelGrid grid(4, 4);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) grid.setInk(true, x, y);
  grid.styles[PixelGrid::cellKey(0, 0)] = 0x2F;  // no valid code
  grid.styles[PixelGrid::cellKey(1, 0)] = 0x21;
  grid.styles[PixelGrid::cellKey(3, 3)] = 3;  // on an empty cell
  grid.colors[PixelGrid::cellKey(2, 0)] = 0;
  grid.colors[PixelGrid::cellKey(2, 1)] = 4;
  grid.cuts[PixelGrid::cellKey(0, 1)] = PixelCuts::left.rawValue | PixelCuts::top.rawValue;  // left edge on the border
  grid.cuts[PixelGrid::cellKey(1, 1)] = PixelCuts::left.rawValue | PixelCuts::top.rawValue;
  grid.cuts[PixelGrid::cellKey(2, 3)] = PixelCuts::top.rawValue;  // below it there is no ink

  const PixelGrid same = resizedOnBaseline(grid, 4, 4, 1, 1);
  EXPECT_EQ(same.styles, (CellMap{{PixelGrid::cellKey(1, 0), 0x21}}));
  EXPECT_EQ(same.colors, (CellMap{{PixelGrid::cellKey(2, 1), 4}}));
  EXPECT_EQ(same.cuts, (CellMap{{PixelGrid::cellKey(0, 1), PixelCuts::top.rawValue},
                                {PixelGrid::cellKey(1, 1), PixelCuts::left.rawValue | PixelCuts::top.rawValue}}));

  // One row up: row 0 leaves, so the top edges of the new row 0 have nothing above them.
  const PixelGrid up = resizedOnBaseline(grid, 4, 4, 1, 2);
  EXPECT_EQ(up.cuts, (CellMap{{PixelGrid::cellKey(1, 0), PixelCuts::left.rawValue}}));
}

}  // namespace
}  // namespace kadrill
