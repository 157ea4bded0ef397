// The glyph data, character map, header and metric tables, byte for byte where the layout is
// fixed.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "font_build_support.h"
#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::s16;
using kadrill::test::smallDocument;
using kadrill::test::u16;
using kadrill::test::u32;
using Glyph = TrueTypeBuilder::BuiltGlyph;

namespace {

// An empty glyph list still has to give a full-size head table and an empty hmtx, so the tests
// that pass this also cover the case of no glyphs.
const std::vector<Glyph> noBuiltGlyphs;

// The points run bottom left, top left, top right, bottom right. With y pointing up that is
// clockwise, the TrueType direction for a filled contour.
Contour square(std::int64_t x, std::int64_t y, std::int64_t size) {
  return {{x, y, true}, {x, y + size, true}, {x + size, y + size, true}, {x + size, y, true}};
}

// The side bearing is the smallest x over all contours, slivers included, or 0 without points. A
// builder that drops a contour therefore can't rely on this field, which the static build test
// below makes use of.
Glyph glyphOf(Contours contours, std::int64_t advance) {
  Glyph glyph;
  glyph.contours = std::move(contours);
  glyph.advance = advance;
  std::optional<std::int64_t> least;
  for (const Contour& c : glyph.contours)
    for (const OutlinePoint& p : c) least = least ? std::min(*least, p.x) : p.x;
  glyph.leftSideBearing = least.value_or(0);
  return glyph;
}

// ---- glyf and loca

TEST(GlyfTable, ClockwiseSquareRecord) {
  // Flag bits: 0x01 on curve, 0x02 and 0x04 one-byte x and y, 0x10 and 0x20 "positive" for a
  // one-byte step or "unchanged, no bytes" otherwise. The second point moves by (0, 100), giving
  // 0x01 + 0x10 + 0x04 + 0x20 = 0x35. The last moves by (0, -100) and lacks 0x20, giving 0x15. The
  // y bytes hold magnitudes, so both are 0x64.
  Bytes record;
  TrueTypeBuilder::encodeSimpleGlyph(glyphOf({square(0, 0, 100)}, 100), record);
  const Bytes expected = {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64,  // one contour, bounds 0, 0, 100, 100
                          0x00, 0x03,                                                  // endPtsOfContours
                          0x00, 0x00,                                                  // no instructions
                          0x31, 0x35, 0x33, 0x15,                                      // flags
                          0x64,                                                        // x bytes
                          0x64, 0x64};                                                 // y bytes
  EXPECT_EQ(record, expected);

  const TrueTypeBuilder builder = builderFor(smallDocument());
  const TrueTypeBuilder::GlyfTable table = builder.writeGlyfTable({glyphOf({square(0, 0, 100)}, 100)});
  EXPECT_EQ(table.glyf.size(), 24u);  // 21 bytes and 3 zero bytes
  // The list has one offset more than there are glyphs; the last one marks the end of the data.
  EXPECT_EQ(table.offsets, (std::vector<std::uint32_t>{0, 24}));
}

// Steps from -255 to 255 take one byte with the sign in flag bit 0x10, zero takes none, and larger
// steps take two bytes in two's complement. So -255 is the single byte 0xFF, while -256 becomes
// 0xFF 0x00.
TEST(GlyfTable, CoordinateSteps) {
  struct Case {
    std::int64_t dx;
    std::uint8_t flag;
    Bytes xBytes;
  };
  // The second point moves by dx; y stays, so its y flag bit is 0x20.
  const Case cases[] = {{300, 0x21, {0x01, 0x2C}}, {-256, 0x21, {0xFF, 0x00}}, {-255, 0x23, {0xFF}}, {255, 0x33, {0xFF}}, {0, 0x31, {}}};
  for (const Case& c : cases) {
    Glyph glyph = glyphOf({{{1000, 0, true}, {1000 + c.dx, 0, true}, {1000, 10, false}}}, 0);
    Bytes record;
    // For a step of 300 the first two points both have flag 0x21, and the second is still expected
    // in full at byte 15. The fixed offsets in this test hold only while equal flags are not
    // packed with the repeat bit.
    TrueTypeBuilder::encodeSimpleGlyph(glyph, record);
    // 10 header + 2 endPts + 2 instructionLength, then three flags.
    EXPECT_EQ(record[15], c.flag) << c.dx;
    EXPECT_EQ(record[16] & 0x01, 0) << "an off-curve point has the on-curve bit clear";
    // x bytes: 1000 as two bytes, then the step.
    const Bytes xBytes(record.begin() + 17 + 2, record.begin() + 17 + 2 + static_cast<std::ptrdiff_t>(c.xBytes.size()));
    EXPECT_EQ(xBytes, c.xBytes) << c.dx;
  }
}

TEST(GlyfTable, LocaOffsetsAndEmptyGlyphs) {
  const TrueTypeBuilder builder = builderFor(smallDocument());
  // Record lengths 0, 21, 0, 21 and a glyph whose only contour is a 2-point sliver.
  const Glyph sliver = glyphOf({{{0, 0, true}, {50, 50, true}}}, 10);
  const TrueTypeBuilder::GlyfTable table =
      builder.writeGlyfTable({Glyph{}, glyphOf({square(0, 0, 100)}, 100), Glyph{}, glyphOf({square(0, 0, 100)}, 100), sliver});
  // Two equal neighbouring offsets mean a glyph without data. The sliver has fewer than three
  // points, so it adds nothing and the last two offsets are both 48.
  EXPECT_EQ(table.offsets, (std::vector<std::uint32_t>{0, 0, 24, 24, 48, 48}));
  // Six offsets of four bytes each: the long loca format, which the head table must announce with
  // the 1 at byte 50. Byte 8 is the third offset.
  EXPECT_EQ(TrueTypeBuilder::writeLocaTable(table.offsets).size(), 24u);
  EXPECT_EQ(u32(TrueTypeBuilder::writeLocaTable(table.offsets), 8), 24u);
  EXPECT_TRUE(builder.writeGlyfTable({}).glyf.empty());
}

TEST(GlyfTable, StaticBuildsMeasureOnlyTheContoursWritten) {
  // A square at x = 100 and a 2-point sliver reaching left to x = 0: glyf drops the sliver, so
  // the bounds, the side bearing and the point counts must drop it too.
  const Glyph glyph = glyphOf({square(100, 0, 100), {{0, 0, true}, {0, 300, true}}}, 300);
  // The sliver has pulled the stored bearing to 0. Without this precondition, the 100 expected in
  // hmtx would not prove that the bearing is measured from the contours written.
  ASSERT_EQ(glyph.leftSideBearing, 0);
  TrueTypeBuilder builder = builderFor(smallDocument());
  // The blank first glyph has no glyf data, so the second glyph's record starts at byte 0 of glyf,
  // while its hmtx record starts at byte 4.
  const std::vector<Glyph> glyphs = {Glyph{}, glyph};

  const Bytes glyf = builder.writeGlyfTable(glyphs).glyf;
  EXPECT_EQ(s16(glyf, 0), 1);    // numberOfContours
  EXPECT_EQ(s16(glyf, 2), 100);  // xMin
  EXPECT_EQ(s16(glyf, 8), 100);  // yMax
  const Bytes hmtx = builder.writeHmtxTable(glyphs);
  EXPECT_EQ(s16(hmtx, 6), 100);  // lsb equals xMin
  const Bytes head = builder.writeHeadTable(glyphs);
  EXPECT_EQ(s16(head, 36), 100);  // font xMin
  EXPECT_EQ(s16(head, 42), 100);  // font yMax
  const Bytes maxp = builder.writeMaxpTable(glyphs);
  EXPECT_EQ(u16(maxp, 6), 4);  // maxPoints
  EXPECT_EQ(u16(maxp, 8), 1);  // maxContours
  const Bytes hhea = builder.writeHheaTable(glyphs);
  // The blank glyph must stay out of this minimum, or its zero bearing would win over 100.
  EXPECT_EQ(s16(hhea, 12), 100);  // minLeftSideBearing
  EXPECT_EQ(s16(hhea, 14), 100);  // minRightSideBearing: 300 - 100 - 100
  // The extent is side bearing plus outline width: 100 + (200 - 100) = 200.
  EXPECT_EQ(s16(hhea, 16), 200);  // xMaxExtent

  // A variable build keeps every contour, whatever its size.
  builder.variable = true;
  // Variation deltas in a TrueType font address points by number, so dropping a contour would
  // shift them onto the wrong points. Both contours stay, and maxPoints rises from 4 to 4 + 2 = 6.
  EXPECT_EQ(s16(builder.writeGlyfTable(glyphs).glyf, 0), 2);
  EXPECT_EQ(u16(builder.writeMaxpTable(glyphs), 6), 6);
}

TEST(GlyfTable, OverlapFlagOnlyForSeparateCells) {
  Glyph cells = glyphOf({square(0, 0, 100), square(100, 0, 100)}, 200);
  // One centre per point, 2 × 4 = 8. The presence of centres is what tells separate cells from a
  // merged outline with the same contours.
  cells.pointCenters = std::vector<OutlinePoint>(8);
  Bytes record;
  TrueTypeBuilder::encodeSimpleGlyph(cells, record);
  EXPECT_EQ(record[16] & 0x40, 0x40);  // first flag after 10 + 4 + 2 bytes
  // The format reads the overlap bit from the first flag only, so the second must leave it clear.
  EXPECT_EQ(record[17] & 0x40, 0);

  Glyph merged = cells;
  merged.pointCenters.reset();
  record.clear();
  TrueTypeBuilder::encodeSimpleGlyph(merged, record);
  EXPECT_EQ(record[16] & 0x40, 0);

  // Centres alone are not enough: a single contour has no neighbour to overlap. With one endPts
  // entry the first flag moves to 10 + 2 + 2 = 14.
  Glyph single = glyphOf({square(0, 0, 100)}, 100);
  single.pointCenters = std::vector<OutlinePoint>(4);
  record.clear();
  TrueTypeBuilder::encodeSimpleGlyph(single, record);
  EXPECT_EQ(record[14] & 0x40, 0);
}

TEST(GlyfTable, ValuesBeyondTheFieldsFailInsteadOfWrapping) {
  Bytes record;
  // The right edge is at 32700 + 100 = 32800, beyond the signed 16-bit limit of 32767; wrapped, it
  // would land at -32736.
  EXPECT_THROW(TrueTypeBuilder::encodeSimpleGlyph(glyphOf({square(32700, 0, 100)}, 0), record), FontBuildError);
  // Each coordinate fits, but the step from -20000 to 20000 does not.
  record.clear();
  EXPECT_THROW(TrueTypeBuilder::encodeSimpleGlyph(glyphOf({{{-20000, 0, true}, {20000, 0, true}, {0, 10, true}}}, 0), record),
               FontBuildError);
  const TrueTypeBuilder builder = builderFor(smallDocument());
  // Advances are unsigned 16-bit, so 65535 is the largest. 70000 would wrap to 4464.
  EXPECT_THROW(builder.writeHmtxTable({glyphOf({}, 70000)}), FontBuildError);
}

// ---- cmap

TEST(CmapTable, EmptyMapHasOnlyTheClosingSegment) {
  // The size is 4 bytes of header, 4 records of 8, a 24-byte format 4 subtable and a 16-byte
  // format 12 header: 76 in all. The four records share two subtables, the 16-bit encodings at 36
  // and the full-range ones at 60.
  const Bytes cmap = TrueTypeBuilder::writeCmapTable({});
  ASSERT_EQ(cmap.size(), 76u);
  EXPECT_EQ(u16(cmap, 2), 4);  // numTables
  // Records sorted by platform, then encoding.
  const std::uint16_t ids[4][2] = {{0, 3}, {0, 4}, {3, 1}, {3, 10}};
  const std::uint32_t offsets[4] = {36, 60, 36, 60};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(u16(cmap, 4 + 8 * i), ids[i][0]);
    EXPECT_EQ(u16(cmap, 6 + 8 * i), ids[i][1]);
    EXPECT_EQ(u32(cmap, 8 + 8 * i), offsets[i]);
  }
  const Bytes format4(cmap.begin() + 36, cmap.begin() + 60);
  // The closing segment 0xFFFF has delta 1, and 0xFFFF + 1 wraps to glyph 0, so it maps to
  // .notdef.
  const Bytes expected4 = {0, 4, 0, 24, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0};
  EXPECT_EQ(format4, expected4);
  EXPECT_EQ(u16(cmap, 60), 12);
  EXPECT_EQ(u32(cmap, 64), 16u);
  EXPECT_EQ(u32(cmap, 72), 0u);
}

