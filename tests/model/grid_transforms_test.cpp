/*
 * Exercises the operations that rewrite a whole PixelGrid in place: mirroring, ink filters,
 * shifting, slanting, centring and clearing. A test typically draws a small grid as text, adds
 * styles, colours, cuts, paths or regions, applies a transform and compares the outcome with a
 * second drawn grid or with single members. Comparing whole grids also catches side entries left
 * behind by cells that moved or lost their ink. Some tests write straight into the maps and lists
 * instead of using the setters, to see how a transform filters content that is invalid or does not
 * fit.
 */
#include <gtest/gtest.h>

#include "../support/test_grids.h"
#include "grid_ops_helpers.h"
#include "model/pixel_grid.h"
#include "model_test_support.h"

namespace kadrill {
namespace {

using testing::describeGrid;
using testing::gridFrom;
using testing::key;
using testing::pictureGrid;

using test_support::L;
using test_support::T;

// In the expected values a code of the 0x20 and 0x30 families holds a set of corners in its low
// four bits. The left-right mirror swaps bit 0 with 3 and bit 1 with 2; the top-bottom mirror
// swaps bit 0 with 1 and bit 2 with 3. So 0x36, bits 1 and 2, stays 0x36 sideways and becomes 0x39
// upside down. An empty set collapses to 0, a full one to 2 (0x2F) or 1 (0x3F), and codes such as
// 19 or 0x40 come back unchanged.
TEST(PixelStyleMirrorTest, Tables) {
  struct Case {
    std::uint8_t code;
    std::uint8_t leftRight;
    std::uint8_t topBottom;
  };
  const Case cases[] = {
      {0, 0, 0},          {1, 1, 1},          {2, 2, 2},          {3, 6, 4},          {4, 5, 3},          {5, 4, 6},
      {6, 3, 5},          {7, 10, 8},         {8, 9, 7},          {9, 8, 10},         {10, 7, 9},         {11, 14, 12},
      {12, 13, 11},       {13, 12, 14},       {14, 11, 13},       {15, 15, 17},       {16, 18, 16},       {17, 17, 15},
      {18, 16, 18},       {0x21, 0x28, 0x22}, {0x35, 0x3A, 0x3A}, {0x31, 0x38, 0x32}, {0x23, 0x2C, 0x23}, {0x36, 0x36, 0x39},
      {0x2E, 0x27, 0x2D}, {0x20, 0, 0},       {0x30, 0, 0},       {0x2F, 2, 2},       {0x3F, 1, 1},       {19, 19, 19},
      {0x1F, 0x1F, 0x1F}, {0x40, 0x40, 0x40}, {0x41, 0x41, 0x41}, {0xFF, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelStyle::mirroredHorizontally(c.code), c.leftRight) << int(c.code);
    EXPECT_EQ(PixelStyle::mirroredVertically(c.code), c.topBottom) << int(c.code);
  }
  // Every valid code other than 0 comes back after two mirrors of one kind, a corner form stays
  // in its family, and the two mirrors commute.
  for (int code = 1; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    // The round trip can only hold for codes that do not collapse: 0x2F goes to 2 and 2 stays 2,
    // so isValidCode has to reject it, and 0x20, 0x30 and 0x3F likewise.
    if (!PixelStyle::isValidCode(byte)) continue;
    const std::uint8_t h = PixelStyle::mirroredHorizontally(byte);
    const std::uint8_t v = PixelStyle::mirroredVertically(byte);
    EXPECT_EQ(PixelStyle::mirroredHorizontally(h), byte) << code;
    EXPECT_EQ(PixelStyle::mirroredVertically(v), byte) << code;
    if (code >= 0x20) {
      EXPECT_EQ(h >> 4, byte >> 4) << code;
      EXPECT_EQ(v >> 4, byte >> 4) << code;
    }
    EXPECT_EQ(PixelStyle::mirroredHorizontally(v), PixelStyle::mirroredVertically(h)) << code;
  }
}

// A grid that uses every kind of content, lying off-centre so that mirrors move it.
PixelGrid richGrid() {
  // Entries of pictureGrid are written x, y, value, while setStyle and setColor take the value
  // first. After the ink come styles, colours, cuts and paths, in that order.
  PixelGrid grid = pictureGrid(
      {
          "#......",
          "###....",
          ".####..",
          "..###..",
          "....#..",
      },
      {{0, 0, 3}, {1, 1, 0x21}, {4, 2, 0x35}, {4, 4, 16}, {2, 1, 9}}, {{1, 1, 4}, {4, 4, 2}}, {{1, 1, L | T}, {4, 4, T}, {3, 3, L}},
      {GlyphPath{{{0, 0}, {2, 3}}, false, false}, GlyphPath{{{1, 1}, {5, 1}, {5, 4}}, true, true}});
  // A helper that returns a value cannot use ASSERT_TRUE, which expands to a plain return, so a
  // refused region is reported here and the test goes on.
  EXPECT_TRUE(grid.addRegion(ShapeRegion{2, 2, 2, 2, PixelStyle(11)}));
  EXPECT_TRUE(grid.addRegion(ShapeRegion{0, 1, 1, 1, PixelStyle(0x3A)}));
  return grid;
}

TEST(GridMirrorTest, MirroringTwiceGivesTheGridBack) {
  const PixelGrid grid = richGrid();
  PixelGrid h = grid;
  h.flipHorizontal();
  // Without this check a flip that did nothing would pass the round trip below.
  EXPECT_NE(h, grid);
  h.flipHorizontal();
  EXPECT_EQ(h, grid) << describeGrid(h);

  PixelGrid v = grid;
  v.flipVertical();
  EXPECT_NE(v, grid);
  v.flipVertical();
  EXPECT_EQ(v, grid) << describeGrid(v);

  // Stale cut bits and bytes that are no shape code do not survive the round trip.
  PixelGrid stale = grid;
  stale.cuts[key(0, 0)] = L | T;  // on the grid's border
  // Written through the map because the byte is no valid code. The mirror table alone would turn
  // 0x3F into 1 and leave a style behind, so the flip has to test validity before it maps the
  // code.
  stale.styles[key(0, 1)] = 0x3F;
  stale.styles[key(3, 3)] = 0x20;
  PixelGrid twiceH = stale;
  twiceH.flipHorizontal();
  twiceH.flipHorizontal();
  EXPECT_EQ(twiceH, grid) << describeGrid(twiceH);
  PixelGrid twiceV = stale;
  twiceV.flipVertical();
  twiceV.flipVertical();
  EXPECT_EQ(twiceV, grid) << describeGrid(twiceV);
}

TEST(GridMirrorTest, FlipsMoveShapesCutsAndPaths) {
  const std::int64_t w = 7;
  PixelGrid grid = gridFrom({".##....", ".#.....", "......."});
  grid.setStyle(3, 1, 0);
  grid.setStyle(0x21, 2, 0);
  grid.cuts[key(2, 0)] = L;
  grid.addPath({{0, 0}, {2, 3}}, false, false);
  grid.flipHorizontal();
  // A cell in column x lands in w − 1 − x, here 1 to 5, and its code is mirrored as well, 3 to 6.
  // Moving the cell without mapping the code would leave the shape facing the wrong way.
  EXPECT_EQ(grid.style(w - 2, 0).rawValue, 6);
  EXPECT_EQ(grid.style(w - 3, 0).rawValue, 0x28);
  EXPECT_EQ(grid.cuts, (CellMap{{key(w - 2, 0), L}}));  // the edge between columns 1 and 2 now lies between w − 3 and w − 2
  ASSERT_EQ(grid.paths.size(), 1u);
  // Points lie on grid lines, not in cells, so x becomes w − x: 0 goes to 7 and 2 to 5. The two
  // points also come out in the opposite order, which the comparison of the lists depends on.
  EXPECT_EQ(grid.paths[0].points, (std::vector<GlyphPath::Point>{{w - 2, 3}, {w, 0}}));

  PixelGrid vertical = gridFrom({"##", "##", ".."});
  vertical.setStyle(15, 0, 0);
  vertical.setStyle(0x31, 1, 0);
  vertical.cuts[key(0, 1)] = T;
  vertical.styles[key(0, 1)] = 0x3F;  // read as 0 by the flip, so dropped
  vertical.flipVertical();
  // With three rows a cell in row y moves to 2 − y, but a top edge moves to 3 − y, because the top
  // of a cell becomes the bottom of its mirror image. The cut above row 1 therefore ends up above
  // row 2.
  EXPECT_EQ(vertical, pictureGrid({"..", "##", "##"}, {{0, 2, 17}, {1, 2, 0x32}}, {}, {{0, 2, T}})) << describeGrid(vertical);

  // The full width of 48 columns and a single column mirror within the width.
  PixelGrid wide(48, 1);
  wide.setInk(true, 0, 0);
  wide.setInk(true, 5, 0);
  wide.flipHorizontal();
  // Column x is bit x of a row, so columns 0 and 5 go to bits 47 and 42. Mirroring over all 64
  // bits of the word would put them past the width.
  EXPECT_EQ(wide.rows[0], (std::uint64_t{1} << 47) | (std::uint64_t{1} << 42));
  PixelGrid narrow = gridFrom({"#", "."});
  narrow.flipHorizontal();
  EXPECT_EQ(narrow.rows, (std::vector<std::uint64_t>{1, 0}));

  // A region that no longer fits after the flip is dropped (here a stored one reaching outside).
  PixelGrid outside(4, 4);
  // A region moves to width − x − its own width. The first one gets 4 + 1 − 2 = 3 and would reach
  // column 5 of 4, so it goes; the second gets 4 − 0 − 1 = 3 and fits.
  outside.regions = {ShapeRegion{-1, 0, 2, 1, PixelStyle(1)}, ShapeRegion{0, 0, 1, 1, PixelStyle(3)}};
  outside.flipHorizontal();
  EXPECT_EQ(outside.regions, (std::vector<ShapeRegion>{ShapeRegion{3, 0, 1, 1, PixelStyle(6)}}));
}

TEST(GridInkTransformTest, RowRules) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the cases capture nothing.
    void (*transform)(PixelGrid&);
    std::vector<const char*> before;
    std::vector<const char*> after;
  };
  const auto picture = [](const std::vector<const char*>& lines) {
    // The first line alone sets the width, so the lines of one picture must be equally long.
    PixelGrid grid(static_cast<std::int64_t>(std::string(lines[0]).size()), static_cast<std::int64_t>(lines.size()));
    for (std::size_t y = 0; y < lines.size(); ++y) {
      for (std::size_t x = 0; lines[y][x] != 0; ++x)
        grid.setInk(lines[y][x] == '#', static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
    }
    return grid;
  };
  // The cases pin down the neighbour rules. Thin keeps a cell whose right neighbour is inked, but
  // leaves a row alone if that would empty it. Erode counts cells outside the grid as blank, so
  // grids of one or two rows lose all their ink. Dilate spreads to the four sides only, and
  // removeIsolated looks at those sides only: the first cell of its case has a diagonal neighbour
  // and still goes.
  const Case cases[] = {
      {"embolden at the last column", [](PixelGrid& g) { g.embolden(); }, {"..#.#"}, {"..###"}},
      {"thin keeps the wide run's first cells", [](PixelGrid& g) { g.thin(); }, {"#.##."}, {"..#.."}},
      {"thin keeps a row of single cells", [](PixelGrid& g) { g.thin(); }, {"#.#.."}, {"#.#.."}},
      {"erode a block",
       [](PixelGrid& g) { g.erode(); },
       {".....", ".###.", ".###.", ".###.", "....."},
       {".....", ".....", "..#..", ".....", "....."}},
      {"erode a full grid", [](PixelGrid& g) { g.erode(); }, {"###", "###", "###"}, {"...", ".#.", "..."}},
      {"erode height 1", [](PixelGrid& g) { g.erode(); }, {"#####"}, {"....."}},
      {"erode height 2", [](PixelGrid& g) { g.erode(); }, {"#####", "#####"}, {".....", "....."}},
      {"outline a block",
       [](PixelGrid& g) { g.outline(); },
       {".....", ".###.", ".###.", ".###.", "....."},
       {".....", ".###.", ".#.#.", ".###.", "....."}},
      {"dilate one cell",
       [](PixelGrid& g) { g.dilate(); },
       {".....", ".....", "..#..", ".....", "....."},
       {".....", "..#..", ".###.", "..#..", "....."}},
      {"dilate at the edges", [](PixelGrid& g) { g.dilate(); }, {"#...", "...#"}, {"##.#", "#.##"}},
      {"removeIsolated",
       [](PixelGrid& g) { g.removeIsolated(); },
       {"#....", ".#...", ".##..", "....#"},
       {".....", ".#...", ".##..", "....."}},
      {"invert",
       [](PixelGrid& g) { g.invert(); },
       {".....", ".....", ".....", ".....", "....."},
       {"#####", "#####", "#####", "#####", "#####"}},
  };
  for (const Case& c : cases) {
    PixelGrid grid = picture(c.before);
    c.transform(grid);
    EXPECT_EQ(grid, picture(c.after)) << c.name << "\n" << describeGrid(grid);
  }
}

TEST(GridInkTransformTest, PrunesEntriesOfLostCells) {
  PixelGrid grid = gridFrom({"###", "###", "###"});
  grid.setStyle(3, 1, 1);
  grid.setStyle(4, 0, 0);
  grid.setColor(2, 1, 1);
  grid.setColor(5, 2, 2);
  grid.cuts[key(1, 1)] = L | T;
  // This cut belongs to a cell that keeps its ink, but it lies on the edge shared with the centre
  // cell. Outline removes the centre, and the cut has to go with it.
  grid.cuts[key(2, 1)] = L;
  PixelGrid outlined = grid;
  outlined.outline();
  EXPECT_EQ(outlined, pictureGrid({"###", "#.#", "###"}, {{0, 0, 4}}, {{2, 2, 5}})) << describeGrid(outlined);

  // Inverting twice gives back the ink and the cuts as stored; styles, colours and regions are gone.
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 2, 2, 1, PixelStyle(1)}));
  PixelGrid twice = grid;
  twice.invert();
  // No cell has ink at this point, yet the cuts stay, unlike in outline. That is what lets the
  // second inversion bring them back.
  EXPECT_EQ(twice.cuts, grid.cuts);
  twice.invert();
  EXPECT_EQ(twice, pictureGrid({"###", "###", "###"}, {}, {}, {{1, 1, L | T}, {2, 1, L}})) << describeGrid(twice);
}

