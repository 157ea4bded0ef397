// The editor's commands for the command palette and the menus: every tool, the glyph commands,
// every transform and the glyph navigation. The shortcuts are only shown here; the menus bind
// the keys.

#include <algorithm>

#include "editor/glyph_editor_session.h"
#include "library/settings.h"
#include "model/glyph_action.h"

namespace kadrill {

std::vector<std::string> GlyphEditorSession::paletteKey() const {
  return {state_.character, clipboards_.glyphClipboard() ? "filled" : "empty"};
}

std::vector<PaletteCommand> GlyphEditorSession::paletteCommands() {
  const std::string group = "Editor " + state_.character;
  // A command run after the session is gone does nothing.
  const QPointer<GlyphEditorSession> guard(this);
  const auto running = [guard](auto operation) {
    return [guard, operation] {
      if (guard) operation(*guard);
    };
  };
  std::vector<PaletteCommand> commands;
  const auto add = [&](std::string id, std::string title, std::string symbol, std::optional<std::string> shortcut,
                       std::vector<std::string> keywords, std::function<void()> run) {
    commands.push_back(PaletteCommand{std::move(id), std::move(title), group, std::move(symbol), std::move(shortcut), std::move(keywords),
                                      std::move(run)});
  };

  for (const EditorTool tool : allEditorTools) {
    const std::string title(editorToolTitle(tool));
    add("editor.tool." + std::string(editorToolName(tool)), "Tool: " + title, std::string(editorToolSymbol(tool)),
        std::string(1, editorToolShortcut(tool)), {title, "tool"}, running([tool](GlyphEditorSession& s) { s.pickTool(tool); }));
  }

  add("editor.jumpglyph", "Jump to a glyph \u2026", "square.grid.3x3", "Ctrl+G", {"go to", "list", "switch"},
      running([](GlyphEditorSession& s) { s.setShowGlyphList(true); }));
  if (state_.underlayCharacter) {
    const bool hidden = state_.underlayHidden;
    add("editor.underlay", hidden ? "Show underlay" : "Hide underlay", hidden ? "eye" : "eye.slash", std::nullopt,
        {"underlay", "letter", "reference", "template"}, running([](GlyphEditorSession& s) { s.toggleUnderlay(); }));
  }
  add("editor.copyglyph", "Copy glyph", "doc.on.doc", "Ctrl+C", {"clipboard", "duplicate"},
      running([](GlyphEditorSession& s) { s.copyGlyph(); }));
  const bool cellsShown = settings_.boolValue(SettingsKey::editorHideSilhouette, false);
  add("editor.silhouette", cellsShown ? "Show shape" : "Show cells", "square.grid.3x3.fill", "Ctrl+R",
      {"rounding", "chamfer", "corners", "silhouette", "cells"}, running([](GlyphEditorSession& s) { s.toggleSilhouette(); }));
  add("editor.zoomreset", "Reset zoom", "minus.magnifyingglass", "Ctrl+0", {"fit", "100"},
      running([](GlyphEditorSession& s) { s.resetZoom(); }));
  add("editor.clearstyles", "Reset shapes", "arrow.uturn.backward", std::nullopt, {"styles", "reset"},
      running([](GlyphEditorSession& s) { s.clearStyles(); }));
  add("editor.clearcuts", "Release cuts", "scissors", std::nullopt, {"seams"}, running([](GlyphEditorSession& s) { s.clearCuts(); }));
  add("editor.gridreset", "Even grid", "square.grid.3x3", std::nullopt, {"weights", "columns", "rows"},
      running([](GlyphEditorSession& s) { s.resetGridToEven(); }));
  if (clipboards_.glyphClipboard())
    add("editor.pasteglyph", "Paste glyph", "doc.on.clipboard", "Ctrl+V", {"clipboard", "insert"},
        running([](GlyphEditorSession& s) { s.pasteGlyph(); }));

  for (const GlyphAction action : allGlyphActions) {
    const std::string title(glyphActionTitle(action));
    add("editor.transform." + std::string(glyphActionName(action)), "Transform: " + title, std::string(glyphActionSystemImage(action)),
        std::nullopt, {"transform", "glyph", title}, running([action](GlyphEditorSession& s) { s.applyTransform(action); }));
  }

  const GlyphNavigation::Place place = navigationPlace();
  if (place.previous)
    add("editor.previousglyph", "Previous character", "chevron.left", "\u2190", {"back"},
        running([](GlyphEditorSession& s) { s.stepGlyph(-1); }));
  if (place.next)
    add("editor.nextglyph", "Next character", "chevron.right", "\u2192", {"forward"},
        running([](GlyphEditorSession& s) { s.stepGlyph(+1); }));
  return commands;
}

}  // namespace kadrill