TEST(CmapTable, RunsAndOrder) {
  using Entry = TrueTypeBuilder::CharacterMapEntry;
  // The entries are out of order on purpose, and 0x44 follows 0x43 in code but jumps from glyph 5
  // to 7. A run needs both codes and glyphs to be consecutive, so 0x44 starts a new one.
  const std::vector<Entry> entries = {{0x46, 6}, {0x41, 3}, {0x43, 5}, {0x42, 4}, {0x44, 7}, {0x1F600, 8}, {0xFFFD, 9}};
  std::vector<Entry> sorted = entries;
  std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.scalar < b.scalar; });
  const Bytes cmap = TrueTypeBuilder::writeCmapTable(entries);
  EXPECT_EQ(cmap, TrueTypeBuilder::writeCmapTable(sorted));

  // Format 4: 0x41…0x43 (delta 3 - 0x41), 0x44, 0x46, 0xFFFD and the closing segment: segCount 5.
  const std::size_t f4 = 36;
  // The search fields follow from five segments: the largest power of two not above 5 is 4, so
  // searchRange is 2 × 4 = 8, entrySelector is log2 of 4 = 2, and rangeShift is 10 - 8 = 2.
  EXPECT_EQ(u16(cmap, f4 + 6), 10);  // segCountX2
  EXPECT_EQ(u16(cmap, f4 + 8), 8);   // searchRange
  EXPECT_EQ(u16(cmap, f4 + 10), 2);  // entrySelector
  EXPECT_EQ(u16(cmap, f4 + 12), 2);  // rangeShift
  const std::size_t ends = f4 + 14;
  // Five end codes of two bytes, then the two padding bytes that format 4 puts before the start
  // codes.
  const std::size_t starts = ends + 10 + 2;
  const std::size_t deltas = starts + 10;
  EXPECT_EQ(u16(cmap, ends), 0x43);
  EXPECT_EQ(u16(cmap, starts), 0x41);
  EXPECT_EQ(u16(cmap, deltas), 0xFFC2);
  EXPECT_EQ(u16(cmap, starts + 6), 0xFFFD);
  EXPECT_EQ(u16(cmap, ends + 8), 0xFFFF);

  // Format 12: the same runs and U+1F600.
  const std::size_t f12 = 36 + (16 + 8 * 5);
  // Format 12 has no closing segment, so its five groups are the four runs of format 4 and the one
  // beyond 16 bits.
  EXPECT_EQ(u32(cmap, f12 + 12), 5u);  // numGroups
  EXPECT_EQ(u32(cmap, f12 + 16 + 4 * 12), 0x1F600u);
  EXPECT_EQ(u32(cmap, f12 + 16 + 4 * 12 + 8), 8u);
}

