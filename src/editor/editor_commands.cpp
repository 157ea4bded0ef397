#include "editor/editor_commands.h"

#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/glyph_editor_session.h"
#include "editor/inspector/glyph_inspector_model.h"
#include "editor/screen/editor_screen_texts.h"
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
          {std::string(1, editorToolShortcut(tool))},
          EditorKeyScope::toolsMenu,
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
          {},
          EditorKeyScope::none,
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
  // Read only by the commands that need it: the font is copied out of the store.
  const auto weightsEven = [&session] { return GlyphInspectorModel::gridWeightsEven(session.font()); };
  switch (operation) {
    case EditorOperation::jumpToGlyph:
      return {operation,
              "editor.jumpglyph",
              "Jump to a glyph \u2026",
              "square.grid.3x3",
              {"Ctrl+G"},
              EditorKeyScope::screen,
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
              {},
              EditorKeyScope::none,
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
              {"Ctrl+C"},
              EditorKeyScope::editMenu,
              {"clipboard", "duplicate"},
              true,
              true,
              [](GlyphEditorSession& s) { s.copyGlyph(); }};
    case EditorOperation::toggleSilhouette:
      return silhouetteCommand(session.settings().boolValue(SettingsKey::editorHideSilhouette, false));
    case EditorOperation::resetZoom:
      return {operation,      "editor.zoomreset",
              "Reset zoom",   "minus.magnifyingglass",
              {"Ctrl+0"},     EditorKeyScope::screen,
              {"fit", "100"}, true,
              true,           [](GlyphEditorSession& s) { s.resetZoom(); }};
    case EditorOperation::resetShapes:
      return {operation,
              "editor.clearstyles",
              "Reset shapes",
              "arrow.uturn.backward",
              {},
              EditorKeyScope::none,
              {"styles", "reset"},
              true,
              !state.grid.styles.empty(),
              [](GlyphEditorSession& s) { s.resetShapes(); }};
    case EditorOperation::releaseCuts:
      return {operation,
              "editor.clearcuts",
              "Release cuts",
              "scissors",
              {},
              EditorKeyScope::none,
              {"seams"},
              true,
              !state.grid.cuts.empty(),
              [](GlyphEditorSession& s) { s.releaseCuts(); }};
    case EditorOperation::evenGrid:
      return {operation,
              "editor.gridreset",
              "Even grid",
              "square.grid.3x3",
              {},
              EditorKeyScope::none,
              {"weights", "columns", "rows"},
              true,
              !weightsEven(),
              [](GlyphEditorSession& s) { s.evenGrid(); }};
    case EditorOperation::resetGridWeights:
      return {operation,
              {},
              "Reset to even",
              "square.grid.3x3",
              {},
              EditorKeyScope::none,
              {},
              false,
              !weightsEven(),
              [](GlyphEditorSession& s) { s.resetGridWeights(); }};
    case EditorOperation::pasteGlyph: {
      // The palette lists it for a copied glyph; it runs, from any control, whenever there is
      // something to paste (with the Select tool, an area that was copied).
      const bool filled = session.clipboards().glyphClipboard().has_value();
      return {operation,
              "editor.pasteglyph",
              "Paste glyph",
              "doc.on.clipboard",
              {"Ctrl+V"},
              EditorKeyScope::editMenu,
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
              {"Left"},
              EditorKeyScope::screen,
              {"back"},
              listed,
              listed,
              [](GlyphEditorSession& s) { s.stepGlyph(-1); }};
    }
    case EditorOperation::nextGlyph: {
      const bool listed = session.navigationPlace().next.has_value();
      return {operation,        "editor.nextglyph",
              "Next character", "chevron.right",
              {"Right"},        EditorKeyScope::screen,
              {"forward"},      listed,
              listed,           [](GlyphEditorSession& s) { s.stepGlyph(+1); }};
    }
    case EditorOperation::zoomIn:
    case EditorOperation::zoomOut: {
      // Offered by the dock's buttons and the keys, not the palette.
      const bool in = operation == EditorOperation::zoomIn;
      return {operation,
              in ? "editor.zoomin" : "editor.zoomout",
              in ? "Zoom in" : "Zoom out",
              in ? "plus.magnifyingglass" : "minus.magnifyingglass",
              // Ctrl+= as well: the same key without Shift on common layouts.
              in ? std::vector<std::string>{"Ctrl++", "Ctrl+="} : std::vector<std::string>{"Ctrl+-"},
              EditorKeyScope::screen,
              {},
              false,
              in ? EditorScreenText::Zoom::canZoomIn(state.magnification) : EditorScreenText::Zoom::canZoomOut(state.magnification),
              [in](GlyphEditorSession& s) {
                const double magnification = s.state().magnification;
                if (in && EditorScreenText::Zoom::canZoomIn(magnification))
                  s.setMagnification(EditorScreenText::Zoom::zoomedIn(magnification));
                if (!in && EditorScreenText::Zoom::canZoomOut(magnification))
                  s.setMagnification(EditorScreenText::Zoom::zoomedOut(magnification));
              }};
    }
    // The area's commands, which the inspector's area tiles run. Copy and Paste are the glyph's
    // keys too: the glyph's commands copy and paste the area when there is one.
    case EditorOperation::duplicateArea:
      return {operation,
              {},
              "Duplicate area",
              "plus.square.on.square",
              {"Ctrl+D"},
              EditorKeyScope::screen,
              {},
              false,
              GlyphInspectorModel::areaHoldsDrawing(state.grid, state.area),
              [](GlyphEditorSession& s) { s.perform(GlyphInspectorAction::Kind::duplicateArea); }};
    case EditorOperation::copyArea:
      return {operation,
              {},
              "Copy area",
              "doc.on.doc",
              {"Ctrl+C"},
              EditorKeyScope::editMenu,
              {},
              false,
              GlyphInspectorModel::areaHoldsDrawing(state.grid, state.area),
              [](GlyphEditorSession& s) { s.perform(GlyphInspectorAction::Kind::copyArea); }};
    case EditorOperation::pasteArea:
      return {operation,
              {},
              "Paste area",
              "doc.on.clipboard",
              {"Ctrl+V"},
              EditorKeyScope::editMenu,
              {},
              false,
              session.clipboards().areaClipboard().has_value(),
              [](GlyphEditorSession& s) { s.perform(GlyphInspectorAction::Kind::pasteArea); }};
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
  commands.push_back(singleCommand(session, EditorOperation::zoomIn));
  commands.push_back(singleCommand(session, EditorOperation::zoomOut));
  for (const EditorOperation operation : {EditorOperation::duplicateArea, EditorOperation::copyArea, EditorOperation::pasteArea})
    commands.push_back(singleCommand(session, operation));
  return commands;
}

