// The naming and OS/2 tables: the names a build gives itself, their two encodings and the string
// budget, and the OS/2 fields byte for byte.

#include <gtest/gtest.h>

#include <map>

#include "font_build_support.h"
#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::s16;
using kadrill::test::smallDocument;
using kadrill::test::u16;
using kadrill::test::u32;
using Glyph = TrueTypeBuilder::BuiltGlyph;
using Entry = TrueTypeBuilder::CharacterMapEntry;

namespace {

TrueTypeBuilder build(std::string family, double weight, bool italic, PixelFontDocument doc = smallDocument()) {
  TrueTypeBuilder builder = builderFor(std::move(doc));
  builder.familyName = std::move(family);
  builder.weight = weight;
  builder.italic = italic;
  return builder;
}

std::map<std::uint16_t, std::string> names(const TrueTypeBuilder& builder) {
  std::map<std::uint16_t, std::string> out;
  for (const auto& [id, text] : builder.nameList()) out[id] = text;
  return out;
}

Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// ---- names

TEST(NameTable, FamilyStyleAndPostScriptNamesPerStyle) {
  struct Case {
    double weight;
    bool italic;
    std::string id1, id2, id4, id6;
    std::optional<std::string> id17;  // with ID 16 "Pix", for styles outside the four basic ones
  };
  const Case cases[] = {
      {400, false, "Pix", "Regular", "Pix", "Pix-Regular", std::nullopt},
      {400, true, "Pix", "Italic", "Pix Italic", "Pix-Italic", std::nullopt},
      {700, false, "Pix", "Bold", "Pix Bold", "Pix-Bold", std::nullopt},
      {700, true, "Pix", "Bold Italic", "Pix Bold Italic", "Pix-BoldItalic", std::nullopt},
      {300, true, "Pix Light Italic", "Italic", "Pix Light Italic", "Pix-LightItalic", "Light Italic"},
      {200, false, "Pix ExtraLight", "Regular", "Pix ExtraLight", "Pix-ExtraLight", "ExtraLight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id4);
    const auto list = names(build("Pix", c.weight, c.italic));
    EXPECT_EQ(list.at(1), c.id1);
    EXPECT_EQ(list.at(2), c.id2);
    EXPECT_EQ(list.at(4), c.id4);
    EXPECT_EQ(list.at(6), c.id6);
    if (c.id17) {
      EXPECT_EQ(list.at(16), "Pix");
      EXPECT_EQ(list.at(17), *c.id17);
    } else {
      EXPECT_EQ(list.count(16) + list.count(17), 0u);
    }
  }
  // A variable build is always "Regular" or "Italic", whatever the weight.
  TrueTypeBuilder variable = build("Pix", 700, false);
  variable.variable = true;
  EXPECT_EQ(names(variable).at(2), "Regular");
  EXPECT_EQ(variable.postScriptName(), "Pix-Regular");
}

TEST(NameTable, PostScriptNames) {
  struct Case {
    std::string family;
    double weight;
    bool italic;
    std::string expected;
  };
  const std::string seventy(70, 'a');
  const Case cases[] = {
      {"Café Noir", 700, true, "CafeNoir-BoldItalic"},
      {"Cafe\u0301 Noir", 400, false, "CafeNoir-Regular"},  // decomposed accent
      {"Straße", 400, false, "Strasse-Regular"},
      {"Ωmega", 400, false, "mega-Regular"},
      {"Кадрилл", 400, false, "Kadrill-Regular"},
      {"", 400, false, "Kadrill-Regular"},
      {"Ångström № 5 (Ü)", 400, false, "Angstrom5U-Regular"},
      {seventy, 400, false, std::string(55, 'a') + "-Regular"},
      {seventy, 200, true, std::string(46, 'a') + "-ExtraLightItalic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const std::string name = build(c.family, c.weight, c.italic).postScriptName();
    EXPECT_EQ(name, c.expected);
    EXPECT_LE(name.size(), 63u);
  }
  EXPECT_EQ(TrueTypeBuilder::postScriptCharacters("a-b_c 9é!Z"), "abc9Z");
}

TEST(NameTable, CopyrightUniqueIDAndVersion) {
  PixelFontDocument doc = smallDocument();
  TrueTypeBuilder builder = build("Pix", 400, false, doc);
  auto list = names(builder);
  EXPECT_EQ(list.at(0), "Created with Kadrill Lab");
  EXPECT_EQ(list.at(3), "1.00000;KADR;Pix-Regular;" + doc.id.string());
  EXPECT_EQ(list.at(5), "Version 1.00000");

  builder.doc.copyrightNotice = " ";
  builder.testBuild = 3;
  list = names(builder);
  EXPECT_EQ(list.at(0), " ");
  EXPECT_EQ(list.at(3), "1.00005;KADR;Pix-Regular;" + doc.id.string() + ";t3");
  EXPECT_EQ(list.at(5), "Version 1.00005");

  // Ninety minutes of editing: version 1 + 90/65536.
  builder.testBuild = std::nullopt;
  builder.doc.modifiedAt = Date{doc.createdAt.secondsSince1970 + 90 * 60};
  EXPECT_EQ(names(builder).at(5), "Version 1.00137");

  // Five thousand years of editing: the largest version head can hold, and the name says it too.
  builder.doc.modifiedAt = Date{doc.createdAt.secondsSince1970 + 5000 * 365.25 * 86400};
  EXPECT_EQ(builder.fontVersion() * 65536, 2147483647.0);
  EXPECT_EQ(names(builder).at(5), "Version 32767.99998");
}

TEST(NameTable, MacRomanConversion) {
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("Zoë"), (Bytes{'Z', 'o', 0x91}));
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("Zoe\u0308"), (Bytes{'Z', 'o', 0x91}));
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("5 €, © ß"), (Bytes{'5', ' ', 0xDB, ',', ' ', 0xA9, ' ', 0xA7}));
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("\u00A4"), std::nullopt);  // the old currency sign at 0xDB is gone
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("ﬁˇ"), (Bytes{0xDE, 0xFF}));
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("字"), std::nullopt);
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes("Ā"), std::nullopt);  // Latin Extended-A is not in it
  EXPECT_EQ(TrueTypeBuilder::macRomanBytes(""), Bytes{});
}

