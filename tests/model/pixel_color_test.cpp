/*
 * Pins down how a colour of four 8-bit components turns into hex text and JSON and back, and what
 * makes two colours equal. The tests build colours from literals, send them through one conversion
 * and compare components or whole values. Equality leaves the id out, so a passing == shows no
 * more than matching components; tests that care about identity compare the ids separately. The
 * palette tests carry the same rules over to ordered lists.
 */
#include "model/pixel_color.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kadrill {
namespace {

TEST(PixelColorTest, HexStringHasSixDigitsOrEightWhenNotOpaque) {
  // An alpha of 255 is left out of the text. A lower one adds two digits, so 128 ends the next
  // colour in 80.
  EXPECT_EQ(PixelColor(9, 0, 255, 255).hexString(), "#0900FF");
  EXPECT_EQ(PixelColor(255, 59, 48, 128).hexString(), "#FF3B3080");
  EXPECT_EQ(PixelColor(0, 0, 0, 0).hexString(), "#00000000");
}

TEST(PixelColorTest, ParseHexReadsTheAcceptedForms) {
  struct Case {
    const char* text;
    int red, green, blue, alpha;
  };
  // In the last three rows a sign takes one of the six or eight places, and the digits after it
  // are read as one number: A0B0C is 0x0A0B0C, which splits into 10, 11 and 12.
  const Case cases[] = {
      {"#0900FF", 9, 0, 255, 255},
      {"0900FF", 9, 0, 255, 255},
      {"0900ff", 9, 0, 255, 255},
      {" #0900ff\t", 9, 0, 255, 255},
      {"\u00A0\u3000#0900FF", 9, 0, 255, 255},  // Unicode space separators are trimmed too
      {"#FF3B3080", 255, 59, 48, 128},
      {"+A0B0C", 10, 11, 12, 255},
      {"-00000", 0, 0, 0, 255},
      {"#-0000000", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<PixelColor> color = PixelColor::parseHex(c.text);
    // Stops the test here on a refusal, since the lines below dereference the optional.
    ASSERT_TRUE(color) << c.text;
    EXPECT_EQ(color->red, c.red) << c.text;
    EXPECT_EQ(color->green, c.green) << c.text;
    EXPECT_EQ(color->blue, c.blue) << c.text;
    EXPECT_EQ(color->alpha, c.alpha) << c.text;
  }
}

TEST(PixelColorTest, ParseHexRefusesEverythingElse) {
  // A newline is not trimmed although space and tab are. "-00001" has the right length but a value
  // below zero, unlike the accepted "-00000".
  const char* refused[] = {"#FFF", "##0900FF", "#0900FF\n", "\n#0900FF", "#0G00FF", "#0900F",      "",
                           "#",    "-00001",   "+-0000",    "#0900FF0",  "0x0900",  "#\u00E90900F"};
  for (const char* text : refused) EXPECT_FALSE(PixelColor::parseHex(text)) << text;
}

TEST(PixelColorTest, HexRoundTripGivesAnEqualColourWithANewId) {
  // Alpha 255 sends the six-digit form through the parser, the other alphas the eight-digit form.
  for (int a : {0, 1, 128, 254, 255}) {
    for (int v : {0, 9, 0x5A, 0xFF}) {
      // The three formulas keep the channels apart, so a swap would show: v = 9 gives 9, 246 and
      // 58.
      PixelColor color(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v ^ 0x33),
                       static_cast<std::uint8_t>(a));
      std::optional<PixelColor> back = PixelColor::parseHex(color.hexString());
      ASSERT_TRUE(back) << color.hexString();
      EXPECT_EQ(*back, color);
      EXPECT_NE(back->id, color.id);
      EXPECT_EQ(std::hash<PixelColor>{}(*back), std::hash<PixelColor>{}(color));
    }
  }
}

TEST(PixelColorTest, EqualityAndHashIgnoreTheId) {
  PixelColor a(1, 2, 3, 4);
  PixelColor b(1, 2, 3, 4);
  // Without different ids the equality checks below would prove nothing.
  ASSERT_NE(a.id, b.id);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<PixelColor>{}(a), std::hash<PixelColor>{}(b));
  EXPECT_NE(a, PixelColor(1, 2, 3, 5));
  auto paletteHash = [](const std::vector<PixelColor>& palette) {
    Hasher hasher;
    hashPalette(hasher, palette);
    return hasher.finalize();
  };
  // Both lists hold equal colours, so swapping them changes nothing but the ids. This does not
  // show that order is ignored.
  EXPECT_EQ(paletteHash({a, b}), paletteHash({b, a}));
  EXPECT_NE(paletteHash({a}), paletteHash({a, b}));
  // Changing components in place keeps the id.
  Uuid id = a.id;
  a.red = 200;
  EXPECT_EQ(a.id, id);
}

