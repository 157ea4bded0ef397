// The colour tables and the layered export: CPAL and COLR bytes, the tables a colour build
// carries, and the layer fonts with their names, colours, weight and coverage.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "font_build_support.h"
#include "fontfile/byte_writer.h"
#include "fontfile/layered_font_builder.h"
#include "fontfile/true_type_builder.h"
#include "model/cli_error.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::smallDocument;
using ColorGlyph = TrueTypeBuilder::ColorGlyph;

namespace {

std::vector<std::string> tableTags(const Bytes& font) {
  std::vector<std::string> tags;
  for (std::size_t i = 0; i < Data::readBigEndianUInt16(font, 4); ++i) {
    const auto record = static_cast<std::ptrdiff_t>(12 + 16 * i);
    tags.emplace_back(font.begin() + record, font.begin() + record + 4);
  }
  return tags;
}

bool hasTable(const Bytes& font, const std::string& tag) {
  const std::vector<std::string> tags = tableTags(font);
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

Bytes tableData(const Bytes& font, const std::string& tag) {
  for (std::size_t i = 0; i < Data::readBigEndianUInt16(font, 4); ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::string(font.begin() + static_cast<std::ptrdiff_t>(record), font.begin() + static_cast<std::ptrdiff_t>(record) + 4) != tag)
      continue;
    const std::size_t offset = Data::readBigEndianUInt32(font, record + 8);
    const std::size_t length = Data::readBigEndianUInt32(font, record + 12);
    return Bytes(font.begin() + static_cast<std::ptrdiff_t>(offset), font.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }
  return {};
}

// A and O with uncoloured cells and cells of slot `slot`, in a palette of the two default colours.
PixelFontDocument twoColourDocument(std::int64_t slot = 2) {
  PixelFontDocument doc = smallDocument();
  doc.palette = PixelColor::defaultPalette();
  PixelGrid a = letterA();
  for (std::int64_t x = 0; x < 5; ++x) a.setColor(slot, x, 3);  // the bar
  doc.setGlyph(a, "A");
  PixelGrid o = filledBlock(5, 7, 0, 1, 4, 5);
  for (std::int64_t y = 1; y <= 5; ++y) o.setColor(slot, 4, y);
  doc.setGlyph(o, "O");
  return doc;
}

}  // namespace

TEST(ColourTables, PaletteBytes) {
  PixelFontDocument doc = smallDocument();
  EXPECT_FALSE(builderFor(doc).writeCpalTable().has_value());
  doc.palette = {PixelColor(0x09, 0x00, 0xFF), PixelColor(0xFF, 0x3B, 0x30)};
  const std::optional<Bytes> cpal = builderFor(doc).writeCpalTable();
  ASSERT_TRUE(cpal);
  EXPECT_EQ(*cpal, (Bytes{0,    0,    0,    2,    0,    1,    0,    2,
                          0,    0,    0,    14,   0,    0,  // version 0, 2 entries, 1 palette, 2 records at 14, index 0
                          0xFF, 0x00, 0x09, 0xFF, 0x30, 0x3B, 0xFF, 0xFF}));
}

TEST(ColourTables, LayerRecordsInBaseGlyphOrder) {
  const std::vector<ColorGlyph> glyphs = {{7, {{8, 0}, {9, 2}}}, {3, {{4, 1}}}, {5, {}}};
  const Bytes colr = TrueTypeBuilder::writeColrTable(glyphs);
  EXPECT_EQ(colr, (Bytes{0, 0, 0,    3,    0, 0, 0, 14, 0, 0, 0, 32, 0, 3,  // version 0, 3 base records at 14, 3 layers at 32
                         0, 3, 0,    0,    0, 1,                            // glyph 3: layer 0, one layer
                         0, 5, 0,    1,    0, 0,                            // glyph 5: no layers
                         0, 7, 0,    1,    0, 2,                            // glyph 7: layers 1 and 2
                         0, 4, 0,    0,                                     // glyph 4 in palette entry 0 (slot 1)
                         0, 8, 0xFF, 0xFF,                                  // glyph 8 in the text colour (slot 0)
                         0, 9, 0,    1}));                                  // glyph 9 in palette entry 1 (slot 2)
}

TEST(ColourTables, ColourBuildsCarryBothTablesOrNeither) {
  const TrueTypeBuilder colour = builderFor(twoColourDocument());
  const TrueTypeBuilder::GlyphSet set = colour.buildGlyphs();
  // .notdef, space, A, A slot 0, A slot 2, O, O slot 0, O slot 2.
  EXPECT_EQ(set.colorGlyphs, (std::vector<ColorGlyph>{{2, {{3, 0}, {4, 2}}}, {5, {{6, 0}, {7, 2}}}}));
  const Bytes font = colour.build(FontFormat::ttf);
  EXPECT_TRUE(hasTable(font, "COLR"));
  EXPECT_TRUE(hasTable(font, "CPAL"));
  EXPECT_EQ(tableData(font, "COLR"), TrueTypeBuilder::writeColrTable(set.colorGlyphs));

  // A glyph whose every cell names a colour beyond the palette gets no layers and no record, so
  // colour renderers draw its plain outline instead of nothing.
  TrueTypeBuilder beyond = colour;
  beyond.doc.palette.resize(1);
  const TrueTypeBuilder::GlyphSet beyondSet = beyond.buildGlyphs();
  EXPECT_EQ(beyondSet.colorGlyphs, (std::vector<ColorGlyph>{{2, {{3, 0}}}, {4, {{5, 0}}}}));
  PixelGrid allBeyond = filledBlock(5, 7, 0, 1, 4, 5);
  for (std::int64_t y = 1; y <= 5; ++y) {
    for (std::int64_t x = 0; x < 5; ++x) allBeyond.setColor(2, x, y);
  }
  beyond.doc.setGlyph(allBeyond, "O");
  EXPECT_EQ(beyond.buildGlyphs().colorGlyphs, (std::vector<ColorGlyph>{{2, {{3, 0}}}}));

  // A single colour layer, and a document that is not coloured, carry no colour tables.
  TrueTypeBuilder layer = colour;
  layer.colorLayer = 2;
  EXPECT_FALSE(hasTable(layer.build(FontFormat::ttf), "COLR"));
  TrueTypeBuilder plain = colour;
  plain.doc.palette.clear();
  const Bytes plainFont = plain.build(FontFormat::ttf);
  EXPECT_FALSE(hasTable(plainFont, "COLR"));
  EXPECT_FALSE(hasTable(plainFont, "CPAL"));
}

TEST(LayeredFonts, FewerThanTwoColoursIsAnError) {
  struct Case {
    std::string name;
    PixelFontDocument doc;
    std::optional<std::string> family;
    std::string message;
  };
  const std::string tail = " has no second colour. The layered export splits a font into one file per colour, so it needs at least two.";
  PixelFontDocument onlySlotOne = smallDocument();
  onlySlotOne.palette = PixelColor::defaultPalette();
  PixelGrid a = letterA();
  for (std::int64_t y = 0; y < 7; ++y) {
    for (std::int64_t x = 0; x < 5; ++x) {
      if (a.isInk(x, y)) a.setColor(1, x, y);
    }
  }
  onlySlotOne.setGlyph(a, "A");
  PixelFontDocument noPalette = twoColourDocument();
  noPalette.palette.clear();
  noPalette.name = "";
  const std::vector<Case> cases = {
      {"every cell in the first colour", onlySlotOne, "Pixel", "\u201CPixel\u201D" + tail},
      {"the document's name", onlySlotOne, "", "\u201CTest\u201D" + tail},
      {"no palette and no name", noPalette, std::nullopt, "\u201CKadrill\u201D" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LayeredFontBuilder::build(c.doc, c.family, true, 400);
      ADD_FAILURE() << "split a font of one colour";
    } catch (const CLIError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
  // The layers format of the build fails the same way.
  EXPECT_THROW(builderFor(onlySlotOne).build(FontFormat::layers), CLIError);
}

TEST(LayeredFonts, OneFontPerUsedSlot) {
  PixelFontDocument doc = twoColourDocument();
  doc.name = "";
  const std::vector<LayeredFontBuilder::Layer> layers = LayeredFontBuilder::build(doc, "Pixel Grotesk", true, 400);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].slot, 0);
  EXPECT_EQ(layers[0].familyName, "Pixel Grotesk Layer 1");
  EXPECT_EQ(layers[0].fileName, "Pixel-Grotesk-Layer-1.ttf");
  EXPECT_FALSE(layers[0].color.has_value());
  EXPECT_EQ(layers[1].slot, 2);
  EXPECT_EQ(layers[1].familyName, "Pixel Grotesk Layer 2");  // positions, not slots
  EXPECT_EQ(layers[1].fileName, "Pixel-Grotesk-Layer-2.ttf");
  EXPECT_EQ(layers[1].color, PixelColor::defaultPalette()[1]);

  // Each layer is the plain build of its slot, with the same metrics for every layer.
  for (const LayeredFontBuilder::Layer& layer : layers) {
    TrueTypeBuilder expected = builderFor(doc);
    expected.familyName = layer.familyName;
    expected.colorLayer = layer.slot;
    EXPECT_EQ(layer.data, expected.build(FontFormat::ttf));
    EXPECT_FALSE(hasTable(layer.data, "COLR"));
  }
  // Every layer has the same advances; each left side bearing is its own layer's xMin, which is
  // what keeps the layers on one origin.
  const Bytes hmtx0 = tableData(layers[0].data, "hmtx");
  const Bytes hmtx1 = tableData(layers[1].data, "hmtx");
  ASSERT_EQ(hmtx0.size(), hmtx1.size());
  for (std::size_t record = 0; record < hmtx0.size(); record += 4)
    EXPECT_EQ(Data::readBigEndianUInt16(hmtx0, record), Data::readBigEndianUInt16(hmtx1, record)) << "advance of glyph " << record / 4;
  EXPECT_NE(tableData(layers[0].data, "glyf"), tableData(layers[1].data, "glyf"));

  // The layers format is the file of the lowest slot.
  TrueTypeBuilder builder = builderFor(doc);
  builder.familyName = "Pixel Grotesk";
  EXPECT_EQ(builder.build(FontFormat::layers), layers[0].data);
}

// Cells of a slot the palette has no colour for are a layer of their own, with no colour; they are
// missing from no layer file.
TEST(LayeredFonts, ASlotBeyondThePaletteStillGetsItsLayer) {
  PixelFontDocument doc = twoColourDocument(3);
  doc.palette.resize(1);
  const std::vector<LayeredFontBuilder::Layer> layers = LayeredFontBuilder::build(doc, "Pixel", true, 400);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].slot, 0);
  EXPECT_EQ(layers[1].slot, 3);
  EXPECT_EQ(layers[1].familyName, "Pixel Layer 2");
  EXPECT_FALSE(layers[1].color.has_value());
  TrueTypeBuilder expected = builderFor(doc);
  expected.familyName = layers[1].familyName;
  expected.colorLayer = 3;
  EXPECT_EQ(layers[1].data, expected.build(FontFormat::ttf));
  EXPECT_NE(tableData(layers[1].data, "glyf"), tableData(layers[0].data, "glyf"));
  // Slot 3 in a palette of one colour and slot 2 beside it: three layers, the last two uncoloured.
  PixelGrid extra = filledBlock(5, 7, 0, 0, 1, 1);
  extra.setColor(2, 0, 0);
  doc.setGlyph(extra, "B");
  const std::vector<LayeredFontBuilder::Layer> three = LayeredFontBuilder::build(doc, "Pixel", true, 400);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[1].slot, 2);
  EXPECT_EQ(three[2].slot, 3);
  EXPECT_FALSE(three[1].color.has_value() || three[2].color.has_value());
}

