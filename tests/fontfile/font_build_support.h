#pragma once
// Small documents and builders for the font file tests.

#include <string>

#include "fontfile/true_type_builder.h"
#include "model/pixel_font_document.h"

namespace kadrill::test {

// An upright static build of the document with every option at its plain setting.
inline TrueTypeBuilder builderFor(PixelFontDocument doc, bool connected = true) {
  return TrueTypeBuilder{.doc = std::move(doc),
                         .familyName = "Test",
                         .variable = false,
                         .connected = connected,
                         .colorFallback = ColorFallback::allInk,
                         .colorLayer = std::nullopt,
                         .italic = false,
                         .weight = 400,
                         .testBuild = std::nullopt};
}

// A 5 × 7 grid with one descender row and the dates fixed, so builds are repeatable.
inline PixelFontDocument smallDocument() {
  PixelFontDocument doc("Test", 5, 7, 1);
  doc.createdAt = Date{1.7e9};
  doc.modifiedAt = Date{1.7e9};
  return doc;
}

// A capital A in a 5 × 7 grid: apex, two legs and a bar, standing on the baseline row 5.
inline PixelGrid letterA() {
  PixelGrid grid(5, 7);
  const char* rows[] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "....."};
  for (std::int64_t y = 0; y < 7; ++y) {
    for (std::int64_t x = 0; x < 5; ++x) grid.setInk(rows[y][x] == '#', x, y);
  }
  return grid;
}

inline PixelGrid filledBlock(std::int64_t width, std::int64_t height, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  PixelGrid grid(width, height);
  for (std::int64_t y = y0; y <= y1; ++y) {
    for (std::int64_t x = x0; x <= x1; ++x) grid.setInk(true, x, y);
  }
  return grid;
}

}  // namespace kadrill::test