TEST(PixelColorTest, DefaultPaletteIsBlueThenRed) {
  const auto& palette = PixelColor::defaultPalette();
  ASSERT_EQ(palette.size(), 2u);
  EXPECT_EQ(palette[0], PixelColor(9, 0, 255, 255));
  EXPECT_EQ(palette[1], PixelColor(255, 59, 48, 255));
}

TEST(PixelColorTest, JsonFormHasTheFourComponentsOnly) {
  PixelColor color(255, 59, 48, 128);
  // Comparing the full text also fixes the key order and shows that no id is written.
  EXPECT_EQ(Json::write(color.toJson()), R"({"red":255,"green":59,"blue":48,"alpha":128})");

  // An unknown key is passed over, even with a value that is no valid id.
  Json::Value withId = Json::parse(R"({"red":1,"green":2,"blue":3,"alpha":4,"id":"x"})");
  PixelColor decoded = PixelColor::fromJson(Json::Reader(withId));
  EXPECT_EQ(decoded, PixelColor(1, 2, 3, 4));

  Json::Value noAlpha = Json::parse(R"({"red":1,"green":2,"blue":3})");
  try {
    PixelColor::fromJson(Json::Reader(noAlpha));
    FAIL() << "decoded without alpha";
  } catch (const Json::DecodeError& error) {
    EXPECT_EQ(error.kind, Json::ErrorKind::keyNotFound);
    EXPECT_EQ(error.missingKey, "alpha");
  }
  // Each text spoils one component and leaves the other three valid: too large, negative,
  // fractional, and a string.
  for (const char* text : {R"({"red":256,"green":2,"blue":3,"alpha":4})", R"({"red":1,"green":-1,"blue":3,"alpha":4})",
                           R"({"red":1,"green":2,"blue":3.5,"alpha":4})", R"({"red":1,"green":2,"blue":3,"alpha":"4"})"}) {
    Json::Value value = Json::parse(text);
    EXPECT_THROW(PixelColor::fromJson(Json::Reader(value)), Json::DecodeError) << text;
  }
}

TEST(PixelColorTest, PaletteJsonRoundTripKeepsOrderWithNewIds) {
  std::vector<PixelColor> palette = {PixelColor(9, 0, 255), PixelColor(255, 59, 48, 128), PixelColor(0, 0, 0, 0)};
  Json::OrderedValue array = Json::OrderedValue::array();
  for (const PixelColor& c : palette) array.push_back(c.toJson());
  Json::Value parsed = Json::parse(Json::write(array));
  std::vector<PixelColor> back;
  for (const Json::Reader& element : Json::Reader(parsed).elements()) back.push_back(PixelColor::fromJson(element));
  // Equal lists have equal lengths, which keeps the index loop below within both.
  ASSERT_EQ(back, palette);
  for (std::size_t i = 0; i < palette.size(); ++i) EXPECT_NE(back[i].id, palette[i].id);
}

}  // namespace
}  // namespace kadrill
