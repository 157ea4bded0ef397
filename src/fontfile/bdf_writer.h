#pragma once
// Writing a font document as a bitmap font in the Glyph Bitmap Distribution Format, version 2.1:
// one bitmap per drawn upright glyph at one pixel per cell, and a space glyph when none is drawn.
//
// BDF knows only pixels that are on or off, so the writer also names the glyphs that lose part
// of their drawing: cell shapes and shape regions become plain squares, cut edges close, and
// paths, which lie between cells, are not written at all. Cell colours are dropped silently.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill::BDFWriter {

struct Output {
  std::string text;  // the whole file; every line ends in one line feed
  // Keys of written glyphs, in the order they are written:
  std::vector<std::string> shapesLost;  // a shaped ink cell or a shape region
  std::vector<std::string> cutsLost;    // a stored cut
  std::vector<std::string> pathsLost;   // a path
};

// The BDF text of the document's upright glyphs. Never fails and has no effects.
Output write(const PixelFontDocument& document);
// write()'s lists of lost drawing without its text, at a fraction of the cost.
Output losses(const PixelFontDocument& document);

// The name after STARTCHAR: an ASCII letter or digit names itself, every other character is
// "uni" and its code point in at least four uppercase hexadecimal digits.
std::string glyphName(std::string_view key, char32_t codePoint);

// One bitmap line: n pixels of row y from column x0 on, ⌈n / 8⌉ bytes as uppercase hexadecimal,
// the first pixel in the highest bit. Cells outside the grid are off.
std::string bitmapRow(const PixelGrid& grid, std::int64_t y, std::int64_t x0, std::int64_t n);

}  // namespace kadrill::BDFWriter
