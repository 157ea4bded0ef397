// The kerning positioning table: the exact bytes of a small table, which pairs reach the font
// (explicit over group, sides of the wrong group, undrawn characters, decomposed sides), and the
// split of large pair data into subtables that every offset still reaches.

#include <gtest/gtest.h>

#include "font_build_support.h"
#include "fontfile/true_type_builder.h"
#include "gpos_reader.h"
#include "platform/unicode.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::letterA;
using kadrill::test::readKerning;
using kadrill::test::smallDocument;
using Entry = TrueTypeBuilder::CharacterMapEntry;

namespace {

// Glyph 2 + i for the i-th scalar.
std::vector<Entry> entriesFor(const std::vector<char32_t>& scalars) {
  std::vector<Entry> entries{{U' ', 1}};
  for (std::size_t i = 0; i < scalars.size(); ++i) entries.push_back({scalars[i], static_cast<std::int64_t>(i + 2)});
  return entries;
}

using test::group;

}  // namespace

TEST(KerningTable, OnePairByteForByte) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(letterA(), "V");
  doc.kerningQuarters["AV"] = -2;
  const TrueTypeBuilder builder = builderFor(doc);
  const std::optional<Bytes> gpos = builder.writeGposTable(builder.buildGlyphs().characterMap);
  ASSERT_TRUE(gpos);
  const Bytes expected = {
      0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x1E, 0x00, 0x2C,  // version 1.0, ScriptList 10, FeatureList 30, LookupList 44
      0x00, 0x01, 'D',  'F',  'L',  'T',  0x00, 0x08,              // one script, DFLT
      0x00, 0x04, 0x00, 0x00,                                      // Script: default LangSys at 4, no others
      0x00, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00,              // LangSys: no required feature, feature 0
      0x00, 0x01, 'k',  'e',  'r',  'n',  0x00, 0x08,              // one feature, kern
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00,                          // Feature: lookup 0
      0x00, 0x01, 0x00, 0x04,                                      // LookupList: one lookup at 4
      0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08,              // Lookup: pair adjustment, one subtable at 8
      0x00, 0x01, 0x00, 0x12, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01,  // PairPos 1, coverage at 18, x advance, one set
      0x00, 0x0C,                                                  // pair set at 12
      0x00, 0x01, 0x00, 0x03, 0xFF, 0xCE,                          // one pair: V (glyph 3), -50
      0x00, 0x01, 0x00, 0x01, 0x00, 0x02,                          // Coverage: A (glyph 2)
  };
  EXPECT_EQ(*gpos, expected);
}

