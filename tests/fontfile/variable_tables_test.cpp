// The tables of a variable font: axes and named instances, style attributes, and the glyph
// variations with their packed deltas, byte for byte where the layout is fixed.

#include <gtest/gtest.h>

#include <cmath>

#include "font_build_support.h"
#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"
#include "model/starter_alphabet.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::s16;
using kadrill::test::smallDocument;
using kadrill::test::u16;
using kadrill::test::u32;
using Glyph = TrueTypeBuilder::BuiltGlyph;
using Delta = TrueTypeBuilder::Delta;

namespace {

// Reads four bytes without a bounds check, so callers assert the table's size first or rely on
// offsets from its header.
std::string tagAt(const Bytes& data, std::size_t offset) { return std::string(data.begin() + offset, data.begin() + offset + 4); }
// The cast to a signed integer comes before the division, or 0xFFF40000 would read as 65524
// instead of -12. Division by 65536 is exact in a double, so the tests can compare with EXPECT_EQ.
double fixedAt(const Bytes& data, std::size_t offset) { return static_cast<std::int32_t>(u32(data, offset)) / 65536.0; }

// Makes a builder for a variable build. With connected false, the glyphs take the per-cell route,
// which the oversized-glyph test needs for its high point count.
TrueTypeBuilder variableBuilder(PixelFontDocument doc, bool italic = false, bool connected = true) {
  TrueTypeBuilder builder = builderFor(std::move(doc), connected);
  builder.variable = true;
  builder.italic = italic;
  return builder;
}

PixelFontDocument withOutline(PixelFontDocument doc, double width) {
  doc.outlineWidth = width;
  return doc;
}

// ---- fvar

TEST(FvarTable, SizesAndAxes) {
  // The size is a 16-byte header, 20 bytes per axis and 4 + 4 × axes per instance. Three axes and
  // eight instances give 16 + 60 + 8 × 16 = 204; four axes and nine instances give 16 + 80 + 9 ×
  // 20 = 276.
  struct Case {
    const char* name;
    TrueTypeBuilder builder;
    std::vector<std::string> tags;
    std::size_t instances;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {"upright", variableBuilder(smallDocument()), {"wght", "wdth", "slnt"}, 8, 204},
      {"upright with outline", variableBuilder(withOutline(smallDocument(), 0.2)), {"wght", "wdth", "slnt", "OTLN"}, 9, 276},
      {"italic", variableBuilder(smallDocument(), true), {"wght", "wdth"}, 5, 16 + 40 + 12 * 5},
      {"italic with outline", variableBuilder(withOutline(smallDocument(), 0.2), true), {"wght", "wdth", "OTLN"}, 6, 16 + 60 + 16 * 6},
      // An outline below a tenth of a cell gets no axis.
      {"thin outline", variableBuilder(withOutline(smallDocument(), 0.05)), {"wght", "wdth", "slnt"}, 8, 204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes fvar = c.builder.writeFvarTable();
    // Stops here on a wrong size, since the reads below would otherwise run past the table.
    ASSERT_EQ(fvar.size(), c.size);
    const std::size_t n = c.tags.size();
    EXPECT_EQ(u16(fvar, 0), 1);
    EXPECT_EQ(u16(fvar, 2), 0);
    EXPECT_EQ(u16(fvar, 4), 16);
    EXPECT_EQ(u16(fvar, 6), 2);
    EXPECT_EQ(u16(fvar, 8), n);
    EXPECT_EQ(u16(fvar, 10), 20);
    EXPECT_EQ(u16(fvar, 12), c.instances);
    // An instance record holds a name ID, flags and one coordinate per axis; there is no room for
    // the optional PostScript name ID.
    EXPECT_EQ(u16(fvar, 14), 4 + 4 * n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(tagAt(fvar, 16 + 20 * i), c.tags[i]);
    // The instance names follow one another in a fixed order.
    std::vector<std::uint16_t> names;
    for (std::size_t m = 0; m < c.instances; ++m) names.push_back(u16(fvar, 16 + 20 * n + (4 + 4 * n) * m));
    // These five instances vary just weight and width, so they exist in an italic build as well.
    // The three added next need the slant axis, and 268 needs the outline axis.
    std::vector<std::uint16_t> expected = {259, 260, 261, 264, 265};
    if (!c.builder.italic) expected.insert(expected.end(), {262, 263, 266});
    if (c.tags.back() == "OTLN") expected.push_back(268);
    EXPECT_EQ(names, expected);
  }
}

TEST(FvarTable, UprightRecordsWithOutlineAxis) {
  // Ranges unlike the defaults show that the records take their numbers from the document.
  PixelFontDocument doc = withOutline(smallDocument(), 0.2);
  doc.widthMinPercent = 50;
  doc.widthMaxPercent = 200;
  doc.slantMaxDegrees = 12;
  const Bytes fvar = variableBuilder(doc).writeFvarTable();
  // Axis records: tag, min, default, max, flags, name ID.
  const double axes[4][3] = {{100, 400, 900}, {50, 100, 200}, {-12, 0, 12}, {5, 20, 20}};
  const std::uint16_t axisNames[4] = {256, 257, 258, 267};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t at = 16 + 20 * i;
    EXPECT_EQ(fixedAt(fvar, at + 4), axes[i][0]);
    EXPECT_EQ(fixedAt(fvar, at + 8), axes[i][1]);
    EXPECT_EQ(fixedAt(fvar, at + 12), axes[i][2]);
    EXPECT_EQ(u16(fvar, at + 16), 0);
    EXPECT_EQ(u16(fvar, at + 18), axisNames[i]);
  }
  // Every instance's coordinates, the unnamed axes at their defaults.
  const double coordinates[9][4] = {{100, 100, 0, 20},   {400, 100, 0, 20},   {900, 100, 0, 20},  {400, 50, 0, 20}, {400, 200, 0, 20},
                                    {400, 100, -12, 20}, {900, 100, -12, 20}, {400, 100, 12, 20}, {400, 100, 0, 5}};
  for (std::size_t m = 0; m < 9; ++m) {
    // The instances start after the header and four axis records, 16 + 4 × 20 = 96, and with four
    // coordinates a record is 20 bytes. The first coordinate comes after the name ID and the
    // flags.
    const std::size_t at = 96 + 20 * m;
    EXPECT_EQ(u16(fvar, at + 2), 0);
    for (std::size_t a = 0; a < 4; ++a) EXPECT_EQ(fixedAt(fvar, at + 4 + 4 * a), coordinates[m][a]) << "instance " << m << " axis " << a;
  }
  // 16.16 fixed: -12 is FF F4 00 00.
  EXPECT_EQ(u32(fvar, 16 + 40 + 4), 0xFFF40000u);
}

TEST(FvarTable, ZeroSlantStillHasItsAxis) {
  // With no slant at all the axis stays in the table with minimum, default and maximum at 0. The
  // axis count, the instance list and the size of 204 bytes are therefore the same as for a
  // slanted document.
  PixelFontDocument doc = smallDocument();
  doc.slantMaxDegrees = 0;
  doc.widthMinPercent = 100;
  const TrueTypeBuilder builder = variableBuilder(doc);
  const Bytes fvar = builder.writeFvarTable();
  ASSERT_EQ(fvar.size(), 204u);
  EXPECT_EQ(tagAt(fvar, 56), "slnt");
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(u32(fvar, 60 + 4 * k), 0u);
  // Condensed sits at the default width.
  EXPECT_EQ(fixedAt(fvar, 76 + 16 * 3 + 8), 100);
}

// ---- STAT

TEST(StatTable, SizesAndLayout) {
  // The size is a 20-byte header, 8 bytes per axis and 14 per value: a 2-byte offset and a 12-byte
  // record. Three axes and nine values give 20 + 24 + 126 = 170.
  struct Case {
    const char* name;
    TrueTypeBuilder builder;
    std::size_t axes;
    std::size_t values;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {"upright", variableBuilder(smallDocument()), 3, 9, 170},
      {"upright with outline", variableBuilder(withOutline(smallDocument(), 0.2)), 4, 11, 206},
      {"italic", variableBuilder(smallDocument(), true), 2, 6, 20 + 16 + 14 * 6},
      {"italic with outline", variableBuilder(withOutline(smallDocument(), 0.2), true), 3, 8, 20 + 24 + 14 * 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stat = c.builder.writeStatTable();
    ASSERT_EQ(stat.size(), c.size);
    EXPECT_EQ(u16(stat, 0), 1);
    EXPECT_EQ(u16(stat, 2), 2);
    EXPECT_EQ(u16(stat, 4), 8);
    EXPECT_EQ(u16(stat, 6), c.axes);
    EXPECT_EQ(u32(stat, 8), 20u);
    EXPECT_EQ(u16(stat, 12), c.values);
    EXPECT_EQ(u32(stat, 14), 20 + 8 * c.axes);
    // The fallback name used when all the style parts are elided is name ID 2, the subfamily name.
    EXPECT_EQ(u16(stat, 18), 2);
    // Compares with the list the builder gives for its axes, so the indices in the value records
    // point at the right axis. The third field of an axis record is its ordering, here just its
    // position.
    const std::vector<TrueTypeBuilder::VariationAxis> axes = c.builder.variationAxes();
    for (std::size_t i = 0; i < c.axes; ++i) {
      EXPECT_EQ(tagAt(stat, 20 + 8 * i), axes[i].tag);
      EXPECT_EQ(u16(stat, 24 + 8 * i), axes[i].nameID);
      EXPECT_EQ(u16(stat, 26 + 8 * i), i);
    }
    const std::size_t offsets = 20 + 8 * c.axes;
    const std::vector<TrueTypeBuilder::StatAxisValue> values = c.builder.statAxisValues();
    ASSERT_EQ(values.size(), c.values);
    for (std::size_t i = 0; i < c.values; ++i) {
      // Value offsets count from the start of the offset array, not of the table. With nine values
      // the first is 18, right behind the array, and the next ones follow 12 bytes apart.
      EXPECT_EQ(u16(stat, offsets + 2 * i), 2 * c.values + 12 * i);
      const std::size_t at = offsets + u16(stat, offsets + 2 * i);
      // Format 1 gives a single value for a single axis. Flag 2 marks a name that may be left out
      // of the composed style name.
      EXPECT_EQ(u16(stat, at), 1);
      EXPECT_EQ(u16(stat, at + 2), values[i].axisIndex);
      EXPECT_EQ(u16(stat, at + 4), values[i].elidable ? 2 : 0);
      EXPECT_EQ(u16(stat, at + 6), values[i].valueNameID);
      EXPECT_EQ(fixedAt(stat, at + 8), values[i].value);
    }
  }
}

TEST(StatTable, AxisValues) {
  using Value = TrueTypeBuilder::StatAxisValue;
  PixelFontDocument doc = withOutline(smallDocument(), 0.3);
  doc.widthMinPercent = 60;
  doc.widthMaxPercent = 150;
  doc.slantMaxDegrees = 10;
  // The fields are axis index, value, name ID and elidable. The default of each axis carries the
  // shared name 260 and is elidable, so a style at the defaults doesn't repeat it. The outline
  // axis has two values instead of three, because its default of 30 is also its maximum.
  EXPECT_EQ(variableBuilder(doc).statAxisValues(), (std::vector<Value>{{0, 100, 259, false},
                                                                       {0, 400, 260, true},
                                                                       {0, 900, 261, false},
                                                                       {1, 60, 264, false},
                                                                       {1, 100, 260, true},
                                                                       {1, 150, 265, false},
                                                                       {2, -10, 262, false},
                                                                       {2, 0, 260, true},
                                                                       {2, 10, 266, false},
                                                                       {3, 5, 268, false},
                                                                       {3, 30, 260, true}}));
  // In an italic build the outline axis moves up to index 2 and there are no slant values.
  EXPECT_EQ(variableBuilder(doc, true).statAxisValues(), (std::vector<Value>{{0, 100, 259, false},
                                                                             {0, 400, 260, true},
                                                                             {0, 900, 261, false},
                                                                             {1, 60, 264, false},
                                                                             {1, 100, 260, true},
                                                                             {1, 150, 265, false},
                                                                             {2, 5, 268, false},
                                                                             {2, 30, 260, true}}));
}

// ---- packed deltas

TEST(PackDeltas, Runs) {
  // A run starts with a control byte: the low six bits hold the count less one, 0x80 marks zeros
  // that store no data, and 0x40 marks 16-bit words. Without either flag the values are single
  // bytes.
  struct Case {
    const char* name;
    std::vector<std::int64_t> values;
    Bytes packed;
  };
  const std::vector<std::int64_t> zeros65(65, 0);
  std::vector<std::int64_t> bytes65(65, 1);
  // A run holds at most 64 values, so 65 of them need a second control byte: 0x3F starts 64 bytes
  // and 0x00 the last one.
  Bytes bytes65Packed = {0x3F};
  bytes65Packed.insert(bytes65Packed.end(), 64, 0x01);
  bytes65Packed.insert(bytes65Packed.end(), {0x00, 0x01});
  // The mixed case splits into four runs: 0x81 for two zeros, 0x01 for the bytes 5 and -3, 0x41
  // for two words of 200, and 0x80 for the last zero. Empty input gives no bytes at all, not a run
  // of length zero.
  const std::vector<Case> cases = {
      {"mixed", {0, 0, 5, -3, 200, 200, 0}, {0x81, 0x01, 0x05, 0xFD, 0x41, 0x00, 0xC8, 0x00, 0xC8, 0x80}},
      {"65 zeros", zeros65, {0xBF, 0x80}},
      {"65 small values", bytes65, bytes65Packed},
      {"a small value ends a word run", {300, 5, 300}, {0x40, 0x01, 0x2C, 0x00, 0x05, 0x40, 0x01, 0x2C}},
      {"-128 is a word, 127 and -127 are bytes", {127, -127, -128}, {0x01, 0x7F, 0x81, 0x40, 0xFF, 0x80}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TrueTypeBuilder::packDeltas(c.values), c.packed) << c.name;
}

TEST(GlyphVariations, ClampedDelta) {
  // Halves round away from zero on both sides. Finite values beyond 16 bits are clamped to the
  // nearest end, while NaN and infinity become 0: -1e300 gives -32768, but -INFINITY gives 0.
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(-150.5), -151);
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(2.5), 3);
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(2.49), 2);
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(40000), 32767);
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(-1e300), -32768);
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(std::nan("")), 0);
  EXPECT_EQ(TrueTypeBuilder::clampedDelta(-INFINITY), 0);
}

