#pragma once
// Small documents and builders for the font file tests.

#include <string>

#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"
#include "model/pixel_font_document.h"

namespace kadrill::test {

// Big-endian fields of built font bytes, read back.
inline std::uint16_t u16(const Bytes& data, std::size_t offset) { return Data::readBigEndianUInt16(data, offset); }
inline std::int16_t s16(const Bytes& data, std::size_t offset) { return static_cast<std::int16_t>(u16(data, offset)); }
inline std::uint32_t u32(const Bytes& data, std::size_t offset) { return Data::readBigEndianUInt32(data, offset); }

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

inline KerningGroup group(std::string name, std::string members, KerningSide side = KerningSide::both) {
  KerningGroup g;
  g.name = std::move(name);
  g.members = std::move(members);
  g.side = side;
  return g;
}

// An "o" in a 5 × 7 grid: a ring of cells round a hole of 3 × 3.
inline PixelGrid ringO() {
  PixelGrid grid = filledBlock(5, 7, 0, 1, 4, 5);
  for (std::int64_t y = 2; y <= 4; ++y) {
    for (std::int64_t x = 1; x <= 3; ++x) grid.setInk(false, x, y);
  }
  return grid;
}

}  // namespace kadrill::test