TEST(GridShiftTest, ContentLeavingTheGridIsDroppedNeverWrapped) {
  // A full-width glyph: nothing may come back on the other side, not even from bits past the width.
  PixelGrid wide(48, 3);
  for (std::int64_t y = 0; y < 3; ++y) {
    wide.setInk(true, 0, y);
    wide.setInk(true, 47, y);
  }
  wide.setStyle(5, 47, 0);
  wide.setColor(3, 0, 1);
  wide.addPath({{47, 0}, {48, 3}}, false, false);
  wide.addPath({{0, 0}, {1, 3}}, false, false);
  ASSERT_TRUE(wide.addRegion(ShapeRegion{47, 1, 1, 2, PixelStyle(1)}));

  PixelGrid right = wide;
  right.shift(1, 0);
  // Bit 47 moves to bit 48, which still exists in a 64-bit row, so the shift has to mask the row
  // to the grid's width.
  EXPECT_EQ(right.rows, (std::vector<std::uint64_t>(3, std::uint64_t{1} << 1)));
  EXPECT_TRUE(right.styles.empty());
  EXPECT_EQ(right.colors, (CellMap{{key(1, 1), 3}}));
  // A path is kept or dropped whole. The one from x = 47 to 48 would reach 49, past the closing
  // line at 48, and its points are not clamped.
  EXPECT_EQ(right.paths, (std::vector<GlyphPath>{GlyphPath{{{1, 0}, {2, 3}}, false, false}}));
  EXPECT_TRUE(right.regions.empty());

  PixelGrid down = wide;
  down.shift(0, 1);
  EXPECT_EQ(down.rows[0], 0u);
  EXPECT_TRUE(down.paths.empty());  // both reached the bottom line
  EXPECT_TRUE(down.regions.empty());

  // Shifting a 64-bit value by 64 or more is undefined in C++, INT64_MIN has no positive
  // counterpart, and adding INT64_MAX to a coordinate can overflow. Such distances have to be
  // caught before any arithmetic is done with them.
  for (const auto& [dx, dy] : std::vector<std::pair<std::int64_t, std::int64_t>>{{64, 0},
                                                                                 {-64, 0},
                                                                                 {100, 0},
                                                                                 {0, 3},
                                                                                 {0, -3},
                                                                                 {INT64_MAX, 0},
                                                                                 {INT64_MIN, 0},
                                                                                 {0, INT64_MAX},
                                                                                 {0, INT64_MIN},
                                                                                 {INT64_MIN, INT64_MIN}}) {
    PixelGrid gone = wide;
    gone.shift(dx, dy);
    EXPECT_EQ(gone, PixelGrid(48, 3)) << dx << "," << dy << "\n" << describeGrid(gone);
  }

  // Slants drop what they push past either side.
  PixelGrid slanted = wide;
  slanted.slant(2, +1, 1);  // rows 0 … 2 shift by 2, 1, 0
  EXPECT_EQ(slanted.rows, (std::vector<std::uint64_t>{std::uint64_t{1} << 2, std::uint64_t{1} << 1, (std::uint64_t{1} << 47) | 1}));
  PixelGrid huge = wide;
  // Here each row's distance is far beyond the width, so the rows must come out empty, not shifted
  // by a wrapped or truncated amount.
  huge.slant(INT64_MAX, -1, 1);
  EXPECT_EQ(huge.rows, (std::vector<std::uint64_t>(3, 0)));
}