TEST(GlyphVariations, TupleSerialisationAndHeaders) {
  // Two points and the four phantoms.
  const std::vector<Delta> deltas = {{1, 0}, {200, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  const Bytes serialized = TrueTypeBuilder::serializeTupleData(deltas);
  // The leading 0x00 says that the deltas cover all points. The x deltas come first: 00 01 for 1,
  // 40 00 C8 for 200 and 83 for four zeros. Then follow the y deltas: 80 for 0, 00 FF for -1 and
  // 83 again.
  EXPECT_EQ(serialized, (Bytes{0x00, 0x00, 0x01, 0x40, 0x00, 0xC8, 0x83, 0x80, 0x00, 0xFF, 0x83}));

  // Each tuple pairs a peak, one coordinate per axis, with its deltas. With three axes a tuple
  // header is 10 bytes: data size, flags and three peak coordinates.
  const std::optional<Bytes> data = TrueTypeBuilder::glyphVariationData({{{0, -1, 0}, deltas}, {{0, 0, 1}, deltas}}, 3);
  ASSERT_TRUE(data);
  // Count 2, data at 4 + 2 × 10, two headers, two serialized tuples.
  ASSERT_EQ(data->size(), 24u + 22);
  EXPECT_EQ(u16(*data, 0), 2);
  EXPECT_EQ(u16(*data, 2), 24);
  EXPECT_EQ(u16(*data, 4), 11);
  // 0x8000 says that the peak is embedded in the header and 0x2000 that the tuple has its own
  // point numbers.
  EXPECT_EQ(u16(*data, 6), 0xA000);
  EXPECT_EQ(s16(*data, 8), 0);
  // Peaks are 2.14 fixed point, so -1 is 0xC000 and 1 is 0x4000. The second header starts at 14,
  // and its third coordinate is at 22.
  EXPECT_EQ(u16(*data, 10), 0xC000);
  EXPECT_EQ(s16(*data, 12), 0);
  EXPECT_EQ(u16(*data, 14), 11);
  EXPECT_EQ(u16(*data, 22), 0x4000);
  EXPECT_EQ(Bytes(data->begin() + 24, data->begin() + 35), serialized);

  // One tuple of zeros: 14 header bytes and 3 data bytes, then a zero byte to an even length.
  const std::optional<Bytes> odd = TrueTypeBuilder::glyphVariationData({{{1, 0, 0}, std::vector<Delta>(6)}}, 3);
  ASSERT_TRUE(odd);
  EXPECT_EQ(*odd, (Bytes{0x00, 0x01, 0x00, 0x0E, 0x00, 0x03, 0xA0, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x85, 0x85, 0x00}));
}

// A glyph of two points on a plain upright build: which tuples it gets, in which order.
TEST(GlyphVariations, TuplesOfOneGlyph) {
  // The narrow end is half the default width, so the scale change is -0.5 and the expected numbers
  // can be checked by hand.
  PixelFontDocument doc = smallDocument();
  doc.widthMinPercent = 50;
  doc.widthMaxPercent = 100;  // its tuple is still written, all zeros
  doc.slantMaxDegrees = 45;
  const TrueTypeBuilder builder = variableBuilder(doc);
  Glyph glyph;
  glyph.contours = {{{301, 100, true}, {-20, -50, true}}};
  glyph.advance = 600;
  // The first list holds the light deltas, for wght -1, and the second the black ones, for wght
  // +1.
  glyph.variationDeltas = TrueTypeBuilder::VariationDeltas{{{-3, 4}, {5, -6}}, {{7, 0}, {0, 8}}};

  // The last two arguments are the light and black factors. They can be 0 here because the glyph
  // brings its own master deltas, which are used whatever the factors are.
  const std::optional<Bytes> data = builder.glyphVariationTuples(glyph, 3, 0, 0);
  ASSERT_TRUE(data);
  // wght -1, wght +1, wdth -1, wdth +1, slnt -1, slnt +1.
  ASSERT_EQ(u16(*data, 0), 6);
  const std::size_t headerSize = 4 + 6 * 10;
  EXPECT_EQ(u16(*data, 2), headerSize);
  const std::int16_t peaks[6][3] = {{-0x4000, 0, 0}, {0x4000, 0, 0}, {0, -0x4000, 0}, {0, 0x4000, 0}, {0, 0, -0x4000}, {0, 0, 0x4000}};
  // A row lists the two contour points and then the four phantom points, of which the second
  // carries the advance. The weight and slant tuples leave the advance alone. Rows are in the
  // order of the peaks above, negative side first.
  const std::vector<std::vector<Delta>> expected = {
      {{-3, 4}, {5, -6}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {{7, 0}, {0, 8}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      // x × -0.5, halves away from zero; the advance point moves by -300.
      {{-151, 0}, {10, 0}, {0, 0}, {-300, 0}, {0, 0}, {0, 0}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      // tan 45° = 1: the forward lean moves points above the baseline right.
      {{100, 0}, {-50, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {{-100, 0}, {50, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  // Tuple data is stored back to back without offsets of its own, so the position is found by
  // adding up the sizes from the headers.
  std::size_t at = headerSize;
  for (std::size_t t = 0; t < 6; ++t) {
    SCOPED_TRACE("tuple " + std::to_string(t));
    const std::size_t header = 4 + 10 * t;
    EXPECT_EQ(u16(*data, header + 2), 0xA000);
    for (std::size_t a = 0; a < 3; ++a) EXPECT_EQ(s16(*data, header + 4 + 2 * a), peaks[t][a]);
    const Bytes serialized = TrueTypeBuilder::serializeTupleData(expected[t]);
    ASSERT_EQ(u16(*data, header), serialized.size());
    EXPECT_EQ(Bytes(data->begin() + at, data->begin() + at + serialized.size()), serialized);
    at += serialized.size();
  }
  // Padding comes once at the end, to an even length, and is not counted in a tuple's size.
  EXPECT_EQ(data->size(), at + at % 2);

  // An italic build has no slant tuples.
  EXPECT_EQ(u16(*variableBuilder(doc, true).glyphVariationTuples(glyph, 2, 0, 0), 0), 4);
  // A glyph without points has no data.
  EXPECT_EQ(builder.glyphVariationTuples(Glyph{}, 3, 0, 0), Bytes{});
}

TEST(GlyphVariations, WeightFromCellCentres) {
  // A square of 100 units whose four points share the cell centre (50, 50).
  Glyph glyph;
  glyph.contours = {{{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}};
  glyph.pointCenters = std::vector<OutlinePoint>(4, OutlinePoint{50, 50, true});
  // A delta is the point's distance from its centre times the factor. The negative light factor
  // pulls points inwards and the positive black one pushes them out: 50 × 0.3 = 15.
  const auto deltas = TrueTypeBuilder::weightDeltas(glyph, -0.45, 0.3);
  ASSERT_TRUE(deltas);
  // (x - 50) × -0.45 = ∓22.5, halves away from zero.
  EXPECT_EQ(deltas->light, (std::vector<Delta>{{23, 23}, {23, -23}, {-23, -23}, {-23, 23}}));
  EXPECT_EQ(deltas->black, (std::vector<Delta>{{-15, -15}, {-15, 15}, {15, 15}, {15, -15}}));
  // Equal coverages give no weight tuples; a glyph without centres or masters neither.
  EXPECT_FALSE(TrueTypeBuilder::weightDeltas(glyph, 0, 0));
  glyph.pointCenters.reset();
  // Without centres there is nothing to scale from, even though the factors are not zero.
  EXPECT_FALSE(TrueTypeBuilder::weightDeltas(glyph, -0.45, 0.3));
  // Master deltas are taken as they are.
  glyph.variationDeltas = TrueTypeBuilder::VariationDeltas{{{1, 2}}, {{3, 4}}};
  // Factors of 0 would give no deltas by the centre route, so this also shows that master deltas
  // come first.
  EXPECT_EQ(TrueTypeBuilder::weightDeltas(glyph, 0, 0), glyph.variationDeltas);
}

TEST(GlyphVariations, CharacterForGlyph) {
  // Two characters share glyph 3, and the entry listed first wins, although its code is the higher
  // one. 0xD800 is a surrogate and no character by itself, so glyph 4 has no name to show.
  const std::vector<TrueTypeBuilder::CharacterMapEntry> map = {{U' ', 1}, {U'A', 2}, {0x212B, 3}, {U'\u00C5', 3}, {0xD800, 4}};
  EXPECT_EQ(TrueTypeBuilder::characterForGlyph(2, map), "A");
  EXPECT_EQ(TrueTypeBuilder::characterForGlyph(3, map), "\u212B");
  EXPECT_EQ(TrueTypeBuilder::characterForGlyph(0, map), std::nullopt);
  EXPECT_EQ(TrueTypeBuilder::characterForGlyph(4, map), std::nullopt);
}

// ---- gvar and the build

TEST(GvarTable, HeaderAndOffsets) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  const TrueTypeBuilder builder = variableBuilder(doc);
  const TrueTypeBuilder::GlyphSet set = builder.buildGlyphs();
  ASSERT_EQ(set.glyphs.size(), 3u);
  const Bytes gvar = builder.writeGvarTable(set.glyphs, set.characterMap);
  // The header takes 20 bytes, followed by one 4-byte offset per glyph and one more for the end of
  // the last glyph.
  const std::size_t dataStart = 20 + 4 * 4;
  EXPECT_EQ(u16(gvar, 0), 1);
  EXPECT_EQ(u16(gvar, 2), 0);
  EXPECT_EQ(u16(gvar, 4), 3);
  // There are no shared tuples, since the tuple headers embed their peaks. The shared-tuple offset
  // at 8 therefore equals the data offset at 16.
  EXPECT_EQ(u16(gvar, 6), 0);
  EXPECT_EQ(u32(gvar, 8), dataStart);
  EXPECT_EQ(u16(gvar, 12), 3);
  // Flag 1 selects 32-bit offsets, which are plain byte counts; the 16-bit form would store them
  // halved.
  EXPECT_EQ(u16(gvar, 14), 1);
  EXPECT_EQ(u32(gvar, 16), dataStart);
  // .notdef, the empty space (two equal offsets), A.
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < 4; ++i) offsets.push_back(u32(gvar, 20 + 4 * i));
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], offsets[2]);
  EXPECT_EQ(dataStart + offsets[3], gvar.size());
  // The factors are the relative change in coverage from 1 to 0.55 and to 1.3. The table's last
  // glyph must hold the same bytes as this direct call.
  const Bytes a = *builder.glyphVariationTuples(set.glyphs[2], 3, (0.55 - 1) / 1, (1.3 - 1) / 1);
  EXPECT_EQ(Bytes(gvar.begin() + dataStart + offsets[2], gvar.end()), a);
  // Master deltas from the merged route: seven tuples less the outline one.
  EXPECT_EQ(u16(a, 0), 6);
}

TEST(GvarTable, VariableBuildHasTheVariationTables) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  const auto tagsOf = [](const Bytes& font) {
    std::vector<std::string> tags;
    // The table count is at offset 4, and 16-byte records, which begin with the tag, start at 12.
    for (std::size_t i = 0; i < u16(font, 4); ++i) tags.push_back(tagAt(font, 12 + 16 * i));
    return tags;
  };
  const std::vector<std::string> tags = tagsOf(variableBuilder(doc).build(FontFormat::ttf));
  for (const char* tag : {"STAT", "fvar", "gvar"}) EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
  const std::vector<std::string> staticTags = tagsOf(builderFor(doc).build(FontFormat::ttf));
  // The static build of the same document must not carry these tables, so the variable flag alone
  // decides.
  for (const char* tag : {"STAT", "fvar", "gvar"}) EXPECT_EQ(std::find(staticTags.begin(), staticTags.end(), tag), staticTags.end()) << tag;
}

TEST(GvarTable, OversizedGlyphIsTooComplex) {
  // Circles on the per-cell route, hollowed: sixteen points per cell across a full 48 × 48 grid,
  // and nearly every x delta of the width tuples takes a word.
  PixelFontDocument doc("Big", 48, 48, 0);
  doc.pixelShape = PixelShapeKind::circle;
  doc.outlineWidth = 0.2;
  doc.coverageBalance = 0.1;
  doc.widthMaxPercent = 400;
  doc.setGlyph(filledBlock(48, 48, 0, 0, 47, 47), "W");
  const TrueTypeBuilder builder = variableBuilder(doc, false, false);
  std::int64_t points = 0;
  const TrueTypeBuilder::GlyphSet set = builder.buildGlyphs();
  // Glyph 2 is the drawn letter, after .notdef and the space.
  for (const Contour& contour : set.glyphs[2].contours) points += static_cast<std::int64_t>(contour.size());
  // The count must stay within the static limit, or the build could fail for that reason and prove
  // nothing about deltas. At sixteen points per cell, 48 × 48 cells make 36864 points; as 2-byte x
  // deltas that is 73728 bytes, more than a tuple's 16-bit size field can state.
  ASSERT_LE(points, 65535);
  try {
    (void)builder.build(FontFormat::ttf);
    // Reached just when nothing was thrown. An exception of another type isn't caught below and
    // fails the test too.
    FAIL() << "the build should fail";
  } catch (const FontBuildError& error) {
    EXPECT_EQ(error.kind(), FontBuildError::Kind::glyphTooComplexForVariable);
    EXPECT_EQ(error.character(), "W");
    // The error reports the outline's point count, not the size of the deltas in bytes.
    EXPECT_EQ(error.value(), points);
    EXPECT_EQ(std::string(error.what()), "The glyph \u201CW\u201D has too many outline points for a variable font (" +
                                             std::to_string(points) +
                                             "). A variable font stores at most 64 KB of deltas per glyph and axis. Export it as a "
                                             "static font, or draw that glyph with fewer separate shapes.");
  }
  // The same glyph fits a static font.
  EXPECT_FALSE(builderFor(doc, false).build(FontFormat::ttf).empty());
}

}  // namespace