TEST(NameTable, RecordsPerPlatformInOrder) {
  PixelFontDocument doc = smallDocument();
  doc.designer = "Zoë 字";
  doc.designerURL = "https://example.org/zoe";
  doc.license = "OFL";
  doc.licenseURL = "https://openfontlicense.org";
  TrueTypeBuilder builder = build("Pix", 300, false, doc);

  std::vector<std::uint16_t> mac, windows;
  for (const TrueTypeBuilder::Record& record : builder.nameRecords()) {
    if (record.platform == 1) {
      EXPECT_EQ(record.encoding, 0);
      EXPECT_EQ(record.language, 0);
      EXPECT_TRUE(windows.empty()) << "Macintosh records come first";
      mac.push_back(record.nameID);
    } else {
      EXPECT_EQ(record.platform, 3);
      EXPECT_EQ(record.encoding, 1);
      EXPECT_EQ(record.language, 0x0409);
      windows.push_back(record.nameID);
    }
  }
  // The designer with an ideograph has no Macintosh records.
  EXPECT_EQ(mac, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 16, 17}));
  EXPECT_EQ(windows, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 14, 16, 17}));

  builder.variable = true;
  builder.doc.designer = "Zoë";
  std::vector<std::uint16_t> variableIDs;
  std::map<std::uint16_t, Bytes> windowsBytes, macBytes;
  for (const TrueTypeBuilder::Record& record : builder.nameRecords()) {
    if (record.platform == 3) {
      variableIDs.push_back(record.nameID);
      windowsBytes[record.nameID] = record.bytes;
    } else {
      macBytes[record.nameID] = record.bytes;
    }
  }
  EXPECT_EQ(variableIDs, (std::vector<std::uint16_t>{0,   1,   2,   3,   4,   5,   6,   8,   9,   11,  12,  13,  14,
                                                     256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268}));
  EXPECT_EQ(macBytes.at(9), (Bytes{'Z', 'o', 0x91}));
  EXPECT_EQ(windowsBytes.at(9), (Bytes{0, 'Z', 0, 'o', 0, 0xEB}));
  EXPECT_EQ(windowsBytes.at(258), (Bytes{0, 'S', 0, 'l', 0, 'a', 0, 'n', 0, 't'}));
}

