/*
 * Builds the command rows of the glyph editor from the current session: the tools, the single
 * operations and the glyph transforms, each with its title, symbol, keys, flags and action. Titles
 * and flags are computed while a row is built, so a row kept across a state change shows the old
 * ones. The actions instead hold on to the session, the tool selection or the settings and work on
 * their state when run, so those objects must outlive the rows. The single-row functions and the
 * full list share the same builders, which keeps a button and the palette in agreement.
 */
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

// The shortcut is a single character, turned into a key string of length one. The action captures
// the selection by reference and the tool by value, so it stays valid after this function returns
// as long as the selection lives.
CommandRow toolCommand(EditorToolSelection& tools, EditorTool tool) {
  const std::string title(editorToolTitle(tool));
  return {"editor.tool." + std::string(editorToolName(tool)),
          "Tool: " + title,
          std::string(editorToolSymbol(tool)),
          {std::string(1, editorToolShortcut(tool))},
          KeyScope::menu,
          {title, "tool"},
          true,
          true,
          [&tools, tool] { tools.pick(tool); }};
}

}  // namespace

// Transforms carry no keys, hence the scope of none, and are both listed and enabled whatever the
// glyph holds.
CommandRow editorTransformCommand(GlyphEditorSession& session, GlyphAction action) {
  const std::string title(glyphActionTitle(action));
  return {"editor.transform." + std::string(glyphActionName(action)),
          "Transform: " + title,
          std::string(glyphActionSystemImage(action)),
          {},
          KeyScope::none,
          {"transform", "glyph", title},
          true,
          true,
          [s = &session, action] { s->applyTransform(action); }};
}