TEST(LayeredFonts, FileNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Pixel Grotesk Layer 1", "Pixel-Grotesk-Layer-1.ttf"},
      {"Zw\u00F6lf / Mono Layer 1", "Zw\u00F6lf-Mono-Layer-1.ttf"},
      {"--Caf\u00E9\u0301 \u2014 \u0662 Layer 3", "Caf\u00E9\u0301-\u0662-Layer-3.ttf"},  // marks and other digits stay
      {"\u2728 Layer 2", "Layer-2.ttf"},
  };
  for (const auto& [family, file] : cases) EXPECT_EQ(LayeredFontBuilder::fileName(family), file) << family;
}

TEST(LayeredFonts, WeightSetsCoverage) {
  PixelFontDocument doc = twoColourDocument();
  doc.pixelCoverage = 0.9;
  doc.coverageMin = 0.6;
  doc.coverageMax = 1.2;
  struct Case {
    double requested;
    double weight;
    double coverage;
  };
  const std::vector<Case> cases = {
      {1000, 900, 1.2},
      {50, 100, 0.6},
      {400, 400, 0.9},
      {250, 250, 0.75},
      {650, 650, 1.05},
      {std::numeric_limits<double>::quiet_NaN(), 400, 0.9},
      {-std::numeric_limits<double>::infinity(), 400, 0.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // The per-cell route, where coverage changes every cell.
    const std::vector<LayeredFontBuilder::Layer> layers = LayeredFontBuilder::build(doc, "Pixel", false, c.requested);
    TrueTypeBuilder expected = builderFor(doc, false);
    expected.doc.pixelCoverage = c.coverage;
    expected.weight = c.weight;
    expected.familyName = layers[1].familyName;
    expected.colorLayer = layers[1].slot;
    EXPECT_EQ(layers[1].data, expected.build(FontFormat::ttf));
  }
}
