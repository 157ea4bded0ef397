#pragma once
// The checks run before an export: nothing drawn, kerning that cannot take effect, spacing that
// lets glyphs collide, an outline the coverage cuts short, character sets drawn only in part,
// and missing naming texts. They only read the document.

#include <string>
#include <string_view>
#include <vector>

#include "fontfile/font_issue.h"
#include "model/pixel_font_document.h"

namespace kadrill {

// The drawn characters of a document: keys of upright glyphs that are drawn and name exactly one
// Unicode scalar. Italic glyphs do not count.
struct DrawnCharacters {
  // The keys as stored, ascending by their scalar.
  std::vector<std::string> keys;
  // The same keys, looked up by canonical equivalence.
  TextSet set;

  static DrawnCharacters of(const PixelFontDocument& document);
  bool contains(std::string_view character) const { return set.count(std::string(character)) != 0; }
  bool empty() const { return keys.empty(); }
};

}  // namespace kadrill
