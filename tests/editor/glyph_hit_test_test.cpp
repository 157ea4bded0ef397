#include "editor/glyph_hit_test.h"

#include <gtest/gtest.h>

#include "editor/glyph_selection.h"

namespace kadrill {
namespace {

using Cell = GlyphHitTest::Cell;
constexpr double hitTestScale = 0.1;  // 10 points per cell of weight 1

PixelFontDocument hitTestFont() { return PixelFontDocument("Plain", 10, 9, 2); }

// Column 1 twice as wide, a quarter-cell gap after it, and row 3 leaning by one cell.
PixelFontDocument shapedFont() {
  PixelFontDocument font("Shaped", 10, 9, 2);
  font.columnWeights[1] = 2;
  font.columnGaps[2] = 0.25;
  font.rowBoundaryShifts[3] = 0.5;
  font.rowBoundaryShifts[4] = 1.5;
  return font;
}

TEST(GlyphHitTest, PlainGridIsASquareLattice) {
  const GlyphHitTest model = GlyphHitTest::make(hitTestFont(), hitTestScale);
  EXPECT_EQ(model.leadingOverhangUnits, 0);
  for (double x : {0.0, 5.0, 9.99, 10.0, 55.5, 99.9})
    for (double y : {0.0, 14.0, 89.9})
      EXPECT_EQ(model.cell(x, y), (Cell{static_cast<int>(x / 10), static_cast<int>(y / 10)})) << x << "," << y;
  // The last offsets themselves lie outside.
  EXPECT_EQ(model.cell(100, 5), std::nullopt);
  EXPECT_EQ(model.cell(5, 90), std::nullopt);
  EXPECT_EQ(model.cell(-0.1, 5), std::nullopt);
  EXPECT_EQ(GlyphHitTest::make(hitTestFont(), 0).cell(1, 1), std::nullopt);
}

TEST(GlyphHitTest, WeightsGapsAndShiftsMoveTheCells) {
  const GlyphHitTest model = GlyphHitTest::make(shapedFont(), hitTestScale);
  const auto& columns = model.metrics.columnOffsets;
  EXPECT_EQ(columns[1], 100);
  EXPECT_EQ(columns[2], 325);  // the double column and the quarter-cell gap after it
  EXPECT_EQ(model.metrics.columnInkWidths[1], 200);
  // In the gap after column 1 the point still belongs to column 1.
  EXPECT_EQ(model.cell(310 * hitTestScale, 5), (Cell{1, 0}));
  EXPECT_EQ(model.cell(330 * hitTestScale, 5), (Cell{2, 0}));

  // Row 3 runs from a shift of 50 units at its top to 150 at its bottom: at the middle of its
  // pitch, 100 units come off x.
  const double middle = (model.metrics.rowOffsets[3] + 50) * hitTestScale;
  EXPECT_DOUBLE_EQ(model.unshearedX(3, 500 * hitTestScale, middle), 400);
  EXPECT_EQ(model.cell(150 * hitTestScale, middle), (Cell{0, 3}));
  EXPECT_EQ(model.cell(150 * hitTestScale, 5), (Cell{1, 0}));

  // A boundary shifted left makes room on the left of column 0.
  PixelFontDocument leaning = shapedFont();
  leaning.rowBoundaryShifts[8] = -0.75;
  const GlyphHitTest overhanging = GlyphHitTest::make(leaning, hitTestScale);
  EXPECT_EQ(overhanging.leadingOverhangUnits, 75);
  EXPECT_EQ(overhanging.cell(80 * hitTestScale, 5), (Cell{0, 0}));
  EXPECT_EQ(overhanging.cell(70 * hitTestScale, 5), std::nullopt);
}

TEST(GlyphHitTest, ClampedCellAndNearestLattice) {
  const GlyphHitTest model = GlyphHitTest::make(hitTestFont(), hitTestScale);
  EXPECT_EQ(model.clampedCell(-50, 500), (Cell{0, 8}));
  EXPECT_EQ(model.clampedCell(500, -3), (Cell{9, 0}));
  EXPECT_EQ(GlyphHitTest::make(hitTestFont(), 0).clampedCell(40, 40), (Cell{0, 0}));

  EXPECT_EQ(model.nearestLattice(15, 25), (GlyphHitTest::Lattice{1, 2}));  // midway: the lower index
  EXPECT_EQ(model.nearestLattice(16, 26), (GlyphHitTest::Lattice{2, 3}));
  EXPECT_EQ(model.nearestLattice(-5, -5), (GlyphHitTest::Lattice{0, 0}));  // half a cell outside still snaps
  EXPECT_EQ(model.nearestLattice(-6, 20), std::nullopt);                   // 0.6 cells outside
  EXPECT_EQ(model.nearestLattice(20, 96), std::nullopt);
}

// Where the keyboard's cursor applies a tool: the centre of every cell and every intersection
// maps back to itself, through the weights, the gaps, the leaning rows and the leading overhang.
TEST(GlyphHitTest, CellCentresAndIntersectionsMapBack) {
  PixelFontDocument leaning = shapedFont();
  leaning.rowBoundaryShifts[8] = -0.75;
  const GlyphHitTest model = GlyphHitTest::make(leaning, hitTestScale);
  ASSERT_GT(model.leadingOverhangUnits, 0);
  for (std::int64_t row = 0; row < model.rows; ++row) {
    for (std::int64_t column = 0; column < model.columns; ++column) {
      const GlyphHitTest::Point centre = model.cellPoint(Cell{column, row});
      EXPECT_EQ(model.cell(centre.x, centre.y), (Cell{column, row})) << column << "," << row;
    }
  }
  for (std::int64_t y = 0; y <= model.rows; ++y) {
    for (std::int64_t x = 0; x <= model.columns; ++x) {
      const GlyphHitTest::Point at = model.latticePoint(GlyphHitTest::Lattice{x, y});
      EXPECT_EQ(model.nearestLattice(at.x, at.y), (GlyphHitTest::Lattice{x, y})) << x << "," << y;
    }
  }
}

TEST(GlyphHitTest, NearestPathSegment) {
  const GlyphHitTest model = GlyphHitTest::make(hitTestFont(), hitTestScale);
  const GlyphPath open{{{1, 1}, {5, 1}}, false, false};
  const GlyphPath closed{{{1, 4}, {5, 4}, {5, 8}}, true, false};  // its closing segment runs (5,8) → (1,4)
  const GlyphPath single{{{8, 8}}, false, false};
  const std::vector<GlyphPath> paths = {open, closed, single};
  EXPECT_EQ(model.nearestPathSegment(paths, 30, 14, 0.4), 0u);
  EXPECT_EQ(model.nearestPathSegment(paths, 30, 60, 0.4), 1u);                   // on the closing segment
  EXPECT_EQ(model.nearestPathSegment(paths, 30, 14, 0.4 * 0.99), std::nullopt);  // 40 units away
  EXPECT_EQ(model.nearestPathSegment({single}, 80, 80, 0.4), std::nullopt);
  // A distance exactly at the threshold is a hit; the lower index wins a tie.
  EXPECT_EQ(model.nearestPathSegment(paths, 30, 10 + 4, 0.4), 0u);
  EXPECT_EQ(model.nearestPathSegment({open, open}, 30, 10, 0.4), 0u);
}

TEST(GlyphHitTest, EdgeHitOrdersByProportionalDistance) {
  const GlyphHitTest model = GlyphHitTest::make(hitTestFont(), hitTestScale);
  const auto any = [](GlyphHitTest::Edge, std::int64_t, std::int64_t) { return true; };
  using Edge = GlyphHitTest::Edge;
  EXPECT_EQ(model.edgeHit(std::nullopt, any, 25, 25), (GlyphHitTest::EdgeHit{Edge::left, 2, 2}));  // the centre
  EXPECT_EQ(model.edgeHit(std::nullopt, any, 25, 29), (GlyphHitTest::EdgeHit{Edge::top, 2, 3}));
  EXPECT_EQ(model.edgeHit(Edge::left, any, 25, 29), (GlyphHitTest::EdgeHit{Edge::left, 2, 2}));
  // Near the right side of the last column the refused right-edge candidate gives way.
  PixelGrid grid(10, 9);
  grid.setInk(true, 9, 4);
  grid.setInk(true, 9, 5);
  const auto cuttable = [&grid](Edge edge, std::int64_t column, std::int64_t row) {
    return grid.canCut(edge == Edge::left ? PixelCuts::left : PixelCuts::top, column, row);
  };
  EXPECT_EQ(model.edgeHit(std::nullopt, cuttable, 99, 52), (GlyphHitTest::EdgeHit{Edge::top, 9, 5}));
  EXPECT_EQ(model.edgeHit(std::nullopt, cuttable, 120, 52), std::nullopt);
}

TEST(GlyphHitTest, DragStepsRoundHalvesAwayFromZero) {
  struct Case {
    GlyphHitTest::Axis axis;
    double dx, dy, scale;
    std::int64_t steps;
  };
  using Axis = GlyphHitTest::Axis;
  for (const Case& c : std::vector<Case>{{Axis::column, 5, 0, hitTestScale, 1},
                                         {Axis::column, 4.9, 0, hitTestScale, 0},
                                         {Axis::column, -5, 0, hitTestScale, -1},
                                         {Axis::row, 50, 5, hitTestScale, 1},
                                         {Axis::row, 0, -4.9, hitTestScale, 0},
                                         {Axis::column, 25, 0, hitTestScale, 3},
                                         {Axis::column, 25, 0, 0, 0}})
    EXPECT_EQ(GlyphHitTest::dragSteps(c.axis, c.dx, c.dy, c.scale), c.steps) << c.dx << " " << c.dy;
}

TEST(GlyphHitTest, CacheRebuildsOnlyForAnotherShapeOrScale) {
  GlyphHitTestCache cache;
  PixelFontDocument font = shapedFont();
  const GlyphHitTest first = cache.get(font, hitTestScale);
  EXPECT_EQ(cache.get(font, hitTestScale), first);
  font.name = "Renamed";
  font.setGlyph(PixelGrid(10, 9), "a");
  EXPECT_EQ(cache.get(font, hitTestScale), first);
  EXPECT_EQ(cache.builds(), 1);
  font.rowBoundaryShifts[1] = 0.25;
  EXPECT_NE(cache.get(font, hitTestScale), first);
  cache.get(font, 0.2);
  EXPECT_EQ(cache.builds(), 3);
}

TEST(GlyphHitTest, RegionOutlineFollowsTheShiftsAndClampsToTheGrid) {
  const GlyphHitTest model = GlyphHitTest::make(shapedFont(), hitTestScale);
  const auto corners = model.regionOutline(CellRect{0, 3, 2, 1}, false);
  ASSERT_EQ(corners.size(), 4u);
  const double top = model.metrics.rowOffsets[3] * hitTestScale;
  EXPECT_EQ(corners[0].point, (GlyphHitTest::Point{50 * hitTestScale, top}));
  EXPECT_EQ(corners[1].point, (GlyphHitTest::Point{(300 + 50) * hitTestScale, top}));
  EXPECT_EQ(corners[3].point, (GlyphHitTest::Point{(300 + 150) * hitTestScale, top + 10}));
  EXPECT_EQ(corners[0].anchor, (GridCell{1, 3}));
  EXPECT_EQ(corners[3].anchor, (GridCell{0, 3}));
  // A rectangle reaching past the grid is read as its part inside; one wholly outside has none.
  const auto clipped = model.regionOutline(CellRect{8, 7, 5, 5}, false);
  ASSERT_EQ(clipped.size(), 4u);
  EXPECT_EQ(clipped[3].anchor, (GridCell{8, 7}));
  EXPECT_EQ(clipped[0].anchor, (GridCell{9, 8}));
  EXPECT_TRUE(model.regionOutline(CellRect{-5, -5, 3, 3}, true).empty());
}

}  // namespace
}  // namespace kadrill
