#pragma once
// The sprite atlas in the BMFont text layout, for game engines that draw text from a texture: one
// square PNG page with every drawn character white on transparent, and a `.fnt` table with the
// page's metrics, one line per character and one per kerning pair.
//
// The characters are not copied from the grids: the document is built as a TrueType font at the
// chosen weight, and the text engine measures and draws each glyph from that font, aliased, at
// the chosen line height, so the atlas shows exactly what the font shows. The font is read from
// memory: no file is written and nothing is registered with the system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/codec.h"
#include "platform/file_names.h"
#include "platform/text_engine.h"

namespace kadrill::AtlasBuilder {

// The page sides tried, doubling from the smallest to the largest.
inline constexpr std::int64_t smallestPageSide = 64;
inline constexpr std::int64_t largestPageSide = 8192;

// One character on the page.
struct Placed {
  std::string character;  // the glyph's key as stored in the document
  std::uint32_t scalar = 0;
  std::int64_t x = 0;  // top-left corner of the ink box, pixels from the page's top-left corner
  std::int64_t y = 0;
  std::int64_t width = 0;  // 0 and 0 for a character without ink
  std::int64_t height = 0;
  std::int64_t xOffset = 0;  // from the pen position to the left edge of the ink
  std::int64_t yOffset = 0;  // from the top of the line (the rounded ascent) down to the ink's top
  std::int64_t advance = 0;
  std::uint16_t glyph = 0;  // the glyph in the built font
  friend bool operator==(const Placed&, const Placed&) = default;
};

struct Atlas {
  std::string descriptorName;  // the `.fnt` file name
  Bytes descriptor;            // the `.fnt` text, UTF-8
  std::string imageName;       // the PNG file name
  Bytes image;                 // the PNG page
  std::int64_t pageSize = 0;   // side of the square page in pixels
  std::int64_t glyphCount = 0;
};

// A glyph's ink at the face's size, in whole pixels relative to its origin on the baseline.
struct InkBox {
  std::int64_t left = 0;  // from the origin to the left edge of the ink
  std::int64_t top = 0;   // from the baseline up to the top edge of the ink
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const InkBox&, const InkBox&) = default;
};

// The names of an atlas's two files: the stem followed by ".fnt" for the table and by "_0.png" for
// the page, which the table names.
struct FileNaming {
  // The stem; none: the family's, sanitised, with "-" and the style unless that is Regular.
  std::optional<std::string> stem;
  // The most bytes a file name takes where the files go: the stem is cut to fit, at a whole
  // character.
  std::size_t maximumBytes = FileNames::usualMaximumBytes;
};

// Builds the atlas of the document's drawn upright characters, with the space and the blank
// characters the font keeps as characters of no size that only advance. The size is the line height in
// pixels, to which the whole glyph grid is scaled; the padding is the empty pixels around each
// character. Throws CLIError with the sentence the user reads, or FontBuildError from the font
// build (noGlyphs when nothing can be drawn). The document is not changed.
Atlas build(const PixelFontDocument& document, const std::optional<std::string>& familyName, double weight, std::int64_t size,
            std::int64_t padding, const FileNaming& naming = {});

// The pixel size from which the weight looks different from weight 400; none when it never does.
std::optional<std::int64_t> minimumSizeForWeight(const PixelFontDocument& document, double weight);

// Letters and numbers stay, everything else becomes "-", then every "--" becomes "-" once.
std::string sanitizedFileName(std::string_view text);
// A value as it may stand between double quotes in the `.fnt`: " becomes ' and every control
// character a space, so that no value can end its quotes or its line early.
std::string quotedValueText(std::string_view text);

// The built font at the pixel size, which keeps the bytes. Throws CLIError "The built file
// contains no font." when the bytes hold none.
TextEngine::FontFace loadFont(Bytes fontBytes, std::int64_t size);
// The glyph's aliased ink at the face's size, from its rendered bounds; none without ink.
std::optional<InkBox> measureInk(std::uint16_t glyph, TextEngine::FontFace& font);
// Places the characters in rows, left to right and top to bottom, on the smallest square page
// of 64, 128, … 8192 pixels that holds them all; returns that side, or none when even 8192 does
// not (the positions are then left over from the last attempt). A character of no size takes no
// room: it stands where the next one goes.
std::optional<std::int64_t> pack(std::vector<Placed>& placed, std::int64_t padding);
// The page of the given side with every placed glyph drawn white on transparent at its place,
// encoded as PNG. `drawn` holds the glyphs' renderings as measured, in the order of `placed`; a
// glyph it does not reach is rendered anew. Throws CLIError when the canvas or the PNG cannot be
// made.
Bytes renderPage(const std::vector<Placed>& placed, TextEngine::FontFace& font, std::int64_t side,
                 const std::vector<TextEngine::GlyphBitmap>& drawn = {});
// The `.fnt` text: info, common, page, chars, one char line per character, kernings (always,
// with its count) and one kerning line per pair with a whole-pixel amount other than 0.
std::string fntText(const std::vector<Placed>& placed, const PixelFontDocument& document, std::string_view faceName, std::int64_t size,
                    std::int64_t side, std::string_view pageFileName, std::int64_t padding);

}  // namespace kadrill::AtlasBuilder
