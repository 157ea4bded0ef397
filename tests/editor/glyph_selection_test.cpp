/*
 * Exercises picking, finding, deleting and dragging the shapes and paths of a glyph's grid. The
 * picking test turns points into a selection through a GlyphHitTest model. The drag tests build a
 * SelectionGrab from a selection and the cell where the press began, then call drag with the
 * pointer's cell and the base grid. A successful drag carries both a new grid and the selection at
 * its new place; a path without its recorded origin gives none.
 */
#include "editor/glyph_selection.h"

#include <gtest/gtest.h>

namespace kadrill {
namespace {

ShapeRegion region(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint8_t style = 1) {
  return ShapeRegion{x, y, w, h, PixelStyle(style)};
}

// Without an anchor the drag is a move measured from the start cell; with one it is a resize
// between the anchor and the pointer. originPath stays unset, so a test that drags a path must
// fill it in.
SelectionGrab grabOf(const GlyphSelection& selection, GlyphHitTest::Cell start, std::optional<GridCell> anchor = std::nullopt,
                     std::int64_t color = 0) {
  SelectionGrab grab;
  grab.anchor = anchor;
  grab.startCell = start;
  grab.origin = selection;
  grab.color = color;
  return grab;
}

TEST(GlyphSelection, WhatThePointerPicks) {
  PixelFontDocument font("Pick", 10, 9, 2);
  const GlyphHitTest model = GlyphHitTest::make(font, 0.1);
  PixelGrid grid(10, 9);
  ASSERT_TRUE(grid.addRegion(region(1, 1, 4, 3)));
  grid.addPath({{0, 2}, {8, 2}}, false, false);  // crosses the region
  grid.setInk(true, 7, 6);
  grid.setStyle(9, 7, 6);
  // Ten points per cell put the path's line at y = 20, inside the region's rows 1 to 3: both lie
  // under the point, and the path wins.
  EXPECT_EQ(model.selectionAt(grid, 25, 20), GlyphSelection::path(0));
  EXPECT_EQ(model.selectionAt(grid, 25, 35), GlyphSelection::shape(region(1, 1, 4, 3)));
  // A lone inked cell outside the region is picked as a 1 × 1 shape with that cell's own style, 9.
  EXPECT_EQ(model.selectionAt(grid, 75, 65), GlyphSelection::shape(region(7, 6, 1, 1, 9)));
  EXPECT_EQ(model.selectionAt(grid, 85, 75), std::nullopt);
  EXPECT_EQ(model.selectionAt(grid, 150, 20), std::nullopt);  // off the grid, even on the path's line
}

TEST(GlyphSelection, ExistsAndDelete) {
  PixelGrid grid(10, 9);
  ASSERT_TRUE(grid.addRegion(region(1, 1, 2, 2, 1)));
  grid.setInk(true, 6, 6);
  EXPECT_TRUE(GlyphSelection::shape(region(1, 1, 2, 2, 7)).exists(grid));  // the style is not compared
  EXPECT_TRUE(GlyphSelection::shape(region(6, 6, 1, 1)).exists(grid));
  EXPECT_FALSE(GlyphSelection::shape(region(5, 5, 1, 1)).exists(grid));
  EXPECT_FALSE(GlyphSelection::shape(region(12, 0, 1, 1)).exists(grid));
  EXPECT_FALSE(GlyphSelection::path(0).exists(grid));

  PixelGrid deleted = grid;
  GlyphSelection::shape(region(1, 1, 2, 2)).deleteFrom(deleted);
  EXPECT_TRUE(deleted.regions.empty());
  EXPECT_FALSE(deleted.isInk(1, 1));
  EXPECT_TRUE(deleted.isInk(6, 6));
  // A shape matching no region clears the single cell at its place.
  GlyphSelection::shape(region(6, 6, 3, 3)).deleteFrom(deleted);
  EXPECT_FALSE(deleted.isInk(6, 6));
}

TEST(SelectionGrab, MovesAndResizesRegions) {
  PixelGrid base(10, 9);
  ASSERT_TRUE(base.addRegion(region(6, 3, 3, 2)));
  const auto selection = GlyphSelection::shape(region(6, 3, 3, 2));
  // Moving by +5 and −9 columns from a press on column 2.
  auto moved = grabOf(selection, {2, 3}).drag(7, 3, base);
  ASSERT_TRUE(moved);
  // 6 + 5 = 11 would leave the grid, so x stops at 10 − 3 = 7, the last place where three columns
  // fit.
  EXPECT_EQ(moved->selection, GlyphSelection::shape(region(7, 3, 3, 2)));
  EXPECT_EQ(moved->grid.regions, std::vector<ShapeRegion>{region(7, 3, 3, 2)});
  EXPECT_FALSE(moved->grid.isInk(6, 3));
  moved = grabOf(selection, {2, 3}).drag(-7, 3, base);
  // 6 − 9 = −3 stops at column 0. The drag starts again from the base grid, so the earlier move
  // does not add to it.
  EXPECT_EQ(moved->selection, GlyphSelection::shape(region(0, 3, 3, 2)));

  // Resizing from the anchor (2, 2) to the pointer (0, 5).
  PixelGrid square(10, 9);
  ASSERT_TRUE(square.addRegion(region(2, 2, 3, 3)));
  const auto resized = grabOf(GlyphSelection::shape(region(2, 2, 3, 3)), {4, 4}, GridCell{2, 2}).drag(0, 5, square);
  // Both corner cells count: columns 0 to 2 give width 3, rows 2 to 5 give height 4, and the
  // anchor ends up as the top right cell.
  EXPECT_EQ(resized->selection, GlyphSelection::shape(region(0, 2, 3, 4)));
  EXPECT_EQ(resized->grid.regions, std::vector<ShapeRegion>{region(0, 2, 3, 4)});

  // Down to 1 × 1 the region goes and one plain styled cell stays.
  const auto shrunk = grabOf(GlyphSelection::shape(region(2, 2, 3, 3)), {4, 4}, GridCell{2, 2}, 3).drag(2, 2, square);
  EXPECT_TRUE(shrunk->grid.regions.empty());
  EXPECT_TRUE(shrunk->grid.isInk(2, 2));
  EXPECT_FALSE(shrunk->grid.isInk(3, 3));
  EXPECT_EQ(shrunk->grid.style(2, 2), PixelStyle(1));
  EXPECT_EQ(shrunk->grid.colors.at(PixelGrid::cellKey(2, 2)), 3);
}

TEST(SelectionGrab, SingleCellsAndRefusedMoves) {
  PixelGrid base(10, 9);
  base.setInk(true, 1, 1);
  base.setStyle(4, 1, 1);
  base.setColor(2, 1, 1);
  const auto cell = GlyphSelection::shape(region(1, 1, 1, 1, 4));
  const auto moved = grabOf(cell, {1, 1}, std::nullopt, 2).drag(5, 4, base);
  EXPECT_FALSE(moved->grid.isInk(1, 1));
  EXPECT_TRUE(moved->grid.isInk(5, 4));
  EXPECT_EQ(moved->grid.style(5, 4), PixelStyle(4));
  EXPECT_EQ(moved->grid.colors.at(PixelGrid::cellKey(5, 4)), 2);

  // Resizing a single cell into 2 × 1 makes a region.
  const auto widened = grabOf(cell, {1, 1}, GridCell{1, 1}).drag(2, 1, base);
  EXPECT_EQ(widened->grid.regions, std::vector<ShapeRegion>{region(1, 1, 2, 1, 4)});

  // Onto the exact rectangle of another region: it stays, but the cells there take the slot.
  PixelGrid two(10, 9);
  ASSERT_TRUE(two.addRegion(region(0, 0, 2, 2)));
  ASSERT_TRUE(two.addRegion(region(4, 0, 2, 2)));
  const auto blocked = grabOf(GlyphSelection::shape(region(0, 0, 2, 2)), {0, 0}, std::nullopt, 5).drag(4, 0, two);
  EXPECT_EQ(blocked->grid.regions, two.regions);
  EXPECT_EQ(blocked->grid.colors.at(PixelGrid::cellKey(5, 1)), 5);
}

TEST(SelectionGrab, PathsMoveInsideTheGrid) {
  PixelGrid base(8, 9);
  base.addPath({{1, 2}, {5, 4}}, false, false);
  SelectionGrab grab = grabOf(GlyphSelection::path(0), {0, 0});
  EXPECT_EQ(grab.drag(10, 0, base), std::nullopt);  // no path recorded
  grab.originPath = base.paths[0];
  const auto moved = grab.drag(10, 0, base);
  ASSERT_TRUE(moved);
  // Points lie on intersections, which run from 0 to 8 on eight columns. The rightmost one, at 5,
  // can go only 3 further, so both points shift by 3 instead of 10 and the path keeps its form.
  EXPECT_EQ(moved->grid.paths[0].points, (std::vector<GlyphPath::Point>{{4, 2}, {8, 4}}));
  EXPECT_EQ(moved->selection, GlyphSelection::path(0));
}

}  // namespace
}  // namespace kadrill
