#pragma once
// The glyph editor's commands, listed once: what each is called, shown as and bound to, when it
// may run and what it runs. The command palette, the menus and the inspector's buttons all read
// this table, so that one operation has one name and one route whichever control starts it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/glyph_action.h"

namespace kadrill {

class GlyphEditorSession;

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
};

struct EditorCommand {
  EditorOperation operation = EditorOperation::pickTool;
  // The palette's id ("editor.clearstyles"); empty for a command the palette does not offer.
  std::string id;
  std::string title;
  std::string symbol;
  std::optional<std::string> shortcut;  // shown only; the menu item that runs the command binds it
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

// The title of the command that switches the canvas between the shape and its cells.
std::string_view silhouetteCommandTitle(bool hideSilhouette);

}  // namespace kadrill