namespace {

// The commands that are one each, in palette order between the tools and the transforms.
constexpr EditorOperation singleOperations[] = {
    EditorOperation::jumpToGlyph,      EditorOperation::toggleUnderlay, EditorOperation::copyGlyph,   EditorOperation::toggleSilhouette,
    EditorOperation::resetZoom,        EditorOperation::resetShapes,    EditorOperation::releaseCuts, EditorOperation::evenGrid,
    EditorOperation::resetGridWeights, EditorOperation::pasteGlyph,
};

// Of the two flags before the action, the first says whether the palette lists the row and the
// second whether it can run. They differ for commands that stay listed while they have nothing to
// do, and for those offered only outside the palette.
CommandRow singleCommand(GlyphEditorSession& session, EditorOperation operation) {
  // Read while the row is built; no action captures it, since an action goes through the session
  // again when it runs.
  const auto& state = session.state();
  // Read only by the commands that need it: the font is copied out of the store.
  const auto weightsEven = [&session] { return GlyphInspectorModel::gridWeightsEven(session.font()); };
  switch (operation) {
    case EditorOperation::jumpToGlyph:
      return {"editor.jumpglyph",
              "Jump to a glyph \u2026",
              "square.grid.3x3",
              {"Ctrl+G"},
              KeyScope::screen,
              {"go to", "list", "switch"},
              true,
              true,
              [s = &session] { s->setShowGlyphList(true); }};
    case EditorOperation::toggleUnderlay: {
      // Title and symbol name what the next run will do, so a hidden underlay gives "Show
      // underlay". Without an underlay character the row is neither listed nor enabled.
      const bool hidden = state.underlayHidden;
      const bool listed = state.underlayCharacter.has_value();
      return {"editor.underlay",
              hidden ? "Show underlay" : "Hide underlay",
              hidden ? "eye" : "eye.slash",
              {},
              KeyScope::none,
              {"underlay", "letter", "reference", "template"},
              listed,
              listed,
              [s = &session] { s->toggleUnderlay(); }};
    }
    case EditorOperation::copyGlyph:
      return {"editor.copyglyph",
              "Copy glyph",
              "doc.on.doc",
              {"Ctrl+C"},
              KeyScope::editMenu,
              {"clipboard", "duplicate"},
              true,
              true,
              [s = &session] { s->copyGlyph(); }};
    case EditorOperation::toggleSilhouette:
      // This state lives in the settings, not in the session, so the row is built by a function
      // that can also serve callers without a session.
      return silhouetteCommand(session.settings());
    case EditorOperation::resetZoom:
      return {"editor.zoomreset",
              "Reset zoom",
              "minus.magnifyingglass",
              {"Ctrl+0"},
              KeyScope::screen,
              {"fit", "100"},
              true,
              true,
              [s = &session] { s->resetZoom(); }};
    // Stays listed when the grid has no styles, but is then disabled.
    case EditorOperation::resetShapes:
      return {"editor.clearstyles",
              "Reset shapes",
              "arrow.uturn.backward",
              {},
              KeyScope::none,
              {"styles", "reset"},
              true,
              !state.grid.styles.empty(),
              [s = &session] { s->resetShapes(); }};
    case EditorOperation::releaseCuts:
      return {
          "editor.clearcuts", "Release cuts", "scissors", {}, KeyScope::none, {"seams"}, true, !state.grid.cuts.empty(), [s = &session] {
            s->releaseCuts();
          }};
    case EditorOperation::evenGrid:
      return {"editor.gridreset",
              "Even grid",
              "square.grid.3x3",
              {},
              KeyScope::none,
              {"weights", "columns", "rows"},
              true,
              !weightsEven(),
              [s = &session] { s->evenGrid(); }};
    // Shares the condition of the even grid command but calls a different session method. It has
    // an empty identifier and stays out of the palette.
    case EditorOperation::resetGridWeights:
      return {
          {}, "Reset to even", "square.grid.3x3", {}, KeyScope::none, {}, false, !weightsEven(), [s = &session] { s->resetGridWeights(); }};
    case EditorOperation::pasteGlyph: {
      // The palette lists it for a copied glyph; it runs, from any control, whenever there is
      // something to paste (with the Select tool, an area that was copied).
      const bool filled = session.clipboards().glyphClipboard().has_value();
      return {"editor.pasteglyph",
              "Paste glyph",
              "doc.on.clipboard",
              {"Ctrl+V"},
              KeyScope::editMenu,
              {"clipboard", "insert"},
              filled,
              GlyphInspectorModel::pasteAvailable(session.clipboards(), session.tools().tool()),
              [s = &session] { s->pasteGlyph(); }};
    }
    // At the first glyph, where no previous one exists, the row is neither listed nor enabled. The
    // next glyph's row mirrors this at the other end.
    case EditorOperation::previousGlyph: {
      const bool listed = session.navigationPlace().previous.has_value();
      return {"editor.previousglyph",
              "Previous character",
              "chevron.left",
              {"Left"},
              KeyScope::screen,
              {"back"},
              listed,
              listed,
              [s = &session] { s->stepGlyph(-1); }};
    }
    case EditorOperation::nextGlyph: {
      const bool listed = session.navigationPlace().next.has_value();
      return {
          "editor.nextglyph", "Next character", "chevron.right", {"Right"}, KeyScope::screen, {"forward"}, listed, listed, [s = &session] {
            s->stepGlyph(+1);
          }};
    }
    case EditorOperation::zoomIn:
    case EditorOperation::zoomOut: {
      // Offered by the dock's buttons and the keys, not the palette.
      const bool in = operation == EditorOperation::zoomIn;
      return {in ? "editor.zoomin" : "editor.zoomout",
              in ? "Zoom in" : "Zoom out",
              in ? "plus.magnifyingglass" : "minus.magnifyingglass",
              // Ctrl+= as well: the same key without Shift on common layouts.
              in ? std::vector<std::string>{"Ctrl++", "Ctrl+="} : std::vector<std::string>{"Ctrl+-"},
              KeyScope::screen,
              {},
              false,
              in ? EditorScreenText::Zoom::canZoomIn(state.magnification) : EditorScreenText::Zoom::canZoomOut(state.magnification),
              [s = &session, in] {
                // The magnification is read and tested again here because the row's flag dates
                // from when it was built. If a key runs the same row several times, the zoom still
                // stops at its limit.
                const double magnification = s->state().magnification;
                if (in && EditorScreenText::Zoom::canZoomIn(magnification))
                  s->setMagnification(EditorScreenText::Zoom::zoomedIn(magnification));
                if (!in && EditorScreenText::Zoom::canZoomOut(magnification))
                  s->setMagnification(EditorScreenText::Zoom::zoomedOut(magnification));
              }};
    }
    // The area's commands, which the inspector's area tiles run. Copy and Paste are the glyph's
    // keys too: the glyph's commands copy and paste the area when there is one.
    case EditorOperation::duplicateArea:
      // The area rows have empty identifiers and run through the session's perform, with the
      // inspector's action kinds. Duplicating and copying need an area that holds some drawing.
      return {{},
              "Duplicate area",
              "plus.square.on.square",
              {"Ctrl+D"},
              KeyScope::screen,
              {},
              false,
              GlyphInspectorModel::areaHoldsDrawing(state.grid, state.area),
              [s = &session] { s->perform(GlyphInspectorAction::Kind::duplicateArea); }};
    case EditorOperation::copyArea:
      return {{},
              "Copy area",
              "doc.on.doc",
              {"Ctrl+C"},
              KeyScope::editMenu,
              {},
              false,
              GlyphInspectorModel::areaHoldsDrawing(state.grid, state.area),
              [s = &session] { s->perform(GlyphInspectorAction::Kind::copyArea); }};
    // The flag depends on the area clipboard alone, not on whether an area is selected now.
    case EditorOperation::pasteArea:
      return {{},
              "Paste area",
              "doc.on.clipboard",
              {"Ctrl+V"},
              KeyScope::editMenu,
              {},
              false,
              session.clipboards().areaClipboard().has_value(),
              [s = &session] { s->perform(GlyphInspectorAction::Kind::pasteArea); }};
    // The operation names no particular tool, so the row is that of the tool picked at the moment.
    // For a given tool there is editorToolCommand.
    case EditorOperation::pickTool:
      return toolCommand(session.tools(), session.tools().tool());
    // Likewise no action is named, so the first glyph action stands in; editorTransformCommand
    // takes a specific one.
    case EditorOperation::transform:
      return editorTransformCommand(session, allGlyphActions.front());
  }
  // An operation outside the cases yields a default row.
  return {};
}

}  // namespace

