#pragma once
// The automation screen's state and actions, without a window: the overwrite switch, the font as
// it stood before the last action (one level of undo) and the report of that action. Each action
// reads the whole font, keeps it as the backup, runs one operation on a copy and writes the copy
// back once; the undo writes the backup back. Neither stamps a date: the store dates every
// changed font it takes, so an undone font carries a fresh date and wins over the action's
// result wherever sync already carried it, and it drops a write that changes nothing.

#include <array>
#include <optional>
#include <string>

#include "library/font_store_values.h"
#include "model/font_automation.h"
#include "model/glyph_action.h"
#include "model/pixel_font_document.h"

namespace kadrill {

class AutomationController {
 public:
  // The actions offered for the whole font, in their order on screen.
  static constexpr std::array<GlyphAction, 13> batchActions = {
      GlyphAction::embolden,   GlyphAction::thin,      GlyphAction::outline,          GlyphAction::dilate,         GlyphAction::erode,
      GlyphAction::slantRight, GlyphAction::slantLeft, GlyphAction::centerHorizontal, GlyphAction::removeIsolated, GlyphAction::shiftUp,
      GlyphAction::shiftDown,  GlyphAction::shiftLeft, GlyphAction::shiftRight};
  // The result preview's sample, before it is mapped onto the drawn glyphs.
  static constexpr std::string_view previewSample = "AaBb\u00C4\u00E4 019";

  explicit AutomationController(FontBinding font);

  bool overwriteExisting() const { return overwriteExisting_; }
  void setOverwriteExisting(bool overwrite) { overwriteExisting_ = overwrite; }
  const std::optional<std::string>& lastAction() const { return lastAction_; }
  const std::optional<PixelFontDocument>& backup() const { return backup_; }
  bool canUndo() const { return backup_.has_value(); }

  // "Derive umlauts automatically": the dieresis alone. "Derive accented letters": all seven
  // accents. Each report counts where each letter went, so one that made nothing says why.
  void deriveUmlauts();
  void deriveAccents();
  // One batch button: the action on every upright glyph.
  void applyToAll(GlyphAction action);
  // Writes the backup back and forgets it and the report; nothing without a backup.
  void undoLastAction();

  // "3 derived · 1 already drawn · …": the non-empty lists, in this order.
  static std::string accentReport(const FontAutomation::AccentReport& report);
  // "“Bolder” applied to all glyphs".
  static std::string applyReport(GlyphAction action);
  // The sample mapped onto the font's drawn glyphs.
  static std::string previewText(const PixelFontDocument& font);

 private:
  template <class Operation>
  void run(Operation operation);

  FontBinding font_;
  bool overwriteExisting_ = false;
  std::optional<std::string> lastAction_;
  std::optional<PixelFontDocument> backup_;
};

}  // namespace kadrill