TEST(NameTable, EmptyFamilyAndSurrogatePairs) {
  TrueTypeBuilder builder = build("", 400, false);
  builder.doc.designer = "a😀";
  bool windowsFamily = false;
  for (const TrueTypeBuilder::Record& record : builder.nameRecords()) {
    if (record.nameID == 1) {
      EXPECT_EQ(record.platform, 3) << "an empty text has no Macintosh record";
      EXPECT_TRUE(record.bytes.empty());
      windowsFamily = true;
    }
    if (record.nameID == 8) {
      EXPECT_EQ(record.platform, 3);
      EXPECT_EQ(record.bytes, (Bytes{0x00, 'a', 0xD8, 0x3D, 0xDE, 0x00}));
    }
  }
  EXPECT_TRUE(windowsFamily);
  EXPECT_EQ(builder.postScriptName(), "Kadrill-Regular");
}

TEST(NameTable, TableLayout) {
  PixelFontDocument doc = smallDocument();
  doc.designer = "Zoë";
  const TrueTypeBuilder builder = build("Pix", 400, false, doc);
  const std::vector<TrueTypeBuilder::Record> records = builder.nameRecords();
  const Bytes table = builder.writeNameTable();
  ASSERT_GE(table.size(), 6u);
  EXPECT_EQ(u16(table, 0), 0);  // format
  const std::size_t count = u16(table, 2);
  ASSERT_EQ(count, records.size());
  const std::size_t storage = u16(table, 4);
  EXPECT_EQ(storage, 6 + 12 * count);
  std::size_t expectedOffset = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 12 * i;
    const TrueTypeBuilder::Record& record = records[i];
    EXPECT_EQ(u16(table, at), record.platform);
    EXPECT_EQ(u16(table, at + 2), record.encoding);
    EXPECT_EQ(u16(table, at + 4), record.language);
    EXPECT_EQ(u16(table, at + 6), record.nameID);
    EXPECT_EQ(u16(table, at + 8), record.bytes.size());
    // Every record has its own copy, one after another: IDs 8 and 9 are not shared.
    EXPECT_EQ(u16(table, at + 10), expectedOffset);
    EXPECT_EQ(Bytes(table.begin() + static_cast<std::ptrdiff_t>(storage + expectedOffset),
                    table.begin() + static_cast<std::ptrdiff_t>(storage + expectedOffset + record.bytes.size())),
              record.bytes);
    expectedOffset += record.bytes.size();
  }
  EXPECT_EQ(table.size(), storage + expectedOffset);  // not padded
  EXPECT_EQ(records.front().bytes, ascii("Created with Kadrill Lab"));
}

TEST(NameTable, StringStorageBudget) {
  // A family of 6000 characters fills IDs 1 and 4 on both platforms (6000 + 6000 + 12000 + 12000
  // bytes); designer and URL texts then compete for the rest.
  PixelFontDocument doc = smallDocument();
  doc.designer = std::string(9000, 'd');    // IDs 8, 9: 9000 Mac + 18000 Windows bytes each
  doc.designerURL = std::string(100, 'u');  // IDs 11, 12
  doc.license = std::string(20000, 'l');    // ID 13: too long for what is left on either platform
  const TrueTypeBuilder builder = build(std::string(6000, 'F'), 400, false, doc);

  std::vector<std::pair<std::uint16_t, std::uint16_t>> kept;  // (platform, name ID)
  std::size_t total = 0;
  for (const TrueTypeBuilder::Record& record : builder.nameRecords()) {
    kept.emplace_back(record.platform, record.nameID);
    total += record.bytes.size();
  }
  EXPECT_LE(total, 65535u);
  const auto has = [&kept](std::uint16_t platform, std::uint16_t id) {
    return std::find(kept.begin(), kept.end(), std::make_pair(platform, id)) != kept.end();
  };
  // The font's own names all stay.
  for (std::uint16_t id = 1; id <= 6; ++id) EXPECT_TRUE(has(1, id) && has(3, id)) << id;
  // Then, in order: Mac 0, 8, 9, 11 and 12 fit (about 54800 bytes so far); Mac 13 does not;
  // Windows 0 fits; Windows 8 (18000 bytes) does not, nor 9; the short URLs still do; 13 does not.
  EXPECT_TRUE(has(1, 8) && has(1, 9) && has(1, 11) && has(1, 12));
  EXPECT_FALSE(has(1, 13));
  EXPECT_TRUE(has(3, 0));
  EXPECT_FALSE(has(3, 8) || has(3, 9) || has(3, 13));
  EXPECT_TRUE(has(3, 11) && has(3, 12));
  // The table still packs: every offset is reachable.
  const Bytes table = builder.writeNameTable();
  EXPECT_EQ(table.size(), 6 + 12 * kept.size() + total);
}

