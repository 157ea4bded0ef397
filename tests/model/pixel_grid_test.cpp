/*
 * Tests the grid that holds one glyph or block: ink as one 64-bit word per row, bytes for style,
 * cut and colour in maps keyed by cell, and lists of paths and regions. A key is the row times 64
 * plus the column, so 131 is column 3 of row 2. Setters store style and colour on inked cells, and
 * clearing ink takes the cell's colour and regions with it. Many tests write the fields directly
 * instead, to show how the readers treat data the setters would not have produced.
 */
#include "model/pixel_grid.h"

#include <gtest/gtest.h>

#include <functional>

#include "../support/test_grids.h"

using namespace kadrill;
using kadrill::testing::gridFrom;

namespace {

std::size_t hashOf(const PixelGrid& grid) { return std::hash<PixelGrid>{}(grid); }

}  // namespace

TEST(PixelGrid, InitClampsSizeAndStartsBlank) {
  // Both sides are held to 1 to 48, which leaves every column a bit of its own in a 64-bit row.
  PixelGrid grid(0, 100);
  EXPECT_EQ(grid.width, 1);
  EXPECT_EQ(grid.height, 48);
  EXPECT_EQ(grid.rows, std::vector<std::uint64_t>(48, 0));
  EXPECT_TRUE(grid.styles.empty() && grid.cuts.empty() && grid.colors.empty() && grid.paths.empty() && grid.regions.empty());
  EXPECT_EQ(PixelGrid(-5, 7).width, 1);
  EXPECT_EQ(PixelGrid(49, 7).width, 48);
  EXPECT_EQ(PixelGrid(), PixelGrid(1, 1));
}

TEST(PixelGrid, DefaultCustomBlockIsTheFortyCellDiamond) {
  const PixelGrid block = PixelGrid::defaultCustomBlock();
  ASSERT_EQ(block.width, 8);
  ASSERT_EQ(block.height, 8);
  // The counts add up to 40. They alone would not fix where the cells sit, so three rows are also
  // compared bit by bit: 0b00011000 is columns 3 and 4.
  const int perRow[] = {2, 4, 6, 8, 8, 6, 4, 2};
  int total = 0;
  for (std::int64_t y = 0; y < 8; ++y) {
    int count = 0;
    for (std::int64_t x = 0; x < 8; ++x) count += block.isInk(x, y) ? 1 : 0;
    EXPECT_EQ(count, perRow[y]) << "row " << y;
    total += count;
  }
  EXPECT_EQ(total, 40);
  EXPECT_EQ(block.rows[0], 0b00011000u);
  EXPECT_EQ(block.rows[7], 0b00011000u);
  EXPECT_EQ(block.rows[3], 0xFFu);
  EXPECT_TRUE(block.styles.empty() && block.cuts.empty() && block.colors.empty() && block.paths.empty() && block.regions.empty());
}

TEST(PixelGrid, InkOutsideTheGridIsNeverSetNorRead) {
  PixelGrid grid(48, 4);
  grid.setInk(true, 47, 0);
  EXPECT_TRUE(grid.isInk(47, 0));
  // Column 48 has room in the 64-bit word, so the width has to stop it and not the word size.
  // Column 64 in row 0 would share its key with the first cell of row 1.
  for (auto [x, y] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {48, 0}, {-1, 0}, {0, 4}, {0, -1}, {64, 0}, {200, 0}, {INT64_MAX, 0}, {INT64_MIN, INT64_MIN}}) {
    grid.setInk(true, x, y);
    EXPECT_FALSE(grid.isInk(x, y)) << x << "," << y;
  }
  // Comparing all the rows shows that none of the refused calls set a bit somewhere else.
  EXPECT_EQ(grid.rows, (std::vector<std::uint64_t>{std::uint64_t{1} << 47, 0, 0, 0}));
  EXPECT_FALSE(grid.isInkAtKey(-1));
  EXPECT_TRUE(grid.isInkAtKey(47));
  // The key 4 * 64 is the first cell of row 4, one row below the last.
  EXPECT_FALSE(grid.isInkAtKey(4 * 64));
}

