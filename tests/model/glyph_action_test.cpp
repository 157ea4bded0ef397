#include "model/glyph_action.h"

#include <gtest/gtest.h>

#include "grid_ops_helpers.h"
#include "model_test_support.h"
#include "platform/date.h"

namespace kadrill {
namespace {

using testing::describeGrid;
using testing::pictureGrid;

using test_support::L;
using test_support::T;

TEST(GlyphActionTest, NamesTitlesAndOrder) {
  const char* names[] = {"embolden",       "thin",         "outline", "dilate",    "erode",     "slantRight", "slantLeft",
                         "flipHorizontal", "flipVertical", "shiftUp", "shiftDown", "shiftLeft", "shiftRight", "centerHorizontal",
                         "removeIsolated", "invert",       "clear"};
  ASSERT_EQ(allGlyphActions.size(), std::size(names));
  for (std::size_t i = 0; i < allGlyphActions.size(); ++i) {
    EXPECT_EQ(glyphActionName(allGlyphActions[i]), names[i]);
    EXPECT_EQ(glyphActionNamed(names[i]), allGlyphActions[i]);
    EXPECT_FALSE(glyphActionTitle(allGlyphActions[i]).empty());
    EXPECT_FALSE(glyphActionSystemImage(allGlyphActions[i]).empty());
  }
  EXPECT_EQ(glyphActionName(GlyphAction::slantLeft), "slantLeft");
  for (const char* other : {"Embolden", "Bolder", "", " embolden", "embolden ", "EMBOLDEN"})
    EXPECT_EQ(glyphActionNamed(other), std::nullopt) << other;

  EXPECT_EQ(glyphActionTitle(GlyphAction::embolden), "Bolder");
  EXPECT_EQ(glyphActionTitle(GlyphAction::removeIsolated), "Tidy up");
  EXPECT_EQ(glyphActionTitle(GlyphAction::centerHorizontal), "Centre");
  EXPECT_EQ(glyphActionTitle(GlyphAction::flipHorizontal), "Mirror \u2194\uFE0E");
  EXPECT_EQ(glyphActionSystemImage(GlyphAction::dilate), "arrow.up.left.and.arrow.down.right");
  EXPECT_EQ(glyphActionSystemImage(GlyphAction::clear), "trash");
}

// A 6 × 6 glyph with every kind of content, in a font of 6 × 6 with one descender row, so the
// slants pivot about row 4 and shift rows 0 … 1 by one, rows 2 … 4 by none and row 5 back by one.
//
//   ......   region (1, 1) 2 × 2 of style 3; styles 0x21 at (3, 1) and 15 at (4, 4)
//   .###..   colours 3 at (2, 2) (a region cell), 2 at (3, 2), 1 at (4, 3)
//   .###..   cuts: left edge of (2, 3), top edges of (3, 2) and (4, 4)
//   .####.   path (2, 1) → (4, 1) → (4, 4), open
//   ....#.
//   ......
PixelGrid fixture() {
  PixelGrid grid(6, 6);
  for (std::int64_t y = 1; y <= 3; ++y) {
    for (std::int64_t x = 1; x <= 3; ++x) grid.setInk(true, x, y);
  }
  grid.setInk(true, 4, 3);
  grid.setInk(true, 4, 4);
  EXPECT_TRUE(grid.addRegion(ShapeRegion{1, 1, 2, 2, PixelStyle(3)}));
  grid.setStyle(0x21, 3, 1);
  grid.setStyle(15, 4, 4);
  grid.setColor(3, 2, 2);
  grid.setColor(2, 3, 2);
  grid.setColor(1, 4, 3);
  grid.cuts[PixelGrid::cellKey(2, 3)] = L;
  grid.cuts[PixelGrid::cellKey(3, 2)] = T;
  grid.cuts[PixelGrid::cellKey(4, 4)] = T;
  grid.addPath({{2, 1}, {4, 1}, {4, 4}}, false, false);
  EXPECT_EQ(grid.paths.size(), 1u);
  return grid;
}

GlyphPath openPath(std::vector<GlyphPath::Point> points) { return GlyphPath{std::move(points), false, false}; }

TEST(GlyphActionTest, EveryActionOverAFullGlyph) {
  const PixelFontDocument document("Table", 6, 6, 1);
  const GlyphPath path = openPath({{2, 1}, {4, 1}, {4, 4}});
  const ShapeRegion region{1, 1, 2, 2, PixelStyle(3)};
  const PixelGrid original = fixture();
  ASSERT_EQ(original, pictureGrid({"......", ".###..", ".###..", ".####.", "....#.", "......"}, {{3, 1, 0x21}, {4, 4, 15}},
                                  {{2, 2, 3}, {3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path}, {region}))
      << describeGrid(original);

  struct Case {
    GlyphAction action;
    PixelGrid expected;
  };
  const Case cases[] = {
      // Each ink cell also inks its right neighbour; nothing else changes but the regions.
      {GlyphAction::embolden, pictureGrid({"......", ".####.", ".####.", ".#####", "....##", "......"}, {{3, 1, 0x21}, {4, 4, 15}},
                                          {{2, 2, 3}, {3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path})},
      // The last cell of every run goes, except in row 4, which would empty; entries pruned.
      {GlyphAction::thin,
       pictureGrid({"......", ".##...", ".##...", ".###..", "....#.", "......"}, {{4, 4, 15}}, {{2, 2, 3}}, {{2, 3, L}}, {path})},
      // Only (2, 2) has four ink neighbours.
      {GlyphAction::outline, pictureGrid({"......", ".###..", ".#.#..", ".####.", "....#.", "......"}, {{3, 1, 0x21}, {4, 4, 15}},
                                         {{3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path})},
      {GlyphAction::dilate, pictureGrid({".###..", "#####.", "#####.", "######", ".#####", "....#."}, {{3, 1, 0x21}, {4, 4, 15}},
                                        {{2, 2, 3}, {3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path})},
      {GlyphAction::erode, pictureGrid({"......", "......", "..#...", "......", "......", "......"}, {}, {{2, 2, 3}}, {}, {path})},
      // Row 1 moves right with its style; the top cut of (3, 2) now joins (3, 1), which is ink.
      {GlyphAction::slantRight, pictureGrid({"......", "..###.", ".###..", ".####.", "....#.", "......"}, {{4, 1, 0x21}, {4, 4, 15}},
                                            {{2, 2, 3}, {3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path})},
      // Row 1 moves left; (3, 1) is empty now, so the top cut of (3, 2) goes.
      {GlyphAction::slantLeft, pictureGrid({"......", "###...", ".###..", ".####.", "....#.", "......"}, {{2, 1, 0x21}, {4, 4, 15}},
                                           {{2, 2, 3}, {3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {4, 4, T}}, {path})},
      {GlyphAction::flipHorizontal, pictureGrid({"......", "..###.", "..###.", ".####.", ".#....", "......"}, {{2, 1, 0x28}, {1, 4, 15}},
                                                {{3, 2, 3}, {2, 2, 2}, {1, 3, 1}}, {{4, 3, L}, {2, 2, T}, {1, 4, T}},
                                                {openPath({{2, 4}, {2, 1}, {4, 1}})}, {ShapeRegion{3, 1, 2, 2, PixelStyle(6)}})},
      {GlyphAction::flipVertical, pictureGrid({"......", "....#.", ".####.", ".###..", ".###..", "......"}, {{3, 4, 0x22}, {4, 1, 17}},
                                              {{2, 3, 3}, {3, 3, 2}, {4, 2, 1}}, {{2, 2, L}, {3, 4, T}, {4, 2, T}},
                                              {openPath({{4, 2}, {4, 5}, {2, 5}})}, {ShapeRegion{1, 3, 2, 2, PixelStyle(4)}})},
      {GlyphAction::shiftUp, pictureGrid({".###..", ".###..", ".####.", "....#.", "......", "......"}, {{3, 0, 0x21}, {4, 3, 15}},
                                         {{2, 1, 3}, {3, 1, 2}, {4, 2, 1}}, {{2, 2, L}, {3, 1, T}, {4, 3, T}},
                                         {openPath({{2, 0}, {4, 0}, {4, 3}})}, {ShapeRegion{1, 0, 2, 2, PixelStyle(3)}})},
      {GlyphAction::shiftDown, pictureGrid({"......", "......", ".###..", ".###..", ".####.", "....#."}, {{3, 2, 0x21}, {4, 5, 15}},
                                           {{2, 3, 3}, {3, 3, 2}, {4, 4, 1}}, {{2, 4, L}, {3, 3, T}, {4, 5, T}},
                                           {openPath({{2, 2}, {4, 2}, {4, 5}})}, {ShapeRegion{1, 2, 2, 2, PixelStyle(3)}})},
      {GlyphAction::shiftLeft, pictureGrid({"......", "###...", "###...", "####..", "...#..", "......"}, {{2, 1, 0x21}, {3, 4, 15}},
                                           {{1, 2, 3}, {2, 2, 2}, {3, 3, 1}}, {{1, 3, L}, {2, 2, T}, {3, 4, T}},
                                           {openPath({{1, 1}, {3, 1}, {3, 4}})}, {ShapeRegion{0, 1, 2, 2, PixelStyle(3)}})},
      {GlyphAction::shiftRight, pictureGrid({"......", "..###.", "..###.", "..####", ".....#", "......"}, {{4, 1, 0x21}, {5, 4, 15}},
                                            {{3, 2, 3}, {4, 2, 2}, {5, 3, 1}}, {{3, 3, L}, {4, 2, T}, {5, 4, T}},
                                            {openPath({{3, 1}, {5, 1}, {5, 4}})}, {ShapeRegion{2, 1, 2, 2, PixelStyle(3)}})},
      // Ink and path span columns 1 … 4 of 6: already centred.
      {GlyphAction::centerHorizontal, original},
      // Every cell has an ink neighbour: only the region goes.
      {GlyphAction::removeIsolated, pictureGrid({"......", ".###..", ".###..", ".####.", "....#.", "......"}, {{3, 1, 0x21}, {4, 4, 15}},
                                                {{2, 2, 3}, {3, 2, 2}, {4, 3, 1}}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path})},
      // Cuts stay as stored even where they no longer join ink.
      {GlyphAction::invert,
       pictureGrid({"######", "#...##", "#...##", "#....#", "####.#", "######"}, {}, {}, {{2, 3, L}, {3, 2, T}, {4, 4, T}}, {path})},
      {GlyphAction::clear, PixelGrid(6, 6)},
  };
  ASSERT_EQ(std::size(cases), allGlyphActions.size());
  for (const Case& c : cases) {
    PixelGrid grid = original;
    applyGlyphAction(c.action, grid, document);
    EXPECT_EQ(grid, c.expected) << glyphActionName(c.action) << "\n" << describeGrid(grid);
  }
}

TEST(GlyphActionTest, SlantsPivotOnTheFontsBaselineRow) {
  // In a font of height 11 with 2 descender rows the pivot is row 8: rows 0 … 2 move by 2,
  // 3 … 5 by 1, 6 … 8 stay, 9 … 10 move back by 1.
  const PixelFontDocument document("Slant", 8, 11, 2);
  PixelGrid grid(8, 11);
  for (std::int64_t y = 0; y < 11; ++y) grid.setInk(true, 3, y);
  grid.setInk(true, 0, 9);
  grid.setStyle(4, 0, 9);
  grid.setColor(2, 0, 9);
  grid.addPath({{0, 0}, {3, 3}}, false, false);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{3, 4, 1, 2, PixelStyle(1)}));

  PixelGrid right = grid;
  applyGlyphAction(GlyphAction::slantRight, right, document);
  const std::int64_t expectedColumn[] = {5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2};
  for (std::int64_t y = 0; y < 11; ++y) EXPECT_EQ(right.rows[static_cast<std::size_t>(y)], std::uint64_t{1} << expectedColumn[y]) << y;
  EXPECT_TRUE(right.styles.empty());  // the cell of column 0 in row 9 is lost with its entries
  EXPECT_TRUE(right.colors.empty());
  EXPECT_EQ(right.paths, grid.paths);
  EXPECT_TRUE(right.regions.empty());

  PixelGrid left = grid;
  applyGlyphAction(GlyphAction::slantLeft, left, document);
  const std::int64_t leftColumn[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
  for (std::int64_t y = 0; y < 11; ++y) {
    const std::uint64_t extra = y == 9 ? std::uint64_t{1} << 1 : 0;
    EXPECT_EQ(left.rows[static_cast<std::size_t>(y)], (std::uint64_t{1} << leftColumn[y]) | extra) << y;
  }
  EXPECT_EQ(left.styles, (CellMap{{PixelGrid::cellKey(1, 9), 4}}));
  EXPECT_EQ(left.colors, (CellMap{{PixelGrid::cellKey(1, 9), 2}}));

  // The pivot comes from the font, not from the grid: a taller grid still pivots on row 8.
  PixelGrid tall(8, 20);
  tall.setInk(true, 5, 19);
  applyGlyphAction(GlyphAction::slantRight, tall, document);
  EXPECT_EQ(tall.rows[19], std::uint64_t{1} << 1);  // ⌊(8 − 19) / 3⌋ = −4
}

TEST(FontAutomationTest, ApplyToAllGlyphs) {
  PixelFontDocument document("All", 5, 5, 1);
  PixelGrid dot(5, 5);
  dot.setInk(true, 2, 2);
  PixelGrid edge(5, 5);
  edge.setInk(true, 4, 0);
  document.setGlyph(dot, "a");
  document.setGlyph(edge, "b");
  document.setItalicGlyph(dot, "a");
  const Date before{1000};
  document.modifiedAt = before;
  {
    // "a" is centred already; the one cell of "b" moves from column 4 to column 2.
    ScopedClock clock(Date{2000});
    FontAutomation::applyToAllGlyphs(GlyphAction::centerHorizontal, document);
    EXPECT_EQ(document.glyphs.at("a"), dot);
    EXPECT_EQ(document.glyphs.at("b").rows[0], std::uint64_t{1} << 2);
    EXPECT_EQ(document.modifiedAt, Date{2000});
  }
  {
    // No glyph changes: the date stays.
    document.modifiedAt = before;
    ScopedClock clock(Date{3000});
    FontAutomation::applyToAllGlyphs(GlyphAction::centerHorizontal, document);
    EXPECT_EQ(document.modifiedAt, before);
  }
  {
    // Shifting up pushes "b" off the grid: it is removed; "a" moves.
    PixelFontDocument shifted = document;
    FontAutomation::applyToAllGlyphs(GlyphAction::shiftUp, shifted);
    EXPECT_EQ(shifted.glyphs.size(), 1u);
    EXPECT_EQ(shifted.glyphs.at("a").rows[1], std::uint64_t{1} << 2);
  }
  {
    // A blank character is kept as it is by every action but clear, which takes it too.
    PixelFontDocument withBlank = document;
    withBlank.setBlankGlyph("\u3000");
    for (const GlyphAction action : {GlyphAction::invert, GlyphAction::embolden, GlyphAction::shiftUp}) {
      PixelFontDocument changed = withBlank;
      FontAutomation::applyToAllGlyphs(action, changed);
      EXPECT_EQ(changed.glyphs.at("\u3000"), PixelGrid(5, 5)) << glyphActionName(action);
    }
    FontAutomation::applyToAllGlyphs(GlyphAction::clear, withBlank);
    EXPECT_TRUE(withBlank.glyphs.empty());
  }
  const PixelGrid customBlock = document.customBlock;
  FontAutomation::applyToAllGlyphs(GlyphAction::clear, document);
  EXPECT_TRUE(document.glyphs.empty());
  EXPECT_EQ(document.italicGlyphs.size(), 1u);
  EXPECT_EQ(document.customBlock, customBlock);
}

TEST(ItalicCutTest, SlantStepTable) {
  struct Case {
    std::int64_t degrees;
    std::int64_t step;
  };
  const Case cases[] = {
      {15, 4}, {9, 6},  {10, 6}, {12, 5},  {14, 4}, {20, 3}, {21, 3},  {22, 2},        {24, 2},  {25, 2},
      {45, 2}, {89, 2}, {90, 2}, {135, 2}, {8, 7},  {0, 7},  {-30, 7}, {INT64_MIN, 7}, {180, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelFontDocument::italicSlantStep(c.degrees), c.step) << c.degrees;
  EXPECT_GE(PixelFontDocument::italicSlantStep(INT64_MAX), 2);
}

TEST(ItalicCutTest, EntriesInScalarOrderWithHandDrawnItalics) {
  PixelFontDocument document("Cut", 6, 10, 2);  // baseline row 7
  PixelGrid column(6, 10);
  for (std::int64_t y = 0; y < 10; ++y) column.setInk(true, 1, y);
  PixelGrid handDrawn(6, 10);
  handDrawn.setInk(true, 5, 5);
  PixelGrid pathOnly(6, 10);
  pathOnly.addPath({{0, 0}, {6, 10}}, false, false);

  document.setGlyph(column, "a");
  document.setGlyph(column, "B");
  document.setGlyph(column, "A");
  document.setGlyph(pathOnly, "\u00C5");       // drawn by its path alone
  document.glyphs.emplace("x\u0301", column);  // two scalars: left out
  document.setItalicGlyph(handDrawn, "A");
  document.italicGlyphs["a"] = PixelGrid(5, 10);  // wrong size: slanted instead
  document.italicGlyphs["a"].setInk(true, 0, 0);

  const auto slanted = [&](std::int64_t step) {
    PixelGrid grid = column;
    grid.slant(7, +1, step);
    return grid;
  };
  PixelGrid slantedPath = pathOnly;
  slantedPath.slant(7, +1, 4);

  const std::vector<PixelFontDocument::ItalicCutEntry> expected = {
      {U'A', "A", handDrawn}, {U'B', "B", slanted(4)}, {U'a', "a", slanted(4)}, {0xC5, "\u00C5", slantedPath}};
  EXPECT_EQ(document.italicCutGlyphs(), expected);
  // Step 4 shifts row 0 by ⌊7 / 4⌋ = 1 and row 9 by ⌊−2 / 4⌋ = −1.
  EXPECT_EQ(slanted(4).rows[0], std::uint64_t{1} << 2);
  EXPECT_EQ(slanted(4).rows[9], std::uint64_t{1} << 0);

  document.slantMaxDegrees = 0;  // 8 degrees: step 7
  const auto entries = document.italicCutGlyphs();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].grid, slanted(7));
  EXPECT_EQ(entries[1].grid.rows[0], std::uint64_t{1} << 2);
  EXPECT_EQ(entries[1].grid.rows[1], std::uint64_t{1} << 1);
}

}  // namespace
}  // namespace kadrill
