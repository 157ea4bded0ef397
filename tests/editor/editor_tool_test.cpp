/*
 * Checks the fixed facts about the editor's tools and the behaviour of the selection that sessions
 * share. The first test walks a table of expected rows beside allEditorTools and asks the lookup
 * functions about each tool. The second picks tools on an EditorToolSelection, reads back the
 * style each would draw with, and counts the Qt signals to tell a change of tool from a turn.
 */
#include "editor/editor_tool.h"

#include <gtest/gtest.h>

#include <vector>

namespace kadrill {
namespace {

TEST(EditorTool, TableOfTheTools) {
  // What one tool should report. The orientations are raw style codes in the order in which
  // repeated picks go through them, and group is an index into editorToolGroups().
  struct Row {
    EditorTool tool;
    const char* raw;
    const char* title;
    char shortcut;
    std::vector<std::uint8_t> orientations;
    int group;
  };
  // An oriented family's codes: by corner NE, SE, SW, NW, or by side N, E, S, W.
  const auto byCorner = [](PixelStyle (*shape)(PixelCorner)) {
    return std::vector<std::uint8_t>{shape(PixelCorner::ne).rawValue, shape(PixelCorner::se).rawValue, shape(PixelCorner::sw).rawValue,
                                     shape(PixelCorner::nw).rawValue};
  };
  const auto bySide = [](PixelStyle (*shape)(PixelSide)) {
    return std::vector<std::uint8_t>{shape(PixelSide::n).rawValue, shape(PixelSide::e).rawValue, shape(PixelSide::s).rawValue,
                                     shape(PixelSide::w).rawValue};
  };
  const std::vector<Row> rows = {
      {EditorTool::toggle, "toggle", "Square", '1', {}, 0},
      {EditorTool::round, "round", "Round", '2', {PixelStyle::round().rawValue}, 0},
      {EditorTool::chamfer, "chamfer", "Chamfer", '3', {PixelStyle::chamfered().rawValue}, 0},
      {EditorTool::quarter, "quarter", "Quarter", '4', byCorner(PixelStyle::quarterCircle), 0},
      {EditorTool::triangle, "triangle", "Triangle", '5', byCorner(PixelStyle::triangle), 0},
      {EditorTool::half, "half", "Half circle", '6', bySide(PixelStyle::halfCircle), 0},
      {EditorTool::inverted, "inverted", "Concave", '7', byCorner(PixelStyle::concave), 0},
      {EditorTool::erase, "erase", "Erase", '8', {}, 1},
      {EditorTool::line, "line", "Line", 'l', {}, 1},
      {EditorTool::stroke, "stroke", "Path", 'd', {}, 1},
      {EditorTool::cut, "cut", "Cut", 's', {}, 1},
      {EditorTool::select, "select", "Select", 'v', {}, 1},
      {EditorTool::raster, "raster", "Stretch grid", 'r', {}, 2},
  };
  // The loop indexes allEditorTools by row, so a different count has to stop the test here.
  ASSERT_EQ(rows.size(), allEditorTools.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(allEditorTools[i], row.tool);
    EXPECT_EQ(editorToolName(row.tool), row.raw);
    EXPECT_EQ(editorToolNamed(row.raw), row.tool);
    EXPECT_EQ(editorToolTitle(row.tool), row.title);
    EXPECT_EQ(editorToolShortcut(row.tool), row.shortcut);
    EXPECT_FALSE(editorToolSymbol(row.tool).empty());
    const auto styles = editorToolOrientations(row.tool);
    EXPECT_EQ(std::vector<std::uint8_t>(styles.begin(), styles.end()), row.orientations);
    const auto& group = editorToolGroups()[static_cast<std::size_t>(row.group)];
    EXPECT_NE(std::find(group.begin(), group.end(), row.tool), group.end());
  }
  // Each tool was found in its own group above, so a total equal to the number of rows leaves no
  // room for a tool listed twice.
  std::size_t grouped = 0;
  for (const auto& group : editorToolGroups()) grouped += group.size();
  EXPECT_EQ(grouped, rows.size());
  // The lookup goes by the raw name and minds the case: "Path" is only the title of the stroke
  // tool, so even its lower-case form finds nothing.
  EXPECT_EQ(editorToolNamed("path"), std::nullopt);
  EXPECT_EQ(editorToolNamed("Stroke"), std::nullopt);
  EXPECT_EQ(editorToolNamed(""), std::nullopt);
}

TEST(EditorToolSelection, PickingTheCurrentToolTurnsItThroughItsOrientations) {
  EditorToolSelection selection;
  int toolSignals = 0;
  int rotationSignals = 0;
  QObject::connect(&selection, &EditorToolSelection::toolChanged, [&] { ++toolSignals; });
  QObject::connect(&selection, &EditorToolSelection::rotationsChanged, [&] { ++rotationSignals; });
  EXPECT_EQ(selection.tool(), EditorTool::toggle);
  EXPECT_EQ(selection.styleForTool(EditorTool::toggle), std::nullopt);
  EXPECT_EQ(selection.styleForTool(EditorTool::select), std::nullopt);

  selection.pick(EditorTool::quarter);
  EXPECT_EQ(selection.tool(), EditorTool::quarter);
  // The pick that switches to a tool does not turn it, so the first orientation is still in place.
  EXPECT_EQ(selection.styleForTool(EditorTool::quarter), PixelStyle(3));  // NE
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    selection.pick(EditorTool::quarter);
    seen.push_back(selection.styleForTool(EditorTool::quarter)->rawValue);
  }
  // The list wraps: from 3 the four picks give 4, 5, 6 and 3 again.
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 3}));  // SE, SW, NW, NE
  EXPECT_EQ(toolSignals, 1);
  EXPECT_EQ(rotationSignals, 4);

  // A list of one style does not turn; a tool without one neither, and nothing is announced.
  for (EditorTool tool : {EditorTool::round, EditorTool::chamfer, EditorTool::erase}) {
    selection.pick(tool);
    // Taken after the first pick, so the signal for the change of tool is already counted and only
    // the second pick is measured.
    const int before = rotationSignals + toolSignals;
    const auto style = selection.styleForTool(tool);
    selection.pick(tool);
    EXPECT_EQ(selection.styleForTool(tool), style);
    EXPECT_EQ(rotationSignals + toolSignals, before);
  }

  // Each shape tool keeps its own orientation.
  selection.pick(EditorTool::triangle);
  // The pick before this one only switched to the tool, at code 7. These two turn it to 8 and 9,
  // and coming back from the half circle below turns nothing.
  selection.pick(EditorTool::triangle);
  selection.pick(EditorTool::triangle);
  selection.pick(EditorTool::half);
  selection.pick(EditorTool::triangle);
  EXPECT_EQ(selection.styleForTool(EditorTool::triangle), PixelStyle(9));  // SW
  EXPECT_EQ(selection.styleForTool(EditorTool::half), PixelStyle(15));
  EXPECT_EQ(selection.styleForTool(EditorTool::inverted), PixelStyle(11));
}

}  // namespace
}  // namespace kadrill