// Codes two apart can't join, so 8189 entries need 8189 segments and the closing one: 16 + 8 ×
// 8190 = 65536 bytes, one more than the 16-bit length field holds. Leaving out one segment gives
// 65528. Format 12 has a 32-bit length and keeps all 8189.
TEST(CmapTable, FullFormat4DropsItsHighestSegments) {
  std::vector<TrueTypeBuilder::CharacterMapEntry> entries;
  for (std::int64_t i = 0; i < 8189; ++i) entries.push_back({static_cast<char32_t>(0x100 + 2 * i), 1 + i});
  const Bytes cmap = TrueTypeBuilder::writeCmapTable(entries);
  EXPECT_EQ(u16(cmap, 36 + 2), 65528);  // format 4 length
  EXPECT_EQ(u32(cmap, 36 + 65528 + 12), 8189u);
}

// ---- head, hhea, hmtx, maxp, post

TEST(HeadTable, RevisionDatesAndStyle) {
  PixelFontDocument doc = smallDocument();
  doc.createdAt = Date{0};
  doc.modifiedAt = Date{0.9};
  TrueTypeBuilder builder = builderFor(doc);
  Bytes head = builder.writeHeadTable(noBuiltGlyphs);
  ASSERT_EQ(head.size(), 54u);
  EXPECT_EQ(u32(head, 0), 0x00010000u);
  EXPECT_EQ(u32(head, 4), 0x00010000u);
  EXPECT_EQ(u32(head, 12), 0x5F0F3CF5u);
  EXPECT_EQ(u16(head, 16), 3);
  EXPECT_EQ(u16(head, 18), 700);  // 7 rows of 100
  // Dates are 64-bit; bytes 20 and 24 are the high and low halves of the creation date, and byte
  // 32 is the low half of the modification date.
  EXPECT_EQ(u32(head, 20), 0u);
  EXPECT_EQ(u32(head, 24), 0x7C25B080u);  // 1970-01-01 in seconds from 1904
  EXPECT_EQ(u32(head, 32), 0x7C25B080u);  // 0.9 s later truncates to the same
  EXPECT_EQ(u16(head, 46), 8);
  EXPECT_EQ(s16(head, 48), 2);
  // Long loca offsets, matching the four-byte entries that writeLocaTable gives.
  EXPECT_EQ(s16(head, 50), 1);

  struct Case {
    double minutes;
    std::optional<std::int64_t> testBuild;
    std::uint32_t revision;
  };
  // The revision is 0x00010000 plus the minutes, or plus the test build number when there is one:
  // 90 minutes add 0x5A, and build 7 replaces them. Negative counts add nothing. The sum stops at
  // 0x7FFFFFFF, reached at 0x7FFFFFFF - 0x10000 = 2147418111.
  for (const Case& c :
       {Case{90, std::nullopt, 0x0001005A}, Case{90, 7, 0x00010007}, Case{-5, std::nullopt, 0x00010000}, Case{0, -3, 0x00010000},
        // The largest revision the 16.16 field holds, and histories beyond it, which stay there.
        Case{2147418111, std::nullopt, 0x7FFFFFFF}, Case{2147418112, std::nullopt, 0x7FFFFFFF},
        Case{5000 * 525960.0, std::nullopt, 0x7FFFFFFF}, Case{0, 2147418112, 0x7FFFFFFF},
        Case{0, std::numeric_limits<std::int64_t>::max(), 0x7FFFFFFF}}) {
    builder.doc.modifiedAt = Date{c.minutes * 60};
    builder.testBuild = c.testBuild;
    EXPECT_EQ(u32(builder.writeHeadTable(noBuiltGlyphs), 4), c.revision) << c.minutes;
  }

  struct Style {
    double weight;
    bool italic, variable;
    std::uint16_t macStyle;
  };
  // Bit 0 is bold and bit 1 italic. A variable build leaves bold clear even at 700 but keeps
  // italic. The bold range ends between 749.4 and 749.5, so the weight is not compared with 700
  // exactly.
  for (const Style& s : {Style{700, false, false, 1}, Style{700, true, false, 3}, Style{700, false, true, 0}, Style{700, true, true, 2},
                         Style{749.4, false, false, 1}, Style{749.5, false, false, 0}}) {
    builder.weight = s.weight;
    builder.italic = s.italic;
    builder.variable = s.variable;
    EXPECT_EQ(u16(builder.writeHeadTable(noBuiltGlyphs), 44), s.macStyle) << s.weight << s.italic << s.variable;
  }
}

