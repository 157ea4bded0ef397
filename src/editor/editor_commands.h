#pragma once
// The glyph editor's rows of the command table: what each of its commands is called, shown as and
// bound to, when it may run and what it runs. The command palette, the menus, the screen's and the
// inspector's buttons and every key of the editor are made from these rows, so that one operation
// has one name, one set of keys and one route whichever control starts it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_tool.h"
#include "model/glyph_action.h"
#include "ui/command_table.h"

namespace kadrill {

class EditorToolSelection;
class GlyphEditorSession;
class Settings;

// The editor's operations that more than one control starts, by their one name in code. The tools
// and the transforms are a command each, under the operation that picks or applies them.
enum class EditorOperation : std::uint8_t {
  pickTool,
  jumpToGlyph,
  toggleUnderlay,
  copyGlyph,
  toggleSilhouette,
  resetZoom,
  resetShapes,
  releaseCuts,
  evenGrid,          // no undo entry, as the font settings' reset
  resetGridWeights,  // the same reset with an undo entry, for the stretch grid's own button
  pasteGlyph,
  transform,
  previousGlyph,
  nextGlyph,
  zoomIn,
  zoomOut,
  duplicateArea,
  copyArea,
  pasteArea,
};

inline constexpr EditorOperation allEditorOperations[] = {
    EditorOperation::pickTool,         EditorOperation::jumpToGlyph,      EditorOperation::toggleUnderlay, EditorOperation::copyGlyph,
    EditorOperation::toggleSilhouette, EditorOperation::resetZoom,        EditorOperation::resetShapes,    EditorOperation::releaseCuts,
    EditorOperation::evenGrid,         EditorOperation::resetGridWeights, EditorOperation::pasteGlyph,     EditorOperation::transform,
    EditorOperation::previousGlyph,    EditorOperation::nextGlyph,        EditorOperation::zoomIn,         EditorOperation::zoomOut,
    EditorOperation::duplicateArea,    EditorOperation::copyArea,         EditorOperation::pasteArea,
};

// Every command as the session stands now, in palette order, each running on `session`.
std::vector<CommandRow> editorCommands(GlyphEditorSession& session);
// The first command of the operation as the session stands now.
CommandRow editorCommand(GlyphEditorSession& session, EditorOperation operation);

// The command that applies one transform.
CommandRow editorTransformCommand(GlyphEditorSession& session, GlyphAction action);
// The command that picks a tool, and the one that switches the canvas between the shape and its
// cells: what they run is the application's (the shared tool selection, the settings), so the
// Tools menu is made from them on every screen.
CommandRow editorToolCommand(EditorToolSelection& tools, EditorTool tool);
CommandRow silhouetteCommand(Settings& settings);

// The title of the command that switches the canvas between the shape and its cells.
std::string_view silhouetteCommandTitle(bool hideSilhouette);
// Switches the canvas between the shape and its cells, for every editor.
void toggleSilhouette(Settings& settings);

}  // namespace kadrill
