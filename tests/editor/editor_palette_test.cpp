/*
 * Checks the command list an editor session builds for the palette, and what its commands do when
 * run. A list is a snapshot: its titles and its set of commands reflect the session, the underlay
 * and the glyph clipboard at the time of the call, while running an entry acts on the live
 * session. Tests therefore fetch the list again after a change that should show in it, and look
 * entries up by id.
 */
#include <gtest/gtest.h>

#include <set>

#include "editor/glyph_editor_session.h"
#include "editor_test_support.h"
#include "library/settings.h"
#include "model/glyph_action.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

// Keeps the order of the list, so comparing the result with an expected vector checks order as
// well as content.
std::vector<std::string> ids(const std::vector<PaletteCommand>& commands) {
  std::vector<std::string> out;
  for (const auto& c : commands) out.push_back(c.id);
  return out;
}

// The result points into the caller's vector and is valid until that vector is assigned again or
// destroyed; an unknown id gives null, which is also how a test states that a command is absent.
const PaletteCommand* find(const std::vector<PaletteCommand>& commands, const std::string& id) {
  for (const auto& c : commands)
    if (c.id == id) return &c;
  return nullptr;
}

// The symbols the editor's commands name; the application's symbol table must resolve each.
std::set<std::string> symbolsOf(const std::vector<PaletteCommand>& commands) {
  // A set folds shared symbols into one: "square.grid.3x3" serves both the jump command and the
  // even grid command.
  std::set<std::string> out;
  for (const auto& c : commands) out.insert(c.symbol);
  return out;
}