TEST(KerningTable, WhichPairsReachTheFont) {
  const std::vector<Entry> entries = entriesFor({U'A', U'O', U'T', U'V', U'o', U'\u00E9'});  // A 2, O 3, T 4, V 5, o 6, é 7
  struct Case {
    std::string name;
    std::function<void(PixelFontDocument&)> kerning;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::int16_t> pairs;  // empty: no table
  };
  const std::vector<Case> cases = {
      {"no kerning", [](PixelFontDocument&) {}, {}},
      {"only undrawn characters",
       [](PixelFontDocument& doc) {
         doc.kerningQuarters["XY"] = -2;
         doc.kerningQuarters["AX"] = -2;
       },
       {}},
      {"explicit pair wins over group",
       [](PixelFontDocument& doc) {
         doc.kerningGroups.push_back(group("round", "Oo", KerningSide::right));
         doc.kerningClassPairs.push_back({"T", "@round", -3});
         doc.kerningQuarters["To"] = -1;
       },
       {{{4, 3}, -75}, {{4, 6}, -25}}},
      {"group of the wrong side adds no value",
       [](PixelFontDocument& doc) {
         doc.kerningGroups.push_back(group("round", "Oo", KerningSide::right));
         doc.kerningClassPairs.push_back({"@round", "T", -3});
         doc.kerningQuarters["OT"] = 1;
       },
       {{{3, 4}, 25}}},
      {"zero class pairs and missing groups expand nothing",
       [](PixelFontDocument& doc) {
         doc.kerningGroups.push_back(group("round", "Oo", KerningSide::both));
         doc.kerningClassPairs.push_back({"T", "@round", 0});
         doc.kerningClassPairs.push_back({"T", "@nothing", -2});
       },
       {}},
      {"a decomposed side kerns the composed glyph", [](PixelFontDocument& doc) { doc.kerningQuarters["Te\u0301"] = -2; }, {{{4, 7}, -50}}},
      {"a side of two scalars kerns nothing",
       [](PixelFontDocument& doc) {
         doc.kerningQuarters["TA\u0331"] = -2;  // A with macron below has no single code point
         doc.kerningQuarters["T\u00E9"] = 0;
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument doc = smallDocument();
    c.kerning(doc);
    const std::optional<Bytes> gpos = builderFor(doc).writeGposTable(entries);
    if (c.pairs.empty()) {
      EXPECT_FALSE(gpos.has_value());
      continue;
    }
    ASSERT_TRUE(gpos);
    EXPECT_EQ(readKerning(*gpos).pairs, c.pairs);
  }
}

TEST(KerningTable, QuarterCellsTruncateTowardZero) {
  PixelFontDocument doc = smallDocument();
  doc.rowWeights.assign(static_cast<std::size_t>(doc.gridHeight), 47);  // a tall em brings the unit to 49
  doc.kerningQuarters["AV"] = -3;
  const TrueTypeBuilder builder = builderFor(doc);
  const std::int64_t unit = builder.unitsPerCell();
  ASSERT_EQ(unit, 49);
  const std::optional<Bytes> gpos = builder.writeGposTable(entriesFor({U'A', U'V'}));
  ASSERT_TRUE(gpos);
  EXPECT_EQ(readKerning(*gpos).pairs.at({2, 3}), -36);  // -147 / 4, not -37
}

TEST(KerningTable, GlyphsWithNoDrawnCharactersLeaveGposOut) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  doc.kerningQuarters["XY"] = -2;
  const Bytes font = builderFor(doc).build(FontFormat::ttf);
  const std::string directory(font.begin() + 12, font.begin() + 12 + 16 * Data::readBigEndianUInt16(font, 4));
  EXPECT_EQ(directory.find("GPOS"), std::string::npos);

  doc.kerningQuarters["AA"] = -2;
  const Bytes kerned = builderFor(doc).build(FontFormat::ttf);
  EXPECT_NE(std::string(kerned.begin() + 12, kerned.begin() + 12 + 16 * Data::readBigEndianUInt16(kerned, 4)).find("GPOS"),
            std::string::npos);
}

namespace {

// `firsts` first glyphs, each kerning against the same `seconds` members of one right group; the
// first glyphs come after the members in the character map.
struct LargeKerning {
  std::vector<Entry> entries;
  PixelFontDocument doc = smallDocument();
};

LargeKerning largeKerning(std::size_t firsts, std::size_t seconds) {
  LargeKerning large;
  std::vector<char32_t> scalars;
  std::string members;
  for (std::size_t i = 0; i < seconds; ++i) {
    scalars.push_back(static_cast<char32_t>(0x4E00 + i));
    members += Unicode::fromScalar(scalars.back());
  }
  std::string lefts;
  for (std::size_t i = 0; i < firsts; ++i) {
    scalars.push_back(static_cast<char32_t>(0xAC00 + i));
    lefts += Unicode::fromScalar(scalars.back());
  }
  large.entries = entriesFor(scalars);
  large.doc.kerningGroups.push_back(group("right", members, KerningSide::right));
  large.doc.kerningGroups.push_back(group("left", lefts, KerningSide::left));
  large.doc.kerningClassPairs.push_back({"@left", "@right", -1});
  return large;
}

void expectEveryPair(const kadrill::test::ReadKerning& read, std::size_t firsts, std::size_t seconds) {
  ASSERT_EQ(read.pairs.size(), firsts * seconds);
  for (std::size_t f = 0; f < firsts; ++f) {
    for (std::size_t s = 0; s < seconds; s += 997) {
      const auto found = read.pairs.find({static_cast<std::uint16_t>(2 + seconds + f), static_cast<std::uint16_t>(2 + s)});
      ASSERT_NE(found, read.pairs.end());
      EXPECT_EQ(found->second, -25);
    }
  }
}

}  // namespace

TEST(KerningTable, SubtablesCloseBetweenFirstGlyphsNearSixtyThousandBytes) {
  // Each first glyph counts 4 × 5000 + 6 bytes: two fit under 60,001, a third would not.
  const LargeKerning large = largeKerning(4, 5000);
  const std::optional<Bytes> gpos = builderFor(large.doc).writeGposTable(large.entries);
  ASSERT_TRUE(gpos);
  const auto read = readKerning(*gpos);
  EXPECT_EQ(read.lookupType, 2);
  EXPECT_EQ(read.subtables, 2u);
  expectEveryPair(read, 4, 5000);
  // The first subtable holds two pair sets; the second starts right after it.
  const std::size_t lookup = 44 + 4;
  EXPECT_EQ(Data::readBigEndianUInt16(*gpos, lookup + 6), 10);
  EXPECT_EQ(Data::readBigEndianUInt16(*gpos, lookup + 10 + 8), 2);  // pairSetCount of the first subtable
  EXPECT_EQ(Data::readBigEndianUInt16(*gpos, lookup + 8), 10 + (10 + 2 * 2 + 2 * 20002 + 4 + 2 * 2));
}

TEST(KerningTable, SubtablesBeyondSixteenBitOffsetsGoThroughExtensions) {
  // Three subtables of about 40 KB: the third no longer starts within 65,535 bytes of the lookup.
  const LargeKerning large = largeKerning(6, 5000);
  const std::optional<Bytes> gpos = builderFor(large.doc).writeGposTable(large.entries);
  ASSERT_TRUE(gpos);
  const auto read = readKerning(*gpos);
  EXPECT_EQ(read.lookupType, 9);
  EXPECT_EQ(read.subtables, 3u);
  expectEveryPair(read, 6, 5000);

  // One first glyph with more pairs than a subtable's 16-bit offsets reach is spread over several
  // subtables, and a shaper still finds every pair.
  const LargeKerning huge = largeKerning(2, 20000);
  const std::optional<Bytes> hugeGpos = builderFor(huge.doc).writeGposTable(huge.entries);
  ASSERT_TRUE(hugeGpos);
  const auto hugeRead = readKerning(*hugeGpos);
  EXPECT_EQ(hugeRead.lookupType, 9);
  EXPECT_EQ(hugeRead.subtables, 4u);
  expectEveryPair(hugeRead, 2, 20000);
}
