#include <gtest/gtest.h>

#include "../support/test_grids.h"
#include "grid_ops_helpers.h"
#include "model/pixel_grid.h"
#include "model_test_support.h"

namespace kadrill {
namespace {

using testing::describeGrid;
using testing::key;
using testing::pictureGrid;
using Points = std::vector<GlyphPath::Point>;

using test_support::L;
using test_support::T;

TEST(CellRectTest, ClampedToGrid) {
  struct Case {
    CellRect rect;
    std::optional<CellRect> expected;
  };
  const Case cases[] = {
      {{-2, -2, 4, 4}, CellRect{0, 0, 2, 2}},
      {{8, 0, 3, 3}, std::nullopt},
      {{2, 2, 0, 3}, std::nullopt},
      {{2, 2, 3, -1}, std::nullopt},
      {{-5, 3, 100, 2}, CellRect{0, 3, 8, 2}},
      {{3, 3, 2, 2}, CellRect{3, 3, 2, 2}},
      {{-3, 0, 3, 8}, std::nullopt},
      {{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX}, std::nullopt},
      {{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellRect::clampedToGrid(8, 8, c.rect), c.expected)
        << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
  }
}

TEST(CellRectTest, Union) {
  EXPECT_EQ(CellRect::unionOf({0, 0, 2, 2}, {5, 1, 1, 4}), (CellRect{0, 0, 6, 5}));
  EXPECT_EQ(CellRect::unionOf({5, 1, 1, 4}, {0, 0, 2, 2}), (CellRect{0, 0, 6, 5}));
  EXPECT_EQ(CellRect::unionOf({2, 2, 1, 1}, {2, 2, 1, 1}), (CellRect{2, 2, 1, 1}));
  // Degenerate rectangles still give a rectangle of at least one cell.
  const CellRect odd = CellRect::unionOf({4, 4, 0, 0}, {4, 4, -3, 0});
  EXPECT_GE(odd.width, 1);
  EXPECT_GE(odd.height, 1);
}

TEST(GridAreaTest, CopyAreaMovesContentToTheOrigin) {
  PixelGrid grid = pictureGrid(
      {
          "........",
          ".####...",
          ".####...",
          "........",
      },
      {{2, 1, 7}, {3, 3, 5}},           // (3, 3) holds no ink: not copied
      {{3, 2, 4}},                      //
      {{2, 1, L | T}, {3, 2, L | T}});  // (2, 1): first column and first row of the copy
  grid.regions = {ShapeRegion{3, 1, 2, 2, PixelStyle(3)}, ShapeRegion{1, 1, 2, 1, PixelStyle(4)}};
  grid.paths = {GlyphPath{{{2, 1}, {5, 3}}, false, false},  // touches the right and bottom lines
                GlyphPath{{{2, 1}, {6, 3}}, false, false},  // one point beyond
                GlyphPath{{}, false, false}};               // no points: inside every area

  const PixelGrid copy = grid.copyArea(CellRect{2, 1, 3, 2});
  const PixelGrid expected = pictureGrid(
      {
          "###",
          "###",
      },
      {{0, 0, 7}}, {{1, 1, 4}}, {{1, 1, L | T}}, {GlyphPath{{{0, 0}, {3, 2}}, false, false}, GlyphPath{{}, false, false}},
      {ShapeRegion{1, 0, 2, 2, PixelStyle(3)}});
  EXPECT_EQ(copy, expected) << describeGrid(copy);

  // An area wholly outside gives a blank 1 × 1 grid.
  EXPECT_EQ(grid.copyArea(CellRect{20, 0, 3, 3}), PixelGrid(1, 1));
  EXPECT_EQ(grid.copyArea(CellRect{0, 0, 0, 4}), PixelGrid(1, 1));
}

TEST(GridAreaTest, CopyAreaTrimmed) {
  PixelGrid grid(8, 6);
  grid.paths = {GlyphPath{{{3, 1}, {3, 4}}, false, false}};  // a vertical path on intersection column 3
  EXPECT_EQ(grid.copyAreaTrimmed(CellRect{1, 0, 6, 6}), (CellRect{3, 1, 1, 3}));
  EXPECT_EQ(grid.copyAreaTrimmed(CellRect{0, 0, 2, 6}), std::nullopt);  // the path reaches outside
  EXPECT_EQ(grid.copyAreaTrimmed(CellRect{9, 0, 2, 2}), std::nullopt);

  grid.setInk(true, 5, 5);
  grid.setInk(true, 6, 2);
  EXPECT_EQ(grid.copyAreaTrimmed(CellRect{0, 0, 8, 6}), (CellRect{3, 1, 4, 5}));
  EXPECT_EQ(grid.copyAreaTrimmed(CellRect{4, 0, 4, 6}), (CellRect{5, 2, 2, 4}));
  // A style on an empty cell is nothing to copy.
  PixelGrid bare(4, 4);
  bare.styles[key(1, 1)] = 3;
  EXPECT_EQ(bare.copyAreaTrimmed(CellRect{0, 0, 4, 4}), std::nullopt);
}

TEST(GridAreaTest, ClearArea) {
  PixelGrid grid = pictureGrid(
      {
          "......",
          ".####.",
          ".####.",
          ".####.",
      },
      {{4, 1, 3}, {2, 0, 5}},  // (2, 0) is an empty cell inside the rectangle
      {{4, 3, 2}, {1, 1, 6}}, {{2, 3, L}, {4, 3, L | T}, {1, 2, T}});
  grid.regions = {ShapeRegion{1, 1, 2, 2, PixelStyle(1)}, ShapeRegion{3, 3, 2, 1, PixelStyle(2)}};
  grid.paths = {GlyphPath{{{2, 0}, {4, 2}}, false, false}, GlyphPath{{{0, 0}, {3, 2}}, false, false},
                GlyphPath{{{2, 0}, {3, 0}}, false, false}};

  grid.clearArea(CellRect{2, 0, 2, 2});
  // The first region is gone, its cell (1, 1) and (1, 2) outside the rectangle keep their ink;
  // the second region does not touch the rectangle.
  const PixelGrid expected = pictureGrid(
      {
          "......",
          ".#..#.",
          ".####.",
          ".####.",
      },
      {{4, 1, 3}}, {{4, 3, 2}, {1, 1, 6}}, {{2, 3, L}, {4, 3, L | T}, {1, 2, T}}, {GlyphPath{{{0, 0}, {3, 2}}, false, false}},
      {ShapeRegion{3, 3, 2, 1, PixelStyle(2)}});
  EXPECT_EQ(grid, expected) << describeGrid(grid);

  // The cuts that lost a side of their edge are pruned.
  grid.clearArea(CellRect{1, 2, 1, 1});
  EXPECT_EQ(grid.cuts, (CellMap{{key(2, 3), L}, {key(4, 3), L | T}}));

  PixelGrid untouched = expected;
  untouched.clearArea(CellRect{6, 0, 4, 4});
  EXPECT_EQ(untouched, expected);
}

TEST(GridAreaTest, PasteIsAnOverlay) {
  PixelGrid target = pictureGrid(
      {
          "......",
          ".##...",
          "......",
          "......",
      },
      {{1, 1, 3}, {2, 1, 4}}, {{1, 1, 2}, {2, 1, 5}});
  target.paths = {GlyphPath{{{1, 1}, {2, 2}}, false, false}};

  PixelGrid source = pictureGrid(
      {
          "###",
          "###",
      },
      {{1, 0, 9}}, {{0, 1, 7}}, {{1, 1, L | T}, {0, 0, T}});  // (0, 0): a stale top edge
  source.regions = {ShapeRegion{1, 0, 2, 2, PixelStyle(5)}, ShapeRegion{0, 0, 1, 1, PixelStyle(6)}};
  source.paths = {GlyphPath{{{0, 0}, {1, 1}}, false, false},   // lands on the target's path: held once
                  GlyphPath{{{0, 0}, {3, 2}}, false, false}};  //

  PixelGrid pasted = target;
  pasted.paste(source, 1, 1);
  // (1, 1) takes the source's (0, 0): ink, no style, no colour. (2, 1) takes (1, 0): style 9 and
  // no colour, and then the pasted region over it takes the style away again.
  const PixelGrid expected = pictureGrid(
      {
          "......",
          ".###..",
          ".###..",
          "......",
      },
      {}, {{1, 2, 7}}, {{2, 2, L | T}}, {GlyphPath{{{1, 1}, {2, 2}}, false, false}, GlyphPath{{{1, 1}, {4, 3}}, false, false}},
      {ShapeRegion{2, 1, 2, 2, PixelStyle(5)}, ShapeRegion{1, 1, 1, 1, PixelStyle(6)}});
  EXPECT_EQ(pasted, expected) << describeGrid(pasted);

  // Cells pushed past the edge are dropped, not wrapped; a region or path that would not fit
  // is left out.
  PixelGrid edge(4, 3);
  edge.paste(source, 2, 2);
  const PixelGrid edgeExpected = pictureGrid({"....", "....", "..##"}, {{3, 2, 9}}, {}, {}, {GlyphPath{{{2, 2}, {3, 3}}, false, false}},
                                             {ShapeRegion{2, 2, 1, 1, PixelStyle(6)}});
  EXPECT_EQ(edge, edgeExpected) << describeGrid(edge);
  PixelGrid negative(4, 3);
  negative.paste(source, -2, -1);
  EXPECT_EQ(negative, pictureGrid({"#...", "....", "...."})) << describeGrid(negative);
  PixelGrid far(4, 3);
  far.paste(source, INT64_MAX, INT64_MIN);
  EXPECT_EQ(far, PixelGrid(4, 3));
}

TEST(GridAreaTest, DuplicatePosition) {
  struct Case {
    CellRect rect;
    GridCell expected;
  };
  const Case cases[] = {
      {{0, 0, 4, 4}, {4, 0}},  // right
      {{4, 0, 4, 4}, {0, 0}},  // left
      {{2, 0, 4, 4}, {2, 4}},  // below
      {{2, 4, 4, 4}, {2, 0}},  // above
      {{2, 2, 5, 5}, {3, 3}},  // nothing fits: one cell right and down
      {{0, 0, 8, 8}, {0, 0}},  // as large as the grid
      {{6, 6, 3, 3}, {5, 5}},  // held inside
  };
  for (const Case& c : cases) EXPECT_EQ(PixelGrid::duplicatePosition(8, 8, c.rect), c.expected) << c.rect.x << "," << c.rect.y;
}

TEST(GridAreaTest, ResizedKeepsTheBaseline) {
  PixelGrid grid(8, 11);
  grid.setInk(true, 2, 8);
  grid.styles[key(2, 8)] = 0x2F;
  const PixelGrid resized = grid.resized(8, 13, 2, 3);
  EXPECT_EQ(resized, pictureGrid({"........", "........", "........", "........", "........", "........", "........", "........",
                                  "........", "..#.....", "........", "........", "........"}))
      << describeGrid(resized);
}

std::vector<GridCell> cells(std::initializer_list<GridCell> list) { return list; }

TEST(GridLineTest, LineCells) {
  EXPECT_EQ(PixelGrid::lineCells({3, 3}, {3, 3}), cells({{3, 3}}));
  EXPECT_EQ(PixelGrid::lineCells({0, 0}, {4, 1}), cells({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(PixelGrid::lineCells({4, 1}, {0, 0}), cells({{4, 1}, {3, 1}, {2, 1}, {1, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(PixelGrid::lineCells({0, 0}, {1, 2}), cells({{0, 0}, {1, 0}, {1, 1}, {1, 2}}));
  EXPECT_EQ(PixelGrid::lineCells({0, 0}, {2, 2}), cells({{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(PixelGrid::lineCells({0, 2}, {2, 0}), cells({{0, 2}, {1, 1}, {2, 0}}));
  EXPECT_EQ(PixelGrid::lineCells({2, 5}, {2, 2}), cells({{2, 5}, {2, 4}, {2, 3}, {2, 2}}));
  EXPECT_EQ(PixelGrid::lineCells({-1, 0}, {1, 0}), cells({{-1, 0}, {0, 0}, {1, 0}}));

  // Both directions cover the same cells; walked lines move through shared edges only.
  for (std::int64_t x = -3; x <= 3; ++x) {
    for (std::int64_t y = -3; y <= 3; ++y) {
      const auto forward = PixelGrid::lineCells({0, 0}, {x, y});
      auto backward = PixelGrid::lineCells({x, y}, {0, 0});
      std::reverse(backward.begin(), backward.end());
      EXPECT_EQ(forward, backward) << x << "," << y;
      EXPECT_EQ(forward.front(), (GridCell{0, 0}));
      EXPECT_EQ(forward.back(), (GridCell{x, y}));
      const bool diagonal = x != 0 && (x == y || x == -y);
      for (std::size_t i = 1; i < forward.size(); ++i) {
        const std::int64_t step = std::abs(forward[i].x - forward[i - 1].x) + std::abs(forward[i].y - forward[i - 1].y);
        EXPECT_EQ(step, diagonal ? 2 : 1) << x << "," << y;
      }
    }
  }
}

TEST(GridLineTest, DrawLineShapesTheSteps) {
  PixelGrid grid(6, 3);
  grid.setInk(true, 0, 0);
  grid.setStyle(4, 0, 0);
  grid.drawLine({0, 0}, {4, 1}, true);
  EXPECT_EQ(grid, pictureGrid({"##....", ".####.", "......"}, {{0, 0, 4}, {1, 0, 7}, {1, 1, 9}})) << describeGrid(grid);

  PixelGrid plain(6, 3);
  plain.drawLine({0, 0}, {4, 1}, false);
  EXPECT_EQ(plain, pictureGrid({"##....", ".####.", "......"}));

  // Two adjacent cells are both ends: no style.
  PixelGrid pair(3, 3);
  pair.drawLine({0, 0}, {1, 0}, true);
  EXPECT_TRUE(pair.styles.empty());

  // Inside a diagonal: 7 down-right (and up-left), 8 up-right.
  PixelGrid diagonals(5, 5);
  diagonals.drawLine({0, 0}, {2, 2}, true);
  diagonals.drawLine({4, 2}, {2, 4}, true);
  EXPECT_EQ(diagonals.styles, (CellMap{{key(1, 1), 7}, {key(3, 3), 8}}));

  // Cells outside the grid are skipped but still shape their inside neighbours: the walk from
  // (−1, 0) to (3, 1) is (−1, 0) (0, 0) (0, 1) (1, 1) (2, 1) (3, 1).
  PixelGrid clipped(3, 2);
  clipped.drawLine({-1, 0}, {3, 1}, true);
  EXPECT_EQ(clipped, pictureGrid({"#..", "###"}, {{0, 0, 7}, {0, 1, 9}})) << describeGrid(clipped);
}

TEST(GridColorLayerTest, UsedSlotsAndLayers) {
  // (3, 0) holds no ink, and a bit past the width is no cell.
  PixelGrid grid = pictureGrid({"###.", "....", "#..."}, {}, {{0, 0, 3}, {1, 0, 1}, {2, 0, 3}, {0, 2, 1}, {3, 0, 5}});
  grid.rows[1] = std::uint64_t{1} << 5;
  EXPECT_EQ(grid.usedColorSlots(), (std::vector<std::int64_t>{1, 3}));
  grid.setInk(true, 1, 1);
  EXPECT_EQ(grid.usedColorSlots(), (std::vector<std::int64_t>{0, 1, 3}));
  EXPECT_TRUE(PixelGrid(4, 4).usedColorSlots().empty());

  PixelGrid plain = pictureGrid({"###.", ".##.", "...."}, {{1, 0, 3}}, {}, {{2, 0, L}, {2, 1, T}});
  plain.regions = {ShapeRegion{1, 1, 2, 1, PixelStyle(2)}};
  plain.paths = {GlyphPath{{{0, 0}, {2, 2}}, false, false}};
  EXPECT_EQ(plain.layer(0), plain);
  const PixelGrid other = plain.layer(2);
  EXPECT_EQ(other, pictureGrid({"....", "....", "...."}, {}, {}, {{2, 0, L}, {2, 1, T}}, plain.paths)) << describeGrid(other);

  PixelGrid colored = plain;
  colored.colors[key(1, 1)] = 2;
  const PixelGrid slot2 = colored.layer(2);
  EXPECT_EQ(slot2, pictureGrid({"....", ".#..", "...."}, {}, {{1, 1, 2}}, {{2, 0, L}, {2, 1, T}}, plain.paths)) << describeGrid(slot2);
  EXPECT_EQ(colored.regions.size(), 1u);  // the grid itself is unchanged
}

}  // namespace
}  // namespace kadrill