TEST(EditorPalette, TheTableForGlyphA) {
  EditorWorld world(8, 8, 1);
  auto session = world.open("A");
  const auto commands = session->paletteCommands();

  // The expected order is tools, fixed editor commands, transforms, then navigation. Tools and
  // transforms come from their own tables, so a reordering there is followed here.
  std::vector<std::string> expected;
  for (const EditorTool tool : allEditorTools) expected.push_back("editor.tool." + std::string(editorToolName(tool)));
  for (const char* id : {"editor.jumpglyph", "editor.copyglyph", "editor.silhouette", "editor.zoomreset", "editor.clearstyles",
                         "editor.clearcuts", "editor.gridreset"})
    expected.push_back(id);
  for (const GlyphAction action : allGlyphActions) expected.push_back("editor.transform." + std::string(glyphActionName(action)));
  expected.push_back("editor.nextglyph");  // A is before B, and first
  EXPECT_EQ(ids(commands), expected);
  for (const auto& c : commands) {
    EXPECT_EQ(c.group, "Editor A") << c.id;
    EXPECT_FALSE(c.symbol.empty()) << c.id;
  }

  // An empty symbol means it is not compared in the loop; the two rows that leave it empty are
  // checked afterwards against the tool's and the action's own symbol functions. A missing
  // shortcut is compared too, as nullopt.
  struct Row {
    const char* id;
    const char* title;
    const char* symbol;
    std::optional<std::string> shortcut;
    std::vector<std::string> keywords;
  };
  const std::vector<Row> rows = {
      {"editor.tool.quarter", "Tool: Quarter", "", "4", {"Quarter", "tool"}},
      {"editor.jumpglyph", "Jump to a glyph \u2026", "square.grid.3x3", "Ctrl+G", {"go to", "list", "switch"}},
      {"editor.copyglyph", "Copy glyph", "doc.on.doc", "Ctrl+C", {"clipboard", "duplicate"}},
      {"editor.silhouette", "Show cells", "square.grid.3x3.fill", "Ctrl+R", {"rounding", "chamfer", "corners", "silhouette", "cells"}},
      {"editor.zoomreset", "Reset zoom", "minus.magnifyingglass", "Ctrl+0", {"fit", "100"}},
      {"editor.clearstyles", "Reset shapes", "arrow.uturn.backward", std::nullopt, {"styles", "reset"}},
      {"editor.clearcuts", "Release cuts", "scissors", std::nullopt, {"seams"}},
      {"editor.gridreset", "Even grid", "square.grid.3x3", std::nullopt, {"weights", "columns", "rows"}},
      {"editor.transform.embolden", "Transform: Bolder", "", std::nullopt, {"transform", "glyph", "Bolder"}},
      {"editor.nextglyph", "Next character", "chevron.right", "\u2192", {"forward"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const PaletteCommand* c = find(commands, row.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title, row.title);
    if (*row.symbol) {
      EXPECT_EQ(c->symbol, row.symbol);
    }
    EXPECT_EQ(c->shortcut, row.shortcut);
    EXPECT_EQ(c->keywords, row.keywords);
  }
  EXPECT_EQ(find(commands, "editor.tool.quarter")->symbol, editorToolSymbol(EditorTool::quarter));
  EXPECT_EQ(find(commands, "editor.transform.embolden")->symbol, glyphActionSystemImage(GlyphAction::embolden));
  // 13 tools, 7 editor commands, 17 transforms and 1 navigation command make 38. Adding a tool or
  // an action changes this sum even though the id comparison above adapts by itself.
  EXPECT_EQ(commands.size(), 13u + 7u + 17u + 1u);
}

TEST(EditorPalette, ConditionalCommandsAndTheirRuns) {
  EditorWorld world(8, 8, 1);
  auto session = world.open("B");
  // The second part of the key follows the glyph clipboard: it turns to "filled" after the copy
  // below, when a paste command also joins the list.
  EXPECT_EQ(session->paletteKey(), (std::vector<std::string>{"B", "empty"}));

  session->setUnderlay("O");
  // "B" has a neighbour on either side, so both navigation commands appear, unlike for "A", which
  // has no previous one.
  auto commands = session->paletteCommands();
  EXPECT_EQ(find(commands, "editor.underlay")->title, "Hide underlay");
  EXPECT_EQ(find(commands, "editor.underlay")->symbol, "eye.slash");
  ASSERT_NE(find(commands, "editor.previousglyph"), nullptr);
  EXPECT_EQ(find(commands, "editor.previousglyph")->symbol, "chevron.left");
  EXPECT_EQ(find(commands, "editor.previousglyph")->shortcut, "\u2190");
  EXPECT_NE(find(commands, "editor.nextglyph"), nullptr);
  EXPECT_EQ(find(commands, "editor.pasteglyph"), nullptr);

  find(commands, "editor.underlay")->run();
  EXPECT_TRUE(session->state().underlayHidden);
  find(commands, "editor.silhouette")->run();
  find(commands, "editor.copyglyph")->run();
  EXPECT_EQ(session->paletteKey(), (std::vector<std::string>{"B", "filled"}));
  // The list fetched earlier still carries the old titles; a new one is needed to see the underlay
  // and silhouette titles flip and the paste command appear.
  commands = session->paletteCommands();
  EXPECT_EQ(find(commands, "editor.underlay")->title, "Show underlay");
  EXPECT_EQ(find(commands, "editor.underlay")->symbol, "eye");
  EXPECT_EQ(find(commands, "editor.silhouette")->title, "Show shape");
  ASSERT_NE(find(commands, "editor.pasteglyph"), nullptr);
  EXPECT_EQ(find(commands, "editor.pasteglyph")->shortcut, "Ctrl+V");
  // Against the 38 for "A", the underlay, paste and previous commands are added: 13 + 9 + 17 + 2 =
  // 41.
  EXPECT_EQ(commands.size(), 13u + 9u + 17u + 2u);

  // Picking the current tool turns it; "Even grid" leaves no entry; "Reset shapes" always one.
  world.tools.setTool(EditorTool::quarter);
  // The tool has to be current already, set just above, for this run to turn the quarter to the se
  // corner.
  find(commands, "editor.tool.quarter")->run();
  EXPECT_EQ(world.tools.styleForTool(EditorTool::quarter), PixelStyle::quarterCircle(PixelCorner::se));
  world.changeOutside([](PixelFontDocument& font) { font.setColumnWeight(3, 1); });
  find(commands, "editor.gridreset")->run();
  EXPECT_EQ(world.font().columnWeights[1], 1);
  // The history must stay empty up to the shape reset, so that the count of 1 after it belongs to
  // that run alone, though the glyph has no shapes.
  EXPECT_TRUE(session->state().history.undoEntries.empty());
  find(commands, "editor.transform.embolden")->run();  // an empty glyph: nothing
  EXPECT_TRUE(session->state().history.undoEntries.empty());
  find(commands, "editor.clearstyles")->run();
  EXPECT_EQ(session->state().history.undoEntries.size(), 1u);
  find(commands, "editor.nextglyph")->run();
  EXPECT_EQ(session->state().character, "C");
  find(commands, "editor.jumpglyph")->run();
  EXPECT_TRUE(session->state().showGlyphList);

  // A command run after its editor is gone does nothing.
  session.reset();
  // The list outlives the session it came from, so its commands must cope with the session being
  // gone; the check is that this call returns without touching it.
  find(commands, "editor.clearcuts")->run();
}

TEST(EditorPalette, NavigationAtTheEnds) {
  EditorWorld world(8, 8, 1);
  auto session = world.open("A");
  const auto order = session->allCharacters();
  // With at least two characters, the last one is sure to have a previous one.
  ASSERT_GE(order.size(), 2u);
  session->setCharacter(order.back());
  auto commands = session->paletteCommands();
  EXPECT_NE(find(commands, "editor.previousglyph"), nullptr);
  EXPECT_EQ(find(commands, "editor.nextglyph"), nullptr);
  session->setCharacter("\u2603");  // not in the order: it stands where drawing it would list it, after the last
  commands = session->paletteCommands();
  EXPECT_NE(find(commands, "editor.previousglyph"), nullptr);
  EXPECT_EQ(find(commands, "editor.nextglyph"), nullptr);
}

// Pasting keeps the distance to the bottom edge. The ink is in row 2 of a 10-row grid, so it moves
// by the difference in height: 2 + (8 - 10) = 0 for 8 rows and 2 + (12 - 10) = 4 for 12 rows. In
// both cases 7 rows remain below it.
TEST(EditorPalette, PastingAGlyphOfAnotherHeight) {
  for (const auto& [rows, expectedTop] : {std::pair<std::int64_t, std::int64_t>{8, 0}, {12, 4}}) {
    EditorWorld world(8, rows, 1);
    world.clipboards.setGlyphClipboard(gridFromRows(8, 10, {"", "", "#"}));
    auto session = world.open("A");
    session->pasteGlyph();
    EXPECT_TRUE(session->state().grid.isInk(0, expectedTop)) << rows;
  }
}

TEST(EditorPalette, SymbolsNamed) {
  EditorWorld world(8, 8, 1);
  // A middle glyph, an underlay and a filled clipboard bring the conditional commands into the
  // list, so their symbols are there to be found. Other symbols may be present without failing the
  // test.
  auto session = world.open("B");
  session->setUnderlay("O");
  world.clipboards.setGlyphClipboard(PixelGrid(8, 8));
  const std::set<std::string> symbols = symbolsOf(session->paletteCommands());
  for (const char* name : {"eye.slash", "doc.on.clipboard", "chevron.left", "chevron.right", "scissors"})
    EXPECT_TRUE(symbols.count(name)) << name;
}

}  // namespace
}  // namespace kadrill
