#pragma once
// Fonts and a save dialog that answers at once, for the export screen's tests.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/unicode.h"
#include "screens/export/export_sheet_model.h"

namespace kadrill::export_test {

// "Pixel Grotesk", 8 × 16 with a few plain glyphs drawn: no finding of severity error.
inline PixelFontDocument drawnFont(const std::string& name = "Pixel Grotesk") {
  PixelFontDocument font(name, 8, 16, 3);
  for (const char* key : {"A", "B", "H", "a", "b", "g", "m", "o"}) {
    PixelGrid grid(font.gridWidth, font.gridHeight);
    for (std::int64_t y = 3; y < 12; ++y) {
      grid.setInk(true, 1, y);
      grid.setInk(true, 5, y);
    }
    grid.setInk(true, 2, 7);
    grid.setInk(true, 3, 7);
    grid.setInk(true, 4, 7);
    font.setGlyph(grid, key);
  }
  return font;
}

// The drawn font with one more palette colour that one cell of the A wears: a colour font.
inline PixelFontDocument colouredFont() {
  PixelFontDocument font = drawnFont();
  font.palette.push_back(PixelColor(200, 40, 40));
  PixelGrid a = font.glyph("A");
  a.setColor(1, 1, 3);
  font.setGlyph(a, "A");
  return font;
}

// The font with so many more glyphs that the export screen reads it in the background. The
// added glyphs are keyed by two characters each: drawn, but no character of the font, so the
// findings and what BDF loses stay those of the given font.
inline PixelFontDocument largeFont(PixelFontDocument font = drawnFont()) {
  PixelGrid dot(font.gridWidth, font.gridHeight);
  dot.setInk(true, 1, 1);
  for (char32_t scalar = U'\u4E00'; font.glyphs.size() <= ExportSheetModel::readOnTheSpotUpTo; ++scalar)
    font.setGlyph(dot, Unicode::fromScalars({U'q', scalar}));
  return font;
}

// Answers every request with the next prepared answer (a cancel when none is left).
class FakeSaveDialog : public ExportSaveDialog {
 public:
  Answer choose(const Request& request) override {
    requests.push_back(request);
    if (answers.empty()) return Answer{.path = std::nullopt, .error = std::nullopt};
    Answer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<Request> requests;
  std::vector<Answer> answers;
};

}  // namespace kadrill::export_test
