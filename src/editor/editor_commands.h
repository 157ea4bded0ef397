#pragma once
// The glyph editor's commands, listed once: what each is called, shown as and bound to, when it
// may run and what it runs. The command palette, the menus, the screen's and the inspector's
// buttons and every key of the editor are made from this table, so that one operation has one
// name, one set of keys and one route whichever control starts it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_tool.h"
#include "model/glyph_action.h"

namespace kadrill {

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

// Who binds a command's keys, so that each key is bound once and answers where the command is
// reachable.
enum class EditorKeyScope : std::uint8_t {
  none,
  screen,     // the editor screen, while the focus is inside it
  toolsMenu,  // the Tools menu, on every screen: the tools and the canvas's view are the application's
  editMenu,   // the Edit menu's standard Copy and Paste, which hand the key to the editor
};

struct EditorCommand {
  EditorOperation operation = EditorOperation::pickTool;
  // The palette's id ("editor.clearstyles"); empty for a command the palette does not offer.
  std::string id;
  std::string title;
  std::string symbol;
  // The keys as Qt writes key sequences ("Ctrl+G"), bound by `keyScope`; the first is shown.
  std::vector<std::string> keys;
  EditorKeyScope keyScope = EditorKeyScope::none;
  std::vector<std::string> keywords;
  // Whether the palette offers it now: some commands only once there is something to act on (a
  // glyph to paste, an underlay to hide, a neighbour to step to).
  bool listed = true;
  // Whether a button may run it now: the resets grey out while there is nothing to reset, though
  // the palette keeps offering them.
  bool enabled = true;
  std::function<void(GlyphEditorSession&)> run;
};

// Every command as the session stands now, in palette order.
std::vector<EditorCommand> editorCommands(const GlyphEditorSession& session);
// The first command of the operation as the session stands now.
EditorCommand editorCommand(const GlyphEditorSession& session, EditorOperation operation);

// The command that applies one transform.
EditorCommand editorTransformCommand(GlyphAction action);
// The command that picks a tool, and the one that switches the canvas between the shape and its
// cells: neither needs a session, so the Tools menu is made from them on every screen.
EditorCommand editorToolCommand(EditorTool tool);
EditorCommand silhouetteCommand(bool hideSilhouette);
// What the command's first key is shown as beside its title: the arrows as arrows.
std::optional<std::string> shownKeys(const EditorCommand& command);

// The title of the command that switches the canvas between the shape and its cells.
std::string_view silhouetteCommandTitle(bool hideSilhouette);
// Switches the canvas between the shape and its cells, for every editor.
void toggleSilhouette(Settings& settings);

}  // namespace kadrill
