#pragma once
// The text engine: sets one line of text in a font held in memory and draws it into our own RGBA
// buffer. HarfBuzz shapes the line (so the font's GPOS kerning and ligatures apply) and FreeType
// rasterises the outlines; COLR version 0 glyphs are drawn layer by layer in their CPAL colours.
//
// The font is read straight from the bytes handed to FontFace::load: no font file is written and
// nothing is registered with any other program, so a face is private to its owner and leaves
// nothing behind. Sizes are pixels per em (one point is one pixel). Glyphs are not hinted, so
// advances and outlines scale exactly with the size.
//
// One FontFace may be used by one thread at a time; separate faces are independent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"

namespace kadrill::TextEngine {

// A colour with components 0…1 and straight (not premultiplied) alpha.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

enum class Rendering {
  antialiased,  // 256 levels of coverage
  aliased,      // every pixel is fully covered or not at all
};

// A glyph of a shaped line: its origin relative to the line's origin, in pixels, y up.
struct PositionedGlyph {
  std::uint16_t glyph = 0;
  double x = 0;
  double y = 0;
  std::uint32_t cluster = 0;  // the byte offset in the text of the character the glyph shows
};

// A rectangle in pixels, y up, origin at its bottom-left corner.
struct Bounds {
  double x = 0, y = 0, width = 0, height = 0;
};

// One shaped line of text. All values are pixels at the face's size when the line was shaped.
struct Line {
  std::vector<PositionedGlyph> glyphs;  // in drawing order, left to right
  double width = 0;                     // the sum of the advances, kerning included
  double ascent = 0;                    // the font's ascent above the baseline
  double descent = 0;                   // the font's descent below the baseline, positive
  double leading = 0;                   // the font's line gap, positive or 0

  // The line's typographic bounds relative to its origin on the baseline: the whole advance
  // width, from the descent and the leading beneath it up to the ascent.
  Bounds typographicBounds() const { return {0, -(descent + leading), width, ascent + descent + leading}; }
};

// Coverage of one glyph (0 = none, 255 = full), rows top first, trimmed to the ink.
struct GlyphBitmap {
  int left = 0;   // from the glyph's origin to the left edge of the ink, in pixels
  int top = 0;    // from the baseline up to the top edge of the ink, in pixels
  int width = 0;  // 0 and 0 for a glyph without ink
  int height = 0;
  Bytes coverage;  // width × height bytes
};

// Null when text can be set; otherwise the sentence that says why not: the engine's libraries
// (FreeType and HarfBuzz) are opened on first use, and a system can lack them.
std::optional<std::string> unavailable();

class FontFace {
 public:
  // The largest size a face accepts, in pixels per em.
  static constexpr double maxPixelSize = 16384;

  // The first font of an sfnt (or collection) held in bytes; none when the bytes hold no font
  // with outlines. The face keeps the bytes for its lifetime. Its size starts at 12 pixels.
  static std::optional<FontFace> load(Bytes bytes);

  FontFace(FontFace&&) noexcept;
  FontFace& operator=(FontFace&&) noexcept;
  ~FontFace();

  // False, and the size unchanged, for a size that is not finite, not above 0 or beyond
  // maxPixelSize.
  bool setPixelSize(double pixels);
  double pixelSize() const;

  // Vertical metrics at the size, unrounded, from the font's horizontal header.
  double ascent() const;
  double descent() const;  // positive below the baseline
  double leading() const;  // the line gap, never negative

  // The glyph the font's character map gives a code point; 0 (.notdef) when it has none.
  std::uint16_t glyphIndex(char32_t codePoint) const;
  // The glyph's horizontal advance at the size, unrounded.
  double advance(std::uint16_t glyph) const;

  // Shapes UTF-8 text (a malformed sequence reads as U+FFFD) as one line, kerning on. None when
  // the text is too long to shape.
  std::optional<Line> shapeLine(std::string_view text) const;

  // The coverage of the glyph's own outline (colour layers are not drawn) with its origin on a
  // whole pixel.
  GlyphBitmap renderGlyph(std::uint16_t glyph, Rendering rendering);

  // Composites a glyph in the colour over the image (source over), its origin at (x, y) in image
  // pixels from the top-left corner, y down. A glyph with COLR layers is drawn layer by layer in
  // the first palette's colours, entry 0xFFFF in the given colour. Ink outside the image is
  // clipped.
  void drawGlyph(std::uint16_t glyph, Codec::RgbaImage& image, double x, double y, Color color, Rendering rendering);
  // Draws every glyph of the line with the line's origin at (x, y), as drawGlyph does.
  void drawLine(const Line& line, Codec::RgbaImage& image, double x, double y, Color color, Rendering rendering);

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kadrill::TextEngine