// Ctrl+C and Ctrl+V each occur on two rows of the result, the glyph's and the area's, so the keys
// are not unique across the list. Building it also asks twice whether the grid weights are even,
// and each time the font is copied, which makes the call more than a cheap lookup.
std::vector<CommandRow> editorCommands(GlyphEditorSession& session) {
  std::vector<CommandRow> commands;
  for (const EditorTool tool : allEditorTools) commands.push_back(toolCommand(session.tools(), tool));
  for (const EditorOperation operation : singleOperations) commands.push_back(singleCommand(session, operation));
  for (const GlyphAction action : allGlyphActions) commands.push_back(editorTransformCommand(session, action));
  commands.push_back(singleCommand(session, EditorOperation::previousGlyph));
  commands.push_back(singleCommand(session, EditorOperation::nextGlyph));
  commands.push_back(singleCommand(session, EditorOperation::zoomIn));
  commands.push_back(singleCommand(session, EditorOperation::zoomOut));
  // These come last and are not listed in the palette.
  for (const EditorOperation operation : {EditorOperation::duplicateArea, EditorOperation::copyArea, EditorOperation::pasteArea})
    commands.push_back(singleCommand(session, operation));
  return commands;
}

CommandRow editorCommand(GlyphEditorSession& session, EditorOperation operation) { return singleCommand(session, operation); }

// The title names the result of the next run: while the silhouette is hidden it offers to show the
// shape, otherwise the cells.
std::string_view silhouetteCommandTitle(bool hideSilhouette) { return hideSilhouette ? "Show shape" : "Show cells"; }

// A setting never stored counts as false, so the first toggle stores true. The fallback has to
// match the one silhouetteCommand reads for its title, or title and effect would disagree.
void toggleSilhouette(Settings& settings) {
  settings.setBool(SettingsKey::editorHideSilhouette, !settings.boolValue(SettingsKey::editorHideSilhouette, false));
}

CommandRow editorToolCommand(EditorToolSelection& tools, EditorTool tool) { return toolCommand(tools, tool); }

// The title is fixed when the row is built, while the action reads the setting afresh. Running an
// old row twice therefore toggles there and back, but its title does not follow.
CommandRow silhouetteCommand(Settings& settings) {
  return {"editor.silhouette",
          std::string(silhouetteCommandTitle(settings.boolValue(SettingsKey::editorHideSilhouette, false))),
          "square.grid.3x3.fill",
          {"Ctrl+R"},
          KeyScope::menu,
          {"rounding", "chamfer", "corners", "silhouette", "cells"},
          true,
          true,
          [&settings] { toggleSilhouette(settings); }};
}

}  // namespace kadrill
