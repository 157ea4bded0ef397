/*
 * Runs the editor's reset operations through the command object made for a session and compares
 * the enabled flag, the undo history, the glyph and the grid weights with a table. A row prepares
 * the font, opens a session on "a", takes the command, runs it and then asks for a new one. The
 * command is run even where it is disabled, which fixes what the palette's always offered entries
 * do.
 */
#include "editor/editor_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/inspector/glyph_inspector_model.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

// An "a" with one shaped cell and one cut.
PixelGrid shapedAndCut() {
  PixelGrid grid = gridFromRows(8, 10, {"", "", "", ".####..."});
  // A style and a cut together let the same glyph serve the shape and the cut rows.
  grid.setStyle(1, 1, 3);
  grid.cuts[PixelGrid::cellKey(2, 3)] = PixelCuts::left.rawValue;
  return grid;
}

// The resets the palette offers always and the inspector's buttons only while there is something
// to reset: each one operation, whichever control runs it.
TEST(EditorCommands, TheResetsAreEnabledByWhatTheyResetAndRunOneOperation) {
  struct Case {
    const char* name;
    EditorOperation operation;
    std::function<void(PixelFontDocument&)> prepare;
    bool enabled;
    std::size_t entries;  // undo entries after a run
    bool glyphWritten;
    bool weightsEven;  // after a run
  };
  const auto plainGlyph = [](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"", "", "", ".####..."}), "a"); };
  const auto shaped = [](PixelFontDocument& font) { font.setGlyph(shapedAndCut(), "a"); };
  // Gaps and boundary shifts are not weights: this font already counts as even, so the weight
  // resets stay disabled for it.
  const auto gapsOnly = [](PixelFontDocument& font) {
    font.setColumnGap(3, 0.5);
    font.setRowBoundaryShift(2, 0.25);
  };
  const auto heavyRow = [](PixelFontDocument& font) { font.setRowWeight(2, 1); };
  // Shape, cut and weight resets record one entry even with nothing to reset, while evenGrid
  // records none even when it changes the row weight of 2.
  const std::vector<Case> cases = {
      {"reset shapes without shapes", EditorOperation::resetShapes, plainGlyph, false, 1, false, true},
      {"reset shapes", EditorOperation::resetShapes, shaped, true, 1, true, true},
      {"release cuts without cuts", EditorOperation::releaseCuts, plainGlyph, false, 1, false, true},
      {"release cuts", EditorOperation::releaseCuts, shaped, true, 1, true, true},
      {"even grid with gaps and shifts only", EditorOperation::evenGrid, gapsOnly, false, 0, false, true},
      {"even grid", EditorOperation::evenGrid, heavyRow, true, 0, false, true},
      {"reset grid weights with gaps and shifts only", EditorOperation::resetGridWeights, gapsOnly, false, 1, false, true},
      {"reset grid weights", EditorOperation::resetGridWeights, heavyRow, true, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for every row starts the undo history at zero, so entries is an absolute count.
    EditorWorld world;
    world.changeOutside(c.prepare);
    auto session = world.open("a");
    const CommandRow command = editorCommand(*session, c.operation);
    EXPECT_EQ(command.enabled, c.enabled);
    const PixelGrid before = world.font().glyph("a");
    command.run();
    EXPECT_EQ(session->state().history.undoEntries.size(), c.entries);
    EXPECT_EQ(world.font().glyph("a") != before, c.glyphWritten);
    EXPECT_EQ(GlyphInspectorModel::gridWeightsEven(world.font()), c.weightsEven);
    // The flag in the earlier command was read before the run, so a new command is needed to see
    // the new state.
    EXPECT_FALSE(editorCommand(*session, c.operation).enabled);  // nothing left to reset
  }
}

}  // namespace
}  // namespace kadrill