// ---- OS/2

// An 11-row grid of 8 columns with 2 descender rows: unitsPerEm 1100, ascender 900, descender 200.
PixelFontDocument elevenRows() {
  PixelFontDocument doc("Pix", 8, 11, 2);
  doc.createdAt = Date{1.7e9};
  doc.modifiedAt = Date{1.7e9};
  return doc;
}

Glyph blank(std::int64_t advance) {
  Glyph glyph;
  glyph.advance = advance;
  return glyph;
}

Glyph box(std::int64_t advance, std::int64_t yMin, std::int64_t yMax) {
  Glyph glyph;
  glyph.advance = advance;
  glyph.contours = {{{0, yMin, true}, {0, yMax, true}, {100, yMax, true}, {100, yMin, true}}};
  return glyph;
}

TEST(OS2Table, FieldsOfAnElevenRowGrid) {
  PixelFontDocument doc = elevenRows();
  doc.setGlyph(filledBlock(8, 11, 1, 2, 6, 8), "H");  // rows 2 to 8, the base row
  const TrueTypeBuilder builder = build("Pix", 400, false, doc);
  ASSERT_EQ(builder.unitsPerEm(), 1100);
  const std::vector<Glyph> glyphs = {box(800, 0, 900), blank(300), box(800, 0, 700)};
  const std::vector<Entry> entries = {{U' ', 1}, {U'H', 2}};
  const Bytes os2 = builder.writeOS2Table(glyphs, entries);
  ASSERT_EQ(os2.size(), 96u);

  EXPECT_EQ(u16(os2, 0), 4);     // version
  EXPECT_EQ(s16(os2, 2), 550);   // xAvgCharWidth: (300 + 800) / 2, glyph 0 left out
  EXPECT_EQ(u16(os2, 4), 400);   // usWeightClass
  EXPECT_EQ(u16(os2, 6), 5);     // usWidthClass
  EXPECT_EQ(u16(os2, 8), 0);     // fsType
  EXPECT_EQ(s16(os2, 10), 220);  // ySubscriptXSize
  EXPECT_EQ(s16(os2, 12), 220);  // ySubscriptYSize
  EXPECT_EQ(s16(os2, 14), 0);    // ySubscriptXOffset
  EXPECT_EQ(s16(os2, 16), 200);  // ySubscriptYOffset
  EXPECT_EQ(s16(os2, 18), 220);  // ySuperscriptXSize
  EXPECT_EQ(s16(os2, 20), 220);  // ySuperscriptYSize
  EXPECT_EQ(s16(os2, 22), 0);    // ySuperscriptXOffset
  EXPECT_EQ(s16(os2, 24), 450);  // ySuperscriptYOffset
  EXPECT_EQ(s16(os2, 26), 100);  // yStrikeoutSize
  EXPECT_EQ(s16(os2, 28), 225);  // yStrikeoutPosition: half the x-height, itself half the ascender without "x"
  EXPECT_EQ(s16(os2, 30), 0);    // sFamilyClass
  EXPECT_EQ(Bytes(os2.begin() + 32, os2.begin() + 42), Bytes(10, 0));  // PANOSE
  EXPECT_EQ(u32(os2, 42), 1u);                                         // ulUnicodeRange1: Basic Latin
  EXPECT_EQ(u32(os2, 46), 0u);
  EXPECT_EQ(u32(os2, 50), 0u);
  EXPECT_EQ(u32(os2, 54), 0u);
  EXPECT_EQ(std::string(os2.begin() + 58, os2.begin() + 62), "KADR");
  EXPECT_EQ(u16(os2, 62), 0x40);  // fsSelection: REGULAR
  EXPECT_EQ(u16(os2, 64), 0x20);  // usFirstCharIndex
  EXPECT_EQ(u16(os2, 66), 0x48);  // usLastCharIndex
  EXPECT_EQ(s16(os2, 68), 900);   // sTypoAscender
  EXPECT_EQ(s16(os2, 70), -200);  // sTypoDescender
  EXPECT_EQ(s16(os2, 72), 100);   // sTypoLineGap
  EXPECT_EQ(u16(os2, 74), 900);   // usWinAscent
  EXPECT_EQ(u16(os2, 76), 200);   // usWinDescent: no glyph reaches below the baseline
  EXPECT_EQ(u32(os2, 78), 0u);    // ulCodePageRange1
  EXPECT_EQ(u32(os2, 82), 0u);    // ulCodePageRange2
  EXPECT_EQ(s16(os2, 86), 450);   // sxHeight: no "x", half the ascender
  EXPECT_EQ(s16(os2, 88), 700);   // sCapHeight: measured on "H"
  EXPECT_EQ(u16(os2, 90), 0);     // usDefaultChar
  EXPECT_EQ(u16(os2, 92), 0x20);  // usBreakChar
  EXPECT_EQ(u16(os2, 94), 1);     // usMaxContext
}