TEST(PixelGrid, ClearingACellDropsStyleColourAndEveryRegionOnItButKeepsCuts) {
  PixelGrid grid(6, 6);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 3, 3, 7}));
  // This region overlaps the first at (2, 2), so clearing that cell has to remove both. The third
  // lies clear of it and stays.
  ASSERT_TRUE(grid.addRegion(ShapeRegion{2, 2, 2, 2, 1}));
  ASSERT_TRUE(grid.addRegion(ShapeRegion{4, 4, 2, 2, 2}));
  // The colour is accepted because addRegion has already inked the cells it covers.
  grid.setColor(5, 2, 2);
  grid.cuts[PixelGrid::cellKey(2, 2)] = 3;
  grid.setInk(false, 2, 2);
  EXPECT_FALSE(grid.isInk(2, 2));
  EXPECT_EQ(grid.regions, (std::vector<ShapeRegion>{{4, 4, 2, 2, 2}}));
  EXPECT_FALSE(grid.colors.contains(PixelGrid::cellKey(2, 2)));
  EXPECT_EQ(grid.cuts.at(PixelGrid::cellKey(2, 2)), 3);
  // Removing a region leaves the ink of its other cells in place.
  EXPECT_TRUE(grid.isInk(0, 0));
  EXPECT_TRUE(grid.isInk(3, 3));
}

TEST(PixelGrid, StylesAndColoursAreStoredOnlyOnInk) {
  PixelGrid grid(4, 4);
  grid.setStyle(5, 1, 1);
  EXPECT_TRUE(grid.styles.empty());
  grid.setInk(true, 1, 1);
  grid.setStyle(5, 1, 1);
  // Inking a cell that already has ink must not reset its style.
  grid.setInk(true, 1, 1);
  EXPECT_EQ(grid.style(1, 1), PixelStyle(5));
  // Style 0 is what a cell without an entry reads as, so setting it erases the entry instead of
  // storing a zero.
  grid.setStyle(0, 1, 1);
  EXPECT_TRUE(grid.styles.empty());

  struct Case {
    std::int64_t slot;
    std::optional<std::uint8_t> stored;
  };
  // Slots above 255 are stored as 255, the most a byte can hold. Zero and negative slots mean no
  // colour and erase the entry.
  for (const Case& c : {Case{300, 255}, Case{255, 255}, Case{1, 1}, Case{0, std::nullopt}, Case{-5, std::nullopt}, Case{INT64_MAX, 255}}) {
    // A colour is set beforehand so that the rows expecting nothing prove a removal and not merely
    // that no entry was made.
    grid.setColor(9, 1, 1);
    grid.setColor(c.slot, 1, 1);
    auto it = grid.colors.find(PixelGrid::cellKey(1, 1));
    if (c.stored) {
      ASSERT_NE(it, grid.colors.end()) << c.slot;
      EXPECT_EQ(it->second, *c.stored) << c.slot;
    } else {
      EXPECT_EQ(it, grid.colors.end()) << c.slot;
    }
  }
  grid.setColor(3, 2, 2);  // empty cell
  EXPECT_FALSE(grid.colors.contains(PixelGrid::cellKey(2, 2)));
}

