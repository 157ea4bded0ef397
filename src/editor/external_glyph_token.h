#pragma once
// Everything outside the editor that decides what its working grid should be. When a freshly
// made token differs from the last one seen, the edited glyph changed outside the editor.

#include <optional>
#include <string_view>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

struct ExternalGlyphToken {
  std::optional<PixelGrid> upright;
  std::optional<PixelGrid> italic;
  std::int64_t gridWidth = 0;
  std::int64_t gridHeight = 0;
  std::int64_t descenderRows = 0;
  std::int64_t slantMaxDegrees = 0;
  bool editingItalic = false;

  static ExternalGlyphToken make(const PixelFontDocument& font, std::string_view character, bool editingItalic) {
    ExternalGlyphToken token;
    if (auto found = font.glyphs.find(std::string(character)); found != font.glyphs.end()) token.upright = found->second;
    if (auto found = font.italicGlyphs.find(std::string(character)); found != font.italicGlyphs.end()) token.italic = found->second;
    token.gridWidth = font.gridWidth;
    token.gridHeight = font.gridHeight;
    token.descenderRows = font.descenderRows;
    token.slantMaxDegrees = font.slantMaxDegrees;
    token.editingItalic = editingItalic;
    return token;
  }

  friend bool operator==(const ExternalGlyphToken&, const ExternalGlyphToken&) = default;
};

}  // namespace kadrill
