// The canvas's keyboard cursor without a window: where each tool lets it stand, what it reads
// out, and the pointer gestures it applies the tools with.

#include "editor/canvas/canvas_cursor.h"

#include <gtest/gtest.h>

#include "editor_test_support.h"

namespace kadrill {
namespace {

using Place = CanvasCursor::Place;

// Moves by the steps in order; `extend` holds Shift for every step.
CanvasCursor moved(EditorTool tool, std::vector<std::pair<int, int>> steps, bool extend = false, std::int64_t columns = 8,
                   std::int64_t rows = 10) {
  CanvasCursor cursor;
  for (const auto& [dx, dy] : steps) cursor.move(dx, dy, extend, CanvasCursor::boundsFor(tool, columns, rows));
  return cursor;
}

// Twelve steps right, then twelve down: past every edge of the grid.
std::vector<std::pair<int, int>> farAway() {
  std::vector<std::pair<int, int>> steps(12, {1, 0});
  steps.insert(steps.end(), 12, {0, 1});
  return steps;
}

TEST(CanvasCursor, StandsWhereTheToolWorks) {
  struct Case {
    const char* what;
    EditorTool tool;
    std::vector<std::pair<int, int>> steps;
    Place place;
  };
  const std::vector<Case> cases = {
      {"cells stop at the grid's edge", EditorTool::toggle, {{-1, 0}, {0, -1}, {1, 0}}, {1, 0}},
      {"the last cell", EditorTool::erase, farAway(), {7, 9}},
      {"intersections reach the far border", EditorTool::stroke, farAway(), {8, 10}},
      {"the row handles left of the grid", EditorTool::raster, {{0, 1}, {-1, 0}, {-1, 0}}, {-1, 1}},
      {"the column handles above it", EditorTool::raster, {{1, 0}, {0, -1}}, {1, -1}},
      {"no handle in the corner", EditorTool::raster, {{-1, 0}, {0, -1}}, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(moved(c.tool, c.steps).place(), c.place);
  }

  // Shift keeps where the extension began; a plain step lets it go.
  CanvasCursor cursor = moved(EditorTool::toggle, {{2, 3}});
  const auto bounds = CanvasCursor::boundsFor(EditorTool::toggle, 8, 10);
  cursor.move(1, 0, true, bounds);
  cursor.move(0, 1, true, bounds);
  EXPECT_EQ(cursor.anchor(), (Place{2, 3}));
  EXPECT_EQ(cursor.span(), (CellRect{2, 3, 2, 2}));
  cursor.move(-1, 0, false, bounds);
  EXPECT_EQ(cursor.anchor(), std::nullopt);

  // Another tool or a smaller grid brings the cursor back inside.
  CanvasCursor far = moved(EditorTool::stroke, farAway());
  far.clampTo(CanvasCursor::boundsFor(EditorTool::toggle, 8, 10));
  EXPECT_EQ(far.place(), (Place{7, 9}));
}

TEST(CanvasCursor, ReadsOutWhatItStandsOn) {
  PixelFontDocument font("Probe", 8, 10, 2);
  font.columnWeights[2] = 3;
  font.rowWeights[1] = 2;
  PixelGrid grid = test_support::gridFromRows(8, 10, {"", "..##"});
  grid.cuts[PixelGrid::cellKey(3, 1)] = PixelCuts::left.rawValue;
  struct Case {
    const char* what;
    EditorTool tool;
    std::vector<std::pair<int, int>> steps;
    bool extend;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"an empty cell", EditorTool::toggle, {}, false, "Column 1, row 1, empty"},
      {"an inked cell", EditorTool::round, {{1, 1}, {1, 0}}, false, "Column 3, row 2, inked"},
      {"the edge crossed last, cut", EditorTool::cut, {{0, 1}, {1, 0}, {1, 0}, {1, 0}}, false, "Column 4, row 2, inked, left edge cut"},
      {"the edge crossed last", EditorTool::cut, {{0, 1}, {1, 0}, {1, 0}, {1, 0}, {0, 1}}, false, "Column 4, row 3, empty, top edge"},
      {"an intersection", EditorTool::stroke, {{1, 0}, {0, 1}}, false, "Point 1 across, 1 down, draft point 2 of 2"},
      {"a row's handle", EditorTool::raster, {{0, 1}, {-1, 0}}, false, "Row 2 height, 2 of 4"},
      {"a column's handle", EditorTool::raster, {{1, 0}, {1, 0}, {0, -1}}, false, "Column 3 width, 3 of 4"},
      {"a cell with the stretch grid", EditorTool::raster, {{1, 0}, {1, 0}}, false, "Column 3, row 1, empty, column width 3 of 4"},
      {"an extended area", EditorTool::select, {{1, 0}, {0, 1}, {0, 1}}, true, "Column 2, row 3, empty, area 2\u00D73"},
  };
  const std::vector<GlyphHitTest::Lattice> draft = {{4, 4}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(moved(c.tool, c.steps, c.extend).description(c.tool, grid, font, draft), c.text);
  }
  EXPECT_EQ(canvasAccessibleName("a", font), "Glyph a, 8 by 10 grid");
}

TEST(CanvasCursor, AppliesAToolAsAClickOrADrag) {
  const PixelFontDocument font("Probe", 8, 10, 2);
  const GlyphHitTest hit = GlyphHitTest::make(font, 0.5);
  const auto cellsOf = [&hit](const std::vector<GlyphHitTest::Point>& points) {
    std::vector<Place> cells;
    for (const GlyphHitTest::Point& point : points) {
      const auto cell = hit.cell(point.x, point.y);
      cells.push_back(cell ? Place{cell->column, cell->row} : Place{-9, -9});
    }
    return cells;
  };
  // Without an extension: a click, press and release on one cell.
  EXPECT_EQ(cellsOf(moved(EditorTool::toggle, {{1, 1}}).gesture(EditorTool::toggle, hit)), (std::vector<Place>{{1, 1}, {1, 1}}));
  // The area tools drag from where the extension began to the cursor.
  const CanvasCursor extended = moved(EditorTool::quarter, {{1, 0}, {0, 1}}, true);
  EXPECT_EQ(cellsOf(extended.gesture(EditorTool::quarter, hit)), (std::vector<Place>{{0, 0}, {1, 1}}));
  // Square, Erase and Cut pass over every cell between, row by row from the start.
  EXPECT_EQ(cellsOf(extended.gesture(EditorTool::toggle, hit)), (std::vector<Place>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 1}}));
  // Select has spanned its area already: it clicks where the cursor stands.
  EXPECT_EQ(cellsOf(extended.gesture(EditorTool::select, hit)), (std::vector<Place>{{1, 1}, {1, 1}}));
}

}  // namespace
}  // namespace kadrill