TEST(GridShiftTest, ShiftLeftLosesColumnZeroAndWhatTouchesIt) {
  PixelGrid grid = gridFrom({"##..", "##..", "...."});
  grid.addPath({{0, 0}, {2, 2}}, false, false);
  grid.addPath({{1, 0}, {2, 2}}, false, false);
  ASSERT_TRUE(grid.addRegion(ShapeRegion{0, 0, 1, 2, PixelStyle(1)}));
  grid.setStyle(3, 1, 1);
  grid.shift(-1, 0);
  EXPECT_EQ(grid, pictureGrid({"#...", "#...", "...."}, {{0, 1, 3}}, {}, {}, {GlyphPath{{{0, 0}, {1, 2}}, false, false}}))
      << describeGrid(grid);

  // Shifting by nothing keeps valid content and drops invalid bytes, stale cuts and stored paths
  // or regions that already did not fit.
  PixelGrid same = grid;
  same.styles[key(0, 0)] = 0x2F;
  same.cuts[key(0, 0)] = L;
  same.paths.push_back(GlyphPath{{{0, 0}, {9, 0}}, false, false});
  same.regions.push_back(ShapeRegion{3, 0, 2, 1, PixelStyle(1)});
  // A zero shift is no early exit: it runs the same filtering as any other distance.
  same.shift(0, 0);
  EXPECT_EQ(same, grid) << describeGrid(same);
}

