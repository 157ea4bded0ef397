#pragma once
// A bitmap font file (BDF, PCF, also gzip-compressed PCF) as FreeType reads it: every character
// of its character map with the monochrome bitmap of the font's first strike. The text engine's
// FontFace takes outline fonts only; this is its counterpart for fonts made of pixels, so that
// imported and exported bitmap fonts can be held against what FreeType itself makes of them.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/codec.h"

namespace kadrill::TextEngine {

struct BitmapGlyph {
  std::uint32_t code = 0;   // the character code in the font's character map
  std::uint32_t index = 0;  // the glyph index
  int advance = 0;          // whole pixels
  int left = 0;             // from the origin to the bitmap's left edge
  int top = 0;              // from the baseline up to the bitmap's top edge
  int width = 0;
  int height = 0;
  std::vector<bool> ink;  // width × height pixels, rows top first
};

struct BitmapFont {
  long glyphCount = 0;              // FreeType's count of glyphs in the face
  bool unicode = false;             // the character map holds Unicode code points
  std::vector<BitmapGlyph> glyphs;  // in character-code order
};

// None when FreeType does not read the bytes as a font with a bitmap strike.
std::optional<BitmapFont> readBitmapFont(const Bytes& bytes);

}  // namespace kadrill::TextEngine
