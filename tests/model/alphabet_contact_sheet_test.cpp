// Renders every built-in glyph into contact sheets, one per alphabet. The pictures are for the
// eye: set KADRILL_CONTACT_SHEET to a folder to have them written there as PNG files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "contact_sheet.h"
#include "model/example_alphabets.h"
#include "model/starter_alphabet.h"

namespace kadrill {
namespace {

std::vector<std::string> keysOf(const std::map<std::string, StarterAlphabet::Pattern>& table) {
  // Capitals, small letters, digits, then the signs: the order a designer reads a font in.
  std::vector<std::string> keys;
  for (const char* group : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789"})
    for (const char* c = group; *c != '\0'; ++c)
      if (table.count(std::string(1, *c)) != 0) keys.emplace_back(1, *c);
  for (const auto& [key, pattern] : table)
    if (!std::isalnum(static_cast<unsigned char>(key[0]))) keys.push_back(key);
  return keys;
}

testing::ContactSheetSet tableSet(const std::map<std::string, StarterAlphabet::Pattern>& table, std::int64_t width, std::int64_t height,
                                  std::int64_t descender) {
  PixelFontDocument document("Sheet", width, height, descender);
  ExampleAlphabets::applyPatterns(table, document);
  return {document, keysOf(table)};
}

TEST(AlphabetContactSheet, ShowsEveryBuiltInGlyph) {
  std::vector<testing::ContactSheetSet> sets;
  sets.push_back(tableSet(StarterAlphabet::patterns(), 8, 11, 2));
  sets.push_back(tableSet(ExampleAlphabets::regularPatterns(), 7, 12, 3));
  sets.push_back(tableSet(ExampleAlphabets::boldPatterns(), 11, 15, 4));
  PixelFontDocument drawn("Drawn", 11, 15, 3);
  StarterAlphabet::applyDrawn(drawn);
  std::vector<std::string> drawnKeys;
  for (const auto& [key, drawing] : StarterAlphabet::drawers()) drawnKeys.push_back(key);
  sets.push_back({drawn, drawnKeys});

  // The finished example fonts, umlauts and centring included.
  std::vector<std::string> names = {"starter", "regular", "bold", "drawn"};
  for (const PixelFontDocument& font : ExampleAlphabets::fonts()) {
    std::vector<std::string> keys;
    for (const auto& [key, grid] : font.glyphs) keys.push_back(key);
    sets.push_back({font, keys});
    names.push_back(font.name);
  }

  const char* folder = std::getenv("KADRILL_CONTACT_SHEET");
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const Codec::RgbaImage sheet = testing::contactSheet({sets[i]}, 13, 8);
    ASSERT_GT(sheet.width, 0);
    const Bytes png = Codec::encodePng(sheet);
    EXPECT_FALSE(png.empty());
    if (folder == nullptr) continue;
    std::ofstream out(std::string(folder) + "/" + names[i] + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

}  // namespace
}  // namespace kadrill