TEST(PixelGrid, StoredStyleBytesReadAsValidCodesOrFull) {
  struct Case {
    int stored;
    int reads;
  };
  // The rows sit on both sides of the limits of the valid codes: 18, 0x21 to 0x2E and 0x31 to
  // 0x3E. The values just outside read as 0, the full cell, while the stored byte is left as it
  // was.
  const Case cases[] = {{0, 0},    {1, 1},    {18, 18},     {19, 0},      {0x1F, 0}, {0x20, 0}, {0x21, 0x21}, {0x2E, 0x2E},
                        {0x2F, 0}, {0x30, 0}, {0x31, 0x31}, {0x3E, 0x3E}, {0x3F, 0}, {0x40, 0}, {0xFF, 0}};
  for (const Case& c : cases) {
    PixelGrid grid(2, 2);
    grid.styles[PixelGrid::cellKey(1, 0)] = static_cast<std::uint8_t>(c.stored);  // on an empty cell: read anyway
    EXPECT_EQ(grid.style(1, 0).rawValue, c.reads) << "stored " << c.stored;
  }
  PixelGrid grid(2, 2);
  grid.styles[PixelGrid::cellKey(1, 0)] = 5;
  // Key arithmetic would give -64 + 65 = 1, the very entry written above.
  EXPECT_EQ(grid.style(65, -1).rawValue, 0) << "a position outside never aliases another cell";
}

TEST(PixelGrid, ConcaveAndHalfCircleDetectionReadsStoredBytes) {
  struct Case {
    std::uint8_t stored;
    bool concave;
    bool halfCircle;
  };
  // Codes 11 to 14 are concave and 15 to 18 are half circles. The low four bits of 0x3B and 0x4B
  // are also 11, so the whole byte must be compared and not just its lower half.
  for (const Case& c : {Case{11, true, false}, Case{14, true, false}, Case{15, false, true}, Case{18, false, true}, Case{10, false, false},
                        Case{0x3B, false, false}, Case{0x4B, false, false}}) {
    PixelGrid grid(3, 3);
    // The scan goes through the stored values without regard to position: key 4 is column 4 of row
    // 0, past the three columns here.
    grid.styles[4] = c.stored;  // an empty cell counts too
    EXPECT_EQ(grid.hasConcaveStyle(), c.concave) << int(c.stored);
    EXPECT_EQ(grid.hasHalfCircleStyle(), c.halfCircle) << int(c.stored);
  }
}

TEST(PixelGrid, StyleOrientationAccessors) {
  // Within each group the codes go clockwise from ne, or from n for sides. Quarter circles start
  // at 3, triangles at 7, concave cells at 11 and half circles at 15, so 9 is 7 + 2 and means sw.
  EXPECT_EQ(PixelStyle(3).corner(), PixelCorner::ne);
  EXPECT_EQ(PixelStyle(6).corner(), PixelCorner::nw);
  EXPECT_EQ(PixelStyle(9).corner(), PixelCorner::sw);
  EXPECT_EQ(PixelStyle(7).corner(), PixelCorner::ne);
  // A concave cell answers through concaveCorner(), so corner() has nothing to report for it.
  EXPECT_EQ(PixelStyle(11).corner(), std::nullopt);
  EXPECT_EQ(PixelStyle(2).corner(), std::nullopt);
  EXPECT_EQ(PixelStyle(14).concaveCorner(), PixelCorner::nw);
  EXPECT_EQ(PixelStyle(11).concaveCorner(), PixelCorner::ne);
  EXPECT_EQ(PixelStyle(10).concaveCorner(), std::nullopt);
  EXPECT_EQ(PixelStyle(16).side(), PixelSide::e);
  EXPECT_EQ(PixelStyle(15).side(), PixelSide::n);
  EXPECT_EQ(PixelStyle(18).side(), PixelSide::w);
  EXPECT_EQ(PixelStyle(19).side(), std::nullopt);
}

