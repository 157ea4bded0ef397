#include "editor/editor_commands.h"

#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/glyph_editor_session.h"
#include "editor/inspector/glyph_inspector_model.h"
#include "library/settings.h"
#include "model/glyph_action.h"

namespace kadrill {
namespace {

EditorCommand toolCommand(EditorTool tool) {
  const std::string title(editorToolTitle(tool));
  return {EditorOperation::pickTool,
          "editor.tool." + std::string(editorToolName(tool)),
          "Tool: " + title,
          std::string(editorToolSymbol(tool)),
          std::string(1, editorToolShortcut(tool)),
          {title, "tool"},
          true,
          true,
          [tool](GlyphEditorSession& s) { s.pickTool(tool); }};
}

}  // namespace

EditorCommand editorTransformCommand(GlyphAction action) {
  const std::string title(glyphActionTitle(action));
  return {EditorOperation::transform,
          "editor.transform." + std::string(glyphActionName(action)),
          "Transform: " + title,
          std::string(glyphActionSystemImage(action)),
          std::nullopt,
          {"transform", "glyph", title},
          true,
          true,
          [action](GlyphEditorSession& s) { s.applyTransform(action); }};
}

namespace {

// The commands that are one each, in palette order between the tools and the transforms.
constexpr EditorOperation singleOperations[] = {
    EditorOperation::jumpToGlyph,      EditorOperation::toggleUnderlay, EditorOperation::copyGlyph,   EditorOperation::toggleSilhouette,
    EditorOperation::resetZoom,        EditorOperation::resetShapes,    EditorOperation::releaseCuts, EditorOperation::evenGrid,
    EditorOperation::resetGridWeights, EditorOperation::pasteGlyph,
};

EditorCommand singleCommand(const GlyphEditorSession& session, EditorOperation operation) {
  const auto& state = session.state();
  const bool weightsEven = GlyphInspectorModel::gridWeightsEven(session.font());
  switch (operation) {
    case EditorOperation::jumpToGlyph:
      return {operation,
              "editor.jumpglyph",
              "Jump to a glyph \u2026",
              "square.grid.3x3",
              "Ctrl+G",
              {"go to", "list", "switch"},
              true,
              true,
              [](GlyphEditorSession& s) { s.setShowGlyphList(true); }};
    case EditorOperation::toggleUnderlay: {
      const bool hidden = state.underlayHidden;
      const bool listed = state.underlayCharacter.has_value();
      return {operation,
              "editor.underlay",
              hidden ? "Show underlay" : "Hide underlay",
              hidden ? "eye" : "eye.slash",
              std::nullopt,
              {"underlay", "letter", "reference", "template"},
              listed,
              listed,
              [](GlyphEditorSession& s) { s.toggleUnderlay(); }};
    }
    case EditorOperation::copyGlyph:
      return {operation,
              "editor.copyglyph",
              "Copy glyph",
              "doc.on.doc",
              "Ctrl+C",
              {"clipboard", "duplicate"},
              true,
              true,
              [](GlyphEditorSession& s) { s.copyGlyph(); }};
    case EditorOperation::toggleSilhouette: {
      const bool hidden = session.settings().boolValue(SettingsKey::editorHideSilhouette, false);
      return {operation,
              "editor.silhouette",
              std::string(silhouetteCommandTitle(hidden)),
              "square.grid.3x3.fill",
              "Ctrl+R",
              {"rounding", "chamfer", "corners", "silhouette", "cells"},
              true,
              true,
              [](GlyphEditorSession& s) { s.toggleSilhouette(); }};
    }
    case EditorOperation::resetZoom:
      return {operation,
              "editor.zoomreset",
              "Reset zoom",
              "minus.magnifyingglass",
              "Ctrl+0",
              {"fit", "100"},
              true,
              true,
              [](GlyphEditorSession& s) { s.resetZoom(); }};
    case EditorOperation::resetShapes:
      return {operation,
              "editor.clearstyles",
              "Reset shapes",
              "arrow.uturn.backward",
              std::nullopt,
              {"styles", "reset"},
              true,
              !state.grid.styles.empty(),
              [](GlyphEditorSession& s) { s.resetShapes(); }};
    case EditorOperation::releaseCuts:
      return {operation,
              "editor.clearcuts",
              "Release cuts",
              "scissors",
              std::nullopt,
              {"seams"},
              true,
              !state.grid.cuts.empty(),
              [](GlyphEditorSession& s) { s.releaseCuts(); }};
    case EditorOperation::evenGrid:
      return {operation,
              "editor.gridreset",
              "Even grid",
              "square.grid.3x3",
              std::nullopt,
              {"weights", "columns", "rows"},
              true,
              !weightsEven,
              [](GlyphEditorSession& s) { s.evenGrid(); }};
    case EditorOperation::resetGridWeights:
      return {operation, {}, "Reset to even", "square.grid.3x3", std::nullopt, {}, false, !weightsEven, [](GlyphEditorSession& s) {
                s.resetGridWeights();
              }};
    case EditorOperation::pasteGlyph: {
      // The palette lists it for a copied glyph; it runs, from any control, whenever there is
      // something to paste (with the Select tool, an area that was copied).
      const bool filled = session.clipboards().glyphClipboard().has_value();
      return {operation,
              "editor.pasteglyph",
              "Paste glyph",
              "doc.on.clipboard",
              "Ctrl+V",
              {"clipboard", "insert"},
              filled,
              GlyphInspectorModel::pasteAvailable(session.clipboards(), session.tools().tool()),
              [](GlyphEditorSession& s) { s.pasteGlyph(); }};
    }
    case EditorOperation::previousGlyph: {
      const bool listed = session.navigationPlace().previous.has_value();
      return {operation,
              "editor.previousglyph",
              "Previous character",
              "chevron.left",
              "\u2190",
              {"back"},
              listed,
              listed,
              [](GlyphEditorSession& s) { s.stepGlyph(-1); }};
    }
    case EditorOperation::nextGlyph: {
      const bool listed = session.navigationPlace().next.has_value();
      return {operation,
              "editor.nextglyph",
              "Next character",
              "chevron.right",
              "\u2192",
              {"forward"},
              listed,
              listed,
              [](GlyphEditorSession& s) { s.stepGlyph(+1); }};
    }
    case EditorOperation::pickTool:
      return toolCommand(session.tools().tool());
    case EditorOperation::transform:
      return editorTransformCommand(allGlyphActions.front());
  }
  return {};
}

}  // namespace

std::vector<EditorCommand> editorCommands(const GlyphEditorSession& session) {
  std::vector<EditorCommand> commands;
  for (const EditorTool tool : allEditorTools) commands.push_back(toolCommand(tool));
  for (const EditorOperation operation : singleOperations) commands.push_back(singleCommand(session, operation));
  for (const GlyphAction action : allGlyphActions) commands.push_back(editorTransformCommand(action));
  commands.push_back(singleCommand(session, EditorOperation::previousGlyph));
  commands.push_back(singleCommand(session, EditorOperation::nextGlyph));
  return commands;
}

EditorCommand editorCommand(const GlyphEditorSession& session, EditorOperation operation) { return singleCommand(session, operation); }

std::string_view silhouetteCommandTitle(bool hideSilhouette) { return hideSilhouette ? "Show shape" : "Show cells"; }

}  // namespace kadrill
