#pragma once
// The one-click changes of a whole glyph, named by their stored and command forms
// ("embolden", "slantRight", "removeIsolated", …), and their application to one grid or to every
// upright glyph of a font.

#include <array>
#include <optional>
#include <string_view>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

enum class GlyphAction {
  embolden,
  thin,
  outline,
  dilate,
  erode,
  slantRight,
  slantLeft,
  flipHorizontal,
  flipVertical,
  shiftUp,
  shiftDown,
  shiftLeft,
  shiftRight,
  centerHorizontal,
  removeIsolated,
  invert,
  clear,
};

// Every action, in declaration order.
inline constexpr std::array<GlyphAction, 17> allGlyphActions = {GlyphAction::embolden,       GlyphAction::thin,
                                                                GlyphAction::outline,        GlyphAction::dilate,
                                                                GlyphAction::erode,          GlyphAction::slantRight,
                                                                GlyphAction::slantLeft,      GlyphAction::flipHorizontal,
                                                                GlyphAction::flipVertical,   GlyphAction::shiftUp,
                                                                GlyphAction::shiftDown,      GlyphAction::shiftLeft,
                                                                GlyphAction::shiftRight,     GlyphAction::centerHorizontal,
                                                                GlyphAction::removeIsolated, GlyphAction::invert,
                                                                GlyphAction::clear};

// The case name: the stored and command form, and the action's identity.
std::string_view glyphActionName(GlyphAction action);
// The action whose name is exactly the text (case-sensitive, no trimming).
std::optional<GlyphAction> glyphActionNamed(std::string_view name);
// The button and command title.
std::string_view glyphActionTitle(GlyphAction action);
// The name of the action's symbol image.
std::string_view glyphActionSystemImage(GlyphAction action);

// Applies the action to the grid. Only the slants read the document: they pivot about its row
// gridHeight − descenderRows − 1, whatever the grid's own height.
void applyGlyphAction(GlyphAction action, PixelGrid& grid, const PixelFontDocument& document);

namespace FontAutomation {

// Applies the action to every upright glyph, storing each result through the glyph setter: a
// glyph left empty is removed, an unchanged one changes nothing. Italic glyphs and the custom
// block are left alone.
void applyToAllGlyphs(GlyphAction action, PixelFontDocument& document);

}  // namespace FontAutomation

}  // namespace kadrill