// The shapes by name are the codes the files store, and each oriented one reads back its corner
// or side.
TEST(PixelGrid, NamedStylesAreTheStoredCodes) {
  const std::pair<PixelStyle, int> named[] = {
      {PixelStyle::full(), 0},
      {PixelStyle::round(), 1},
      {PixelStyle::chamfered(), 2},
      {PixelStyle::quarterCircle(PixelCorner::ne), 3},
      {PixelStyle::quarterCircle(PixelCorner::nw), 6},
      {PixelStyle::triangle(PixelCorner::ne), 7},
      {PixelStyle::triangle(PixelCorner::nw), 10},
      {PixelStyle::concave(PixelCorner::ne), 11},
      {PixelStyle::concave(PixelCorner::nw), 14},
      {PixelStyle::halfCircle(PixelSide::n), 15},
      {PixelStyle::halfCircle(PixelSide::w), 18},
  };
  for (const auto& [style, code] : named) EXPECT_EQ(style.rawValue, code);
  // The table above checks the first and last code of each oriented shape; these loops also cover
  // the directions between them.
  for (PixelCorner corner : {PixelCorner::ne, PixelCorner::se, PixelCorner::sw, PixelCorner::nw}) {
    EXPECT_EQ(PixelStyle::quarterCircle(corner).corner(), corner);
    EXPECT_EQ(PixelStyle::triangle(corner).corner(), corner);
    EXPECT_EQ(PixelStyle::concave(corner).concaveCorner(), corner);
  }
  for (PixelSide side : {PixelSide::n, PixelSide::e, PixelSide::s, PixelSide::w}) EXPECT_EQ(PixelStyle::halfCircle(side).side(), side);
}

TEST(PixelGrid, EmptinessCountsInkBelowTheWidthAndPathsOnly) {
  PixelGrid grid(4, 4);
  EXPECT_TRUE(grid.isEmpty());
  // Bytes in the maps do not count as drawing, so three entries on cells without ink leave the
  // grid empty.
  grid.styles[0] = 3;
  grid.cuts[1] = 1;
  grid.colors[2] = 2;
  EXPECT_TRUE(grid.isEmpty());
  grid.rows[1] = std::uint64_t{1} << 10;  // beyond the width: not ink
  EXPECT_TRUE(grid.isEmpty());
  grid.paths.push_back(GlyphPath{{{0, 0}, {2, 2}}, false, false});
  EXPECT_FALSE(grid.isEmpty());
  PixelGrid inked(4, 4);
  inked.setInk(true, 3, 3);
  EXPECT_FALSE(inked.isEmpty());
  EXPECT_EQ(PixelGrid(48, 1).rowMask(), (std::uint64_t{1} << 48) - 1);
  PixelGrid wide(48, 1);
  wide.width = 64;  // the mask of a width beyond 63 is every bit, never a shift by 64
  EXPECT_EQ(wide.rowMask(), ~std::uint64_t{0});
}

TEST(PixelGrid, InkBoundsCoverInkAndClampedPathPoints) {
  EXPECT_EQ(PixelGrid(8, 8).inkBounds(), std::nullopt);
  PixelGrid pathOnly(8, 8);
  // Path points lie on cell corners and so run from 0 to 8 in a grid of 8. The far corner is
  // brought back to cell 7, the last one.
  pathOnly.paths.push_back(GlyphPath{{{0, 0}, {8, 8}}, false, false});
  EXPECT_EQ(pathOnly.inkBounds(), (InkBounds{0, 0, 7, 7}));
  PixelGrid grid = gridFrom({"......", "..#...", "....#.", "......"});
  EXPECT_EQ(grid.inkBounds(), (InkBounds{2, 1, 4, 2}));
  grid.paths.push_back(GlyphPath{{{-9, 3}, {1, INT64_MAX}}, false, false});
  // The bounds are first and last column and row, both included. Clamping turns -9 into column 0
  // and INT64_MAX into row 3, which widens the ink's columns 2 to 4 and rows 1 to 2.
  EXPECT_EQ(grid.inkBounds(), (InkBounds{0, 1, 4, 3}));
}

TEST(PixelGrid, KeysInsideTheGrid) {
  PixelGrid grid(5, 1);
  EXPECT_TRUE(grid.keyInsideGrid(0));
  EXPECT_TRUE(grid.keyInsideGrid(4));
  EXPECT_FALSE(grid.keyInsideGrid(5));
  // Key 70 is column 6 of row 1, outside on both counts. Key 64 has a valid column but still names
  // row 1 of a one-row grid.
  EXPECT_FALSE(grid.keyInsideGrid(70));
  EXPECT_FALSE(grid.keyInsideGrid(64));
  EXPECT_FALSE(grid.keyInsideGrid(-1));
  EXPECT_FALSE(grid.keyInsideGrid(INT64_MIN));
  EXPECT_FALSE(grid.keyInsideGrid(INT64_MAX));
  EXPECT_EQ(PixelGrid::cellKey(3, 2), 131);
}

