/*
 * Checks the big-endian byte writers and the assembler that joins tables into one sfnt font file.
 * Expected values are literal bytes or fixed offsets: a 12-byte offset table, one 16-byte record
 * per table, then table data padded to 4 bytes. The container tests read fields back with the
 * readers that the first test compares with a known value. The last test assembles one table whole
 * and in pieces and wants identical files.
 */
#include "fontfile/sfnt_container.h"

#include <gtest/gtest.h>

#include "fontfile/byte_writer.h"

using namespace kadrill;

TEST(ByteWriter, BigEndianFieldsAndFixedPoint) {
  Bytes b;
  Data::appendBigEndianUInt16(b, 0x1234);
  Data::appendBigEndianUInt32(b, 0xA1B2C3D4);
  // A negative date is written as 64-bit two's complement, so -2 ends in 0xFE after seven 0xFF
  // bytes.
  Data::appendLongDateTime(b, -2);
  EXPECT_EQ(b, (Bytes{0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));

  // 16.16 fixed point stores value × 65536: -1.5 becomes -98304, which is 0xFFFE8000. The last
  // case scales to exactly -0.5 and must become -1, not 0.
  struct {
    double value;
    Bytes bytes;
  } fixed[] = {{1.0, {0, 1, 0, 0}}, {0.5, {0, 0, 0x80, 0}}, {-1.5, {0xFF, 0xFE, 0x80, 0}}, {-0.5 / 65536, {0xFF, 0xFF, 0xFF, 0xFF}}};
  for (const auto& c : fixed) {
    Bytes out;
    Data::appendFixed(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
  // Overwrites the 0xA1B2C3D4 field in place; the value comes before the offset.
  Data::setBigEndianUInt32(b, 0x01020304, 2);
  EXPECT_EQ(Data::readBigEndianUInt32(b, 2), 0x01020304u);
}

TEST(SfntContainer, ChecksumPadsTheLastWordAndWraps) {
  EXPECT_EQ(Sfnt::tableChecksum(Bytes{}), 0u);
  // The lone trailing 2 counts as the word 0x02000000, its zero padding on the right.
  EXPECT_EQ(Sfnt::tableChecksum(Bytes{0, 0, 0, 1, 2}), 1u + 0x02000000u);
  EXPECT_EQ(Sfnt::tableChecksum(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2}), 1u);
}

TEST(SfntContainer, OffsetTableSearchFields) {
  // searchRange is 16 times the largest power of two within the table count, entrySelector that
  // power's exponent, and rangeShift the rest. For 10 tables: 8 × 16 = 128, exponent 3, 160 - 128
  // = 32.
  struct {
    int tables;
    std::uint16_t searchRange, entrySelector, rangeShift;
  } cases[] = {{1, 16, 0, 0}, {10, 128, 3, 32}, {13, 128, 3, 80}, {16, 256, 4, 0}};
  for (const auto& c : cases) {
    std::vector<Sfnt::TableEntry> tables;
    for (int i = 0; i < c.tables; ++i) tables.push_back({std::string("t") + char('A' + i) + "xx", Bytes{1, 2, 3, 4}});
    Bytes file = Sfnt::assembleSfnt(tables);
    EXPECT_EQ(Data::readBigEndianUInt32(file, 0), 0x00010000u);
    EXPECT_EQ(Data::readBigEndianUInt16(file, 4), c.tables);
    EXPECT_EQ(Data::readBigEndianUInt16(file, 6), c.searchRange);
    EXPECT_EQ(Data::readBigEndianUInt16(file, 8), c.entrySelector);
    EXPECT_EQ(Data::readBigEndianUInt16(file, 10), c.rangeShift);
  }
}

TEST(SfntContainer, LayoutPaddingAndHeadAdjustment) {
  Bytes post{1, 2, 3, 4};
  Bytes single = Sfnt::assembleSfnt({{"post", post}});
  ASSERT_EQ(single.size(), 32u);
  EXPECT_EQ(Data::readBigEndianUInt32(single, 12 + 8), 28u);  // offset
  EXPECT_EQ(Data::readBigEndianUInt32(single, 12 + 4), Sfnt::tableChecksum(post));

  Bytes head(54, 0);
  head[0] = 0x00;
  head[1] = 0x01;
  head[20] = 0x7F;
  Bytes five{9, 8, 7, 6, 5};
  Bytes file = Sfnt::assembleSfnt({{"cmap", five}, {"head", head}});
  // The header takes 12 bytes and the two records 16 each, so data starts at 44 and the second
  // record at 28.
  const std::size_t dataStart = 12 + 32;
  EXPECT_EQ(Data::readBigEndianUInt32(file, 12 + 8), dataStart);
  EXPECT_EQ(Data::readBigEndianUInt32(file, 12 + 12), 5u);
  EXPECT_EQ(Data::readBigEndianUInt32(file, 28 + 8), dataStart + 8);  // 5 bytes padded to 8
  EXPECT_EQ(file[dataStart + 5], 0);
  EXPECT_EQ(file.size() % 4, 0u);
  // The adjustment in "head" is chosen so that the whole file sums to this constant.
  EXPECT_EQ(Sfnt::tableChecksum(file), 0xB1B0AFBAu);
  // The head record's checksum is the one with checkSumAdjustment counted as 0.
  EXPECT_EQ(Data::readBigEndianUInt32(file, 28 + 4), Sfnt::tableChecksum(head));
  EXPECT_NE(Data::readBigEndianUInt32(file, dataStart + 8 + 8), 0u);
}

// A table handed over in pieces (the glyph outlines, one record a glyph) makes the very file the
// joined table makes, whatever lengths the pieces have.
TEST(SfntContainer, ATableInPiecesMakesTheFileOfTheJoinedTable) {
  Bytes head(54, 0);
  head[3] = 7;
  const Bytes glyf{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Cuts off the 4-byte grid make a checksum word span two pieces; {0}, {5, 5, 10} and {11} add an
  // empty piece at the start, middle and end.
  const std::vector<std::vector<std::size_t>> splits = {{}, {0}, {1}, {3, 4}, {5, 5, 10}, {11}};
  const Bytes whole = Sfnt::assembleSfnt({{"glyf", glyf}, {"head", head}});
  for (const std::vector<std::size_t>& cuts : splits) {
    std::vector<Bytes> pieces;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      pieces.emplace_back(glyf.begin() + static_cast<std::ptrdiff_t>(from), glyf.begin() + static_cast<std::ptrdiff_t>(cut));
      from = cut;
    }
    pieces.emplace_back(glyf.begin() + static_cast<std::ptrdiff_t>(from), glyf.end());
    EXPECT_EQ(Sfnt::tableChecksum(pieces), Sfnt::tableChecksum(glyf)) << pieces.size();
    std::vector<Sfnt::TableEntry> tables;
    tables.emplace_back("glyf", std::move(pieces));
    tables.emplace_back("head", head);
    EXPECT_EQ(Sfnt::assembleSfnt(std::move(tables)), whole) << cuts.size();
  }
}