TEST(OS2Table, HeightsWinMetricsAndPanose) {
  PixelFontDocument doc = elevenRows();
  doc.monospaced = true;
  doc.setGlyph(filledBlock(8, 11, 1, 4, 5, 10), "x");   // from row 4, into the descenders
  doc.setGlyph(filledBlock(8, 11, 1, 10, 5, 10), "H");  // all ink below the baseline
  const TrueTypeBuilder builder = build("Pix", 400, false, doc);
  const Bytes os2 = builder.writeOS2Table({box(800, -100, 950), box(800, -150, 300)}, {{U' ', 1}});
  EXPECT_EQ(s16(os2, 86), 500);   // sxHeight: rows 4 to 8
  EXPECT_EQ(s16(os2, 88), -100);  // sCapHeight: negative, the ink lies below the baseline
  EXPECT_EQ(s16(os2, 28), 250);   // strikeout at half the x-height
  EXPECT_EQ(u16(os2, 74), 950);   // usWinAscent raised by the glyph above the ascender
  EXPECT_EQ(u16(os2, 76), 200);   // usWinDescent stays at the descender
  EXPECT_EQ(Bytes(os2.begin() + 32, os2.begin() + 42), (Bytes{0, 0, 0, 9, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s16(os2, 2), 800);  // one glyph besides .notdef

  const Bytes deep = builder.writeOS2Table({box(800, -300, 500)}, {});
  EXPECT_EQ(u16(deep, 76), 300);   // a glyph below the descender lowers usWinDescent
  EXPECT_EQ(s16(deep, 2), 0);      // no glyph but .notdef
  EXPECT_EQ(u16(deep, 64), 0x20);  // no entries: first and last character are the space
  EXPECT_EQ(u16(deep, 66), 0x20);
  EXPECT_EQ(u32(deep, 42), 1u);
}

TEST(OS2Table, WeightClassAndStyleFlags) {
  struct Case {
    double weight;
    bool italic;
    bool variable;
    std::uint16_t weightClass;
    std::uint16_t fsSelection;
    std::uint16_t macStyle;
  };
  const Case cases[] = {
      {400, false, false, 400, 0x40, 0}, {400, true, false, 400, 0x01, 2},  {700, false, false, 700, 0x20, 1},
      {700, true, false, 700, 0x21, 3},  {300, false, false, 300, 0x00, 0}, {449.5, false, false, 450, 0x00, 0},
      {700, false, true, 400, 0x40, 0},  {700, true, true, 400, 0x01, 2},   {300, true, false, 300, 0x01, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.weight) + (c.italic ? " italic" : "") + (c.variable ? " variable" : ""));
    TrueTypeBuilder builder = build("Pix", c.weight, c.italic);
    builder.variable = c.variable;
    const std::vector<Glyph> glyphs = {box(500, 0, 500)};
    const Bytes os2 = builder.writeOS2Table(glyphs, {});
    EXPECT_EQ(u16(os2, 4), c.weightClass);
    EXPECT_EQ(u16(os2, 62), c.fsSelection);
    EXPECT_EQ(u16(builder.writeHeadTable(glyphs), 44), c.macStyle);  // head and OS/2 agree
  }
}

TEST(OS2Table, UnicodeRangesAndCodePages) {
  const auto scalars = [](char32_t first, char32_t last, std::vector<char32_t> into = {}) {
    for (char32_t c = first; c <= last; ++c) into.push_back(c);
    return into;
  };
  const auto asSet = [](const std::vector<char32_t>& list) { return std::set<char32_t>(list.begin(), list.end()); };
  using Ranges = std::array<std::uint32_t, 4>;

  std::vector<char32_t> latin = scalars(U'A', U'Z', {U' '});
  EXPECT_EQ(TrueTypeBuilder::unicodeRangeBits(latin), (Ranges{1, 0, 0, 0}));
  EXPECT_FALSE(TrueTypeBuilder::coversRange(U'a', U'z', asSet(latin), 0.95));
  latin = scalars(U'a', U'z', latin);
  EXPECT_TRUE(TrueTypeBuilder::coversRange(U'a', U'z', asSet(latin), 0.95));

  EXPECT_EQ(TrueTypeBuilder::unicodeRangeBits({}), (Ranges{1, 0, 0, 0}));
  EXPECT_EQ(TrueTypeBuilder::unicodeRangeBits({U'é', U'ā', U'ƀ', U'λ', U'ж', U'–'}),
            (Ranges{1u | 1u << 1 | 1u << 2 | 1u << 3 | 1u << 7 | 1u << 9 | 1u << 31, 0, 0, 0}));
  EXPECT_EQ(TrueTypeBuilder::unicodeRangeBits({U'€', U'→', U'∑'}), (Ranges{1, 1u << 1 | 1u << 5 | 1u << 6, 0, 0}));
  EXPECT_EQ(TrueTypeBuilder::unicodeRangeBits({U'😀'}), (Ranges{1, 0, 0, 0}));

  // Cyrillic needs 61 of its 64 letters; Greek capitals 24 of 25, one slot being unassigned.
  std::vector<char32_t> cyrillic = scalars(0x410, 0x44F);
  cyrillic.resize(61);
  EXPECT_TRUE(TrueTypeBuilder::coversRange(0x410, 0x44F, asSet(cyrillic), 0.95));
  cyrillic.resize(60);
  EXPECT_FALSE(TrueTypeBuilder::coversRange(0x410, 0x44F, asSet(cyrillic), 0.95));
  std::set<char32_t> greek = asSet(scalars(0x391, 0x3A9));
  greek.erase(0x3A2);
  EXPECT_TRUE(TrueTypeBuilder::coversRange(0x391, 0x3A9, greek, 0.95));
  greek.erase(0x391);
  EXPECT_FALSE(TrueTypeBuilder::coversRange(0x391, 0x3A9, greek, 0.95));

  // The code page bits as written, and the last character capped at 0xFFFF.
  const TrueTypeBuilder builder = build("Pix", 400, false);
  std::vector<Entry> entries;
  for (char32_t c : scalars(0x391, 0x3A9, scalars(0x3B1, 0x3C9, scalars(0x410, 0x44F, latin)))) entries.push_back({c, 1});
  entries.push_back({U'😀', 1});
  const Bytes os2 = builder.writeOS2Table({Glyph{}, Glyph{}}, entries);
  EXPECT_EQ(u32(os2, 78), 1u | 1u << 2 | 1u << 3);
  EXPECT_EQ(u16(os2, 64), 0x20);
  EXPECT_EQ(u16(os2, 66), 0xFFFF);
}

}  // namespace