EditorCommand editorCommand(const GlyphEditorSession& session, EditorOperation operation) { return singleCommand(session, operation); }

std::string_view silhouetteCommandTitle(bool hideSilhouette) { return hideSilhouette ? "Show shape" : "Show cells"; }

void toggleSilhouette(Settings& settings) {
  settings.setBool(SettingsKey::editorHideSilhouette, !settings.boolValue(SettingsKey::editorHideSilhouette, false));
}

EditorCommand editorToolCommand(EditorTool tool) { return toolCommand(tool); }

EditorCommand silhouetteCommand(bool hideSilhouette) {
  return {EditorOperation::toggleSilhouette,
          "editor.silhouette",
          std::string(silhouetteCommandTitle(hideSilhouette)),
          "square.grid.3x3.fill",
          {"Ctrl+R"},
          EditorKeyScope::toolsMenu,
          {"rounding", "chamfer", "corners", "silhouette", "cells"},
          true,
          true,
          [](GlyphEditorSession& s) { s.toggleSilhouette(); }};
}

std::optional<std::string> shownKeys(const EditorCommand& command) {
  if (command.keys.empty()) return std::nullopt;
  const std::string& first = command.keys.front();
  if (first == "Left") return "\u2190";
  if (first == "Right") return "\u2192";
  return first;
}

}  // namespace kadrill
