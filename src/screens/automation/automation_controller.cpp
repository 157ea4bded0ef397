/*
 * Turns each whole-font action into a short lambda that changes a document in place and returns
 * its report, and passes the lambda to run, which does the reading and writing. The report goes
 * from there to lastAction_, where the sheet picks it up. A second action replaces the backup of
 * the first, so undoLastAction can only go back one step.
 */
#include "screens/automation/automation_controller.h"

#include <utility>
#include <vector>

namespace kadrill {

AutomationController::AutomationController(FontBinding font) : font_(std::move(font)) {}

template <class Operation>
void AutomationController::run(Operation operation) {
  // The backup is replaced before font_.set and the report after it, so code that font_.set calls
  // into would see the new backup beside the previous report.
  backup_ = font_.get();
  PixelFontDocument changed = *backup_;
  std::string report = operation(changed);
  font_.set(changed);
  lastAction_ = std::move(report);
}

void AutomationController::deriveUmlauts() {
  run([this](PixelFontDocument& font) {
    return accentReport(FontAutomation::deriveAccents(font, {FontAutomation::Accent::dieresis}, overwriteExisting_));
  });
}

void AutomationController::deriveAccents() {
  run([this](PixelFontDocument& font) {
    const std::vector<FontAutomation::Accent> accents(FontAutomation::allAccents.begin(), FontAutomation::allAccents.end());
    return accentReport(FontAutomation::deriveAccents(font, accents, overwriteExisting_));
  });
}

void AutomationController::applyToAll(GlyphAction action) {
  run([action](PixelFontDocument& font) {
    FontAutomation::applyToAllGlyphs(action, font);
    return applyReport(action);
  });
}

void AutomationController::undoLastAction() {
  if (!backup_) return;
  // Moving from the optional's value leaves the optional engaged, so the reset is needed for
  // canUndo to turn false. Both resets come before font_.set, so code called from it already finds
  // nothing to undo.
  const PixelFontDocument restored = std::move(*backup_);
  backup_.reset();
  lastAction_.reset();
  font_.set(restored);
}

std::string AutomationController::accentReport(const FontAutomation::AccentReport& report) {
  const std::pair<const std::vector<std::string>*, std::string_view> parts[] = {
      {&report.derived, " derived"},
      {&report.alreadyDrawn, " already drawn"},
      {&report.noBase, " without a base letter"},
      {&report.noRoom, " need more room above \u2014 raise the grid height in Font Settings"},
  };
  std::string text;
  for (const auto& [letters, words] : parts) {
    // Empty lists leave no trace: 3 derived and 1 without a base letter gives "3 derived · 1
    // without a base letter". Four empty lists give an empty string, which still counts as a
    // report.
    if (letters->empty()) continue;
    if (!text.empty()) text += " \u00B7 ";
    text += std::to_string(letters->size());
    text += words;
  }
  return text;
}

std::string AutomationController::applyReport(GlyphAction action) {
  return "\u201C" + std::string(glyphActionTitle(action)) + "\u201D applied to all glyphs";
}

std::string AutomationController::previewText(const PixelFontDocument& font) { return font.drawableText(previewSample); }

}  // namespace kadrill
