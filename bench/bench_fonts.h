#pragma once
// The fonts the build benchmarks use, in process and as whole processes.

#include <algorithm>
#include <vector>

#include "model/example_alphabets.h"
#include "model/starter_alphabet.h"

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

}  // namespace kadrill::bench