TEST(GridShiftTest, CentreHorizontally) {
  struct Case {
    const char* row;
    std::int64_t expectedFirst;
  };
  // When the free space is odd, the spare column goes to the right. The last row spans columns 1
  // to 7, which leaves one free column and so zero on the left.
  const Case cases[] = {
      {"###.....", 2},  // three of eight: 5 free, 2 left and 3 right
      {"####....", 2},
      {"......##", 3},
      {".#.....#", 0},
  };
  for (const Case& c : cases) {
    PixelGrid grid = gridFrom({c.row});
    const std::optional<InkBounds> before = grid.inkBounds();
    grid.centerHorizontal();
    const std::optional<InkBounds> after = grid.inkBounds();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->minX, c.expectedFirst) << c.row;
    EXPECT_EQ(after->maxX - after->minX, before->maxX - before->minX) << c.row;
  }
  PixelGrid empty(8, 3);
  // A style without ink gives the grid no bounds to centre. The call then returns without touching
  // anything, whereas shift(0, 0) would still filter.
  empty.styles[key(1, 1)] = 3;  // not drawn: nothing changes, not even pruning
  PixelGrid centred = empty;
  centred.centerHorizontal();
  EXPECT_EQ(centred, empty);

  // Paths count too (a point on the closing line counts as the last column).
  PixelGrid path(8, 3);
  path.addPath({{6, 0}, {8, 3}}, false, false);
  path.centerHorizontal();
  // The point at x = 8 counts as column 7, so the path spans two columns, 6 and 7. Of the six free
  // ones three go left, and both points move by −3.
  EXPECT_EQ(path.paths[0].points, (std::vector<GlyphPath::Point>{{3, 0}, {5, 3}}));
}

TEST(GridClearTest, KeepsOnlyTheSize) {
  PixelGrid grid = richGrid();
  grid.clear();
  EXPECT_EQ(grid, PixelGrid(7, 5));
}

}  // namespace
}  // namespace kadrill
