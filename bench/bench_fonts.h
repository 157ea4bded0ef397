#pragma once
// The fonts the build benchmarks use, in process and as whole processes.

#include <algorithm>
#include <string>
#include <vector>

#include "model/example_alphabets.h"
#include "model/starter_alphabet.h"
#include "platform/unicode.h"

namespace kadrill::bench {

inline std::int64_t inkCells(const PixelFontDocument& doc) {
  std::int64_t cells = 0;
  for (const auto& [character, grid] : doc.glyphs) {
    for (std::int64_t y = 0; y < grid.height; ++y) {
      for (std::int64_t x = 0; x < grid.width; ++x) cells += grid.isInk(x, y) ? 1 : 0;
    }
  }
  return cells;
}

// The example font with the most ink cells over all its glyphs.
inline PixelFontDocument largestExampleFont() {
  std::vector<PixelFontDocument> fonts = ExampleAlphabets::fonts();
  return *std::max_element(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return inkCells(a) < inkCells(b); });
}

inline PixelFontDocument starterFont() { return FontAutomation::starterFont("Starter"); }

// The starter font with 1,000 × 1,000 kerning pairs between private-use characters, the
// 10⁶-pair project of the hostile-files report.
inline PixelFontDocument millionPairFont() {
  PixelFontDocument doc = starterFont();
  std::vector<std::string> sides;
  for (char32_t scalar = 0xE000; scalar < 0xE000 + 1000; ++scalar) sides.push_back(Unicode::fromScalar(scalar));
  for (const std::string& left : sides)
    for (const std::string& right : sides) doc.kerningQuarters.emplace(left + right, 1);
  return doc;
}

}  // namespace kadrill::bench