TEST(PixelGrid, EqualityAndHashIgnoreMapOrderButNotListOrder) {
  PixelGrid a = gridFrom({"####", "####", "...."});
  PixelGrid b = a;
  // Both loops store the same bytes under the same keys in opposite order, so an order-dependent
  // hash would tell a and b apart.
  for (std::int64_t key : {0, 1, 2, 64, 65}) a.styles[key] = static_cast<std::uint8_t>(key % 7 + 1);
  for (std::int64_t key : {65, 64, 2, 1, 0}) b.styles[key] = static_cast<std::uint8_t>(key % 7 + 1);
  a.colors = {{1, 4}, {66, 9}};
  b.colors.emplace(66, 9);
  b.colors.emplace(1, 4);
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));

  // Any change of a field is seen by equality and, for these cases, by the hash.
  const std::vector<std::function<void(PixelGrid&)>> changes = {
      [](PixelGrid& g) { g.rows[2] = 1; },
      [](PixelGrid& g) { g.styles[0] = 2; },
      [](PixelGrid& g) { g.cuts[65] = 1; },
      [](PixelGrid& g) { g.colors.erase(1); },
      [](PixelGrid& g) {
        g.paths.push_back(GlyphPath{{{0, 0}, {1, 1}}, false, false});
      },
      [](PixelGrid& g) {
        g.regions.push_back(ShapeRegion{0, 0, 1, 1, 0});
      },
      [](PixelGrid& g) { g.styles.swap(g.colors); },
  };
  // The last change swaps the style and colour maps. The same bytes then sit in other fields, so
  // the hash has to take in which field an entry came from.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    PixelGrid c = a;
    changes[i](c);
    EXPECT_NE(c, a) << i;
    EXPECT_NE(hashOf(c), hashOf(a)) << i;
  }

  PixelGrid r1 = a, r2 = a;
  // Unlike the maps, regions form a list whose order is part of the value.
  r1.regions = {ShapeRegion{0, 0, 2, 2, 1}, ShapeRegion{1, 1, 2, 1, 2}};
  r2.regions = {ShapeRegion{1, 1, 2, 1, 2}, ShapeRegion{0, 0, 2, 2, 1}};
  EXPECT_NE(r1, r2);
  EXPECT_NE(hashOf(r1), hashOf(r2));
}

TEST(PixelCuts, SetOperations) {
  const PixelCuts both{PixelCuts::left, PixelCuts::top};
  EXPECT_EQ(both.rawValue, 3);
  EXPECT_EQ(both - PixelCuts::left, PixelCuts::top);
  EXPECT_EQ(both & PixelCuts::top, PixelCuts::top);
  // Exclusive or removes what the sets share, leaving the left edge.
  EXPECT_EQ(both ^ PixelCuts::top, PixelCuts::left);
  EXPECT_EQ(PixelCuts::left | PixelCuts::top, both);
  EXPECT_TRUE(both.contains(PixelCuts::left));
  // Containing a set means holding all its bits, so one edge does not contain the pair.
  EXPECT_FALSE(PixelCuts::left.contains(both));
  EXPECT_TRUE(PixelCuts::left.isSubset(both));
  EXPECT_TRUE(PixelCuts::left.isDisjoint(PixelCuts::top));
  EXPECT_TRUE(PixelCuts().isEmpty());
  PixelCuts c;
  c.insert(PixelCuts::top);
  // Removing an edge that is not in the set changes nothing.
  c.remove(PixelCuts::left);
  EXPECT_EQ(c, PixelCuts::top);
}