TEST(MetricTables, GlyphsWithoutPointsGiveZeros) {
  const TrueTypeBuilder builder = builderFor(smallDocument());
  const std::vector<Glyph> blank = {glyphOf({}, 300), glyphOf({}, 500)};
  const Bytes hhea = builder.writeHheaTable(blank);
  ASSERT_EQ(hhea.size(), 36u);
  EXPECT_EQ(s16(hhea, 4), 600);   // ascender: six rows above the one descender row
  EXPECT_EQ(s16(hhea, 6), -100);  // descender
  EXPECT_EQ(s16(hhea, 8), 100);   // lineGap
  EXPECT_EQ(u16(hhea, 10), 500);  // advanceWidthMax
  // With no outlines to measure, the minimums and the extent must come out as 0, not as the
  // starting value of a search.
  EXPECT_EQ(s16(hhea, 12), 0);
  EXPECT_EQ(s16(hhea, 14), 0);
  EXPECT_EQ(s16(hhea, 16), 0);
  EXPECT_EQ(s16(hhea, 18), 1);  // caretSlopeRise
  EXPECT_EQ(u16(hhea, 34), 2);  // numberOfHMetrics
  // Advances 300 and 500 are 0x012C and 0x01F4, each followed by a zero bearing. Glyphs take a
  // full four-byte record, which is why numberOfHMetrics equals the glyph count.
  EXPECT_EQ(builder.writeHmtxTable(blank), (Bytes{0x01, 0x2C, 0, 0, 0x01, 0xF4, 0, 0}));
  const Bytes maxp = builder.writeMaxpTable(blank);
  ASSERT_EQ(maxp.size(), 32u);
  EXPECT_EQ(u16(maxp, 4), 2);
  EXPECT_EQ(u16(maxp, 6), 0);
  EXPECT_EQ(u16(maxp, 14), 2);  // maxZones
  EXPECT_EQ(builder.fontBoundingBox(blank), TrueTypeBuilder::Bounds{});
  EXPECT_TRUE(builder.writeHmtxTable(noBuiltGlyphs).empty());
}

