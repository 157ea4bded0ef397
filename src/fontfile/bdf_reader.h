#pragma once
// Reading a bitmap font in the Glyph Bitmap Distribution Format (BDF) into a new font document
// whose glyphs all share one cell grid.
//
// The reader is forgiving and line oriented: it honours a handful of keywords (FAMILY_NAME,
// FONT_ASCENT, FONT_DESCENT, FONTBOUNDINGBOX, STARTCHAR, ENCODING, DWIDTH, BBX, BITMAP, ENDCHAR),
// ignores every other line, takes a default for a number it cannot read and clamps the numbers
// it keeps. It fails only when the text is not BDF at all, holds no usable glyph, or needs a grid
// wider than a glyph grid can be. It does no input or output and may run on any thread.
//
// A font built from the document draws every glyph where the BDF has it and with its advance:
// the reader keeps each glyph's place as a whole-cell shift in a fixed-width font and as left and
// right bearings in a proportional one, the space's advance as the space width, and every other
// glyph without ink (an ideographic space, say) as a blank character with its advance. Ink hanging
// left of a glyph's origin moves into the grid with a negative left bearing, which makes the
// font proportional. Of several glyphs whose characters share one key, the one whose own
// character is the key is kept, and a drawing is never given up for a blank. The FAMILY_NAME,
// COPYRIGHT and NOTICE properties name the font and fill its copyright and licence. What the
// document cannot hold is cut or left out, and the result names the glyphs it concerns.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill::BDFReader {

// Every number the reader keeps, except the encoding, is clamped to this range when read.
inline constexpr std::int64_t numberLimit = 192;

// A glyph whose advance changed because a bearing was cut to the 8 cells the document keeps.
struct AdvanceCut {
  std::string character;
  std::int64_t from = 0;  // the advance in the BDF, in pixels
  std::int64_t to = 0;    // the advance the font now has
  friend bool operator==(const AdvanceCut&, const AdvanceCut&) = default;
};

// In each list the characters (the key they are stored under) come in file order, a character
// standing twice when two glyphs carry its encoding.
struct Result {
  PixelFontDocument document;
  // Glyphs that lost ink outside the grid: above the ascent, below the descent or more than 8
  // cells left of the origin.
  std::vector<std::string> clipped;
  // Glyphs whose ink moved because their place needed a left bearing or a whole-cell shift beyond
  // 8 cells.
  std::vector<std::string> moved;
  // Glyphs whose advance changed because a bearing was cut to 8 cells.
  std::vector<AdvanceCut> advanceCut;
  // Glyphs without ink left out because no two bearings of 8 cells make their advance (a negative
  // one or one beyond 16 cells in a proportional font).
  std::vector<std::string> blankLeftOut;
  // The character of every drawn glyph stored under another character's key, its canonical
  // equivalent (the Kelvin sign under K, a CJK compatibility ideograph under its unified one):
  // its drawing is the key's only when no glyph of the key itself follows. In file order.
  std::vector<std::string> folded;
  // Finished glyphs whose encoding is not a Unicode scalar value.
  std::int64_t unencoded = 0;
};

class ImportError : public std::runtime_error {
 public:
  enum class Kind { tooWide, notBDF, noGlyphs };

  static ImportError tooWide(std::int64_t width);
  static ImportError notBDF();
  static ImportError noGlyphs();

  Kind kind() const { return kind_; }
  // The width a tooWide error carries; 0 for the other kinds.
  std::int64_t width() const { return width_; }
  // The whole sentence shown to the user (also what()).
  std::string description() const { return what(); }

 private:
  ImportError(Kind kind, std::int64_t width, const std::string& text) : std::runtime_error(text), kind_(kind), width_(width) {}
  Kind kind_;
  std::int64_t width_;
};

// The font document of a BDF text. The fallback name names the font when the text has no
// FAMILY_NAME line. A text that is not UTF-8 is read as textOfFile reads it. Throws ImportError.
Result read(std::string_view text, std::string_view fallbackName);

// One bitmap line as exactly `width` pixels (none for a width below 1), the most significant bit
// of each byte first; pixels past the line's bytes are off. Characters are read in pairs by
// position; a pair that is not two hexadecimal digits (ASCII or fullwidth) gives no byte, and a
// single digit left at the end gives its high half.
std::vector<bool> decodeHexRow(std::string_view line, std::int64_t width);

// The text of a BDF file's bytes: the bytes themselves when they are valid UTF-8, else each byte
// read as Latin-1 (older BDF files carry Latin-1 in their comments and copyright lines).
std::string textOfFile(std::string_view bytes);

}  // namespace kadrill::BDFReader
