/*
 * Runs GlyphGridSummary::make over a table of grids and fonts and compares the whole result. Each
 * expected value lists inked cells, cut cells, paths, whether a cell has its own style, and the
 * ink's width in hundredths of a cell.
 */
#include <gtest/gtest.h>

#include "editor/inspector/glyph_grid_summary.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

using test_support::gridFromRows;

// Without weights given, each column weighs 1.
PixelFontDocument fontOf(std::int64_t width, std::vector<std::int64_t> weights = {}, std::vector<double> gaps = {}) {
  PixelFontDocument font("Probe", 8, 10, 2);
  font.gridWidth = width;
  font.columnWeights = weights.empty() ? std::vector<std::int64_t>(static_cast<std::size_t>(width), 1) : std::move(weights);
  font.columnGaps = std::move(gaps);
  return font;
}

TEST(GlyphGridSummary, CountsWhatTheGlyphIsMadeOf) {
  struct Case {
    const char* name;
    PixelGrid grid;
    PixelFontDocument font{"Probe", 8, 10, 2};
    GlyphGridSummary expected;
  };
  PixelGrid pathsOnly(5, 4);
  pathsOnly.paths.push_back(GlyphPath{{{1, 0}, {3, 2}}, false, false});
  PixelGrid beyondWidth(3, 2);
  beyondWidth.rows[0] = 0b11000;  // both bits lie past the third column
  // Bit 0 is the first column, so this row inks the second one, the only cell that counts.
  beyondWidth.rows[1] = 0b00010;
  PixelGrid cutTwice = gridFromRows(3, 2, {"##.", "##."});
  cutTwice.cuts[PixelGrid::cellKey(1, 1)] = 3;  // left and top
  PixelGrid regionAndColour(4, 4);
  regionAndColour.addRegion(ShapeRegion{0, 0, 2, 2, PixelStyle(1)});
  regionAndColour.setColor(2, 0, 0);
  PixelGrid middle = gridFromRows(5, 1, {".###."});
  PixelGrid styled = gridFromRows(3, 1, {"#.."});
  styled.setStyle(1, 0, 0);

  // Width runs from the first inked column to the last. Weights 2 + 1 + 1 give 400. Three columns
  // with the two 0.25 gaps between them give 350, the outer gaps left out. Columns past the
  // weights count 1 each, hence 200.
  const std::vector<Case> cases = {
      {"empty", PixelGrid(4, 4), fontOf(4), {0, 0, 0, false, 0}},
      {"paths only", pathsOnly, fontOf(5), {0, 0, 1, false, 300}},
      {"ink beyond the width", beyondWidth, fontOf(3), {1, 0, 0, false, 100}},
      {"a cell cut on both edges", cutTwice, fontOf(3), {4, 1, 0, false, 200}},
      {"regions and colours", regionAndColour, fontOf(4), {4, 0, 0, false, 200}},
      {"a style of its own", styled, fontOf(3), {1, 0, 0, true, 100}},
      {"weights", middle, fontOf(5, {1, 2, 1, 1, 1}), {3, 0, 0, false, 400}},
      {"inner gaps only", middle, fontOf(5, {}, {0.5, 0.25, 0.25, 0.25, 0.25, 0.5}), {3, 0, 0, false, 350}},
      {"a grid wider than its weights", gridFromRows(6, 1, {"....##"}), fontOf(3, {2, 2, 2}), {2, 0, 0, false, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphGridSummary::make(c.grid, c.font), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kadrill