TEST(MetricTables, MaxpCountsOffCurvePoints) {
  const TrueTypeBuilder builder = builderFor(smallDocument());
  Contour rounded;
  for (int i = 0; i < 8; ++i) rounded.push_back({i * 10, (i % 2) * 10, i % 2 == 0});
  // Four of the eight points are off the curve, and maxPoints includes them.
  EXPECT_EQ(u16(builder.writeMaxpTable({glyphOf({rounded}, 100)}), 6), 8);
}

TEST(PostTable, AngleUnderlineAndPitch) {
  TrueTypeBuilder builder = builderFor(smallDocument());
  Bytes post = builder.writePostTable();
  ASSERT_EQ(post.size(), 32u);
  EXPECT_EQ(u32(post, 0), 0x00030000u);
  EXPECT_EQ(u32(post, 4), 0u);
  EXPECT_EQ(s16(post, 8), -100);
  EXPECT_EQ(s16(post, 10), 100);
  EXPECT_EQ(u32(post, 12), 0u);
  builder.italic = true;
  builder.doc.slantMaxDegrees = 12;
  builder.doc.monospaced = true;
  post = builder.writePostTable();
  // The angle is 16.16 fixed point and counts counter-clockwise, so a slant to the right is
  // negative: -12 × 65536 is 0xFFF40000.
  EXPECT_EQ(u32(post, 4), 0xFFF40000u);  // -12.0
  EXPECT_EQ(u32(post, 12), 1u);
  // Italic is still on here: the angle comes from the document's slant, so a slant of 0 gives an
  // upright angle.
  builder.doc.slantMaxDegrees = 0;
  EXPECT_EQ(u32(builder.writePostTable(), 4), 0u);
}

}  // namespace
