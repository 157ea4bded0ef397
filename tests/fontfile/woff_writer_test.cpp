/*
 * Checks the WOFF writer by reading its output back at fixed byte positions. Small sfnt files are
 * assembled in memory from chosen tables or built from the starter font, passed through the
 * writer, and the resulting header, directory and table bytes are compared with the sfnt they came
 * from. One test measures the size against a bound computed from deflated tables, one expects
 * exceptions for cut-off input, and the last has an external converter turn the WOFF back into an
 * sfnt.
 */
#include "fontfile/woff_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/scratch_folder.h"
#include "font_build_support.h"
#include "fontfile/byte_writer.h"
#include "fontfile/sfnt_container.h"
#include "model/starter_alphabet.h"

using namespace kadrill;

namespace {

// The four numbers that follow the tag in a WOFF directory entry, in file order, since entryAt
// fills them by position.
struct Dir {
  std::uint32_t offset, compLength, origLength, checksum;
};
Dir entryAt(const Bytes& woff, std::size_t i) {
  // Entries of 20 bytes follow the 44-byte header, so entry 2 starts at 84. The reads begin 4
  // bytes in to skip the tag.
  std::size_t at = 44 + 20 * i;
  return {Data::readBigEndianUInt32(woff, at + 4), Data::readBigEndianUInt32(woff, at + 8), Data::readBigEndianUInt32(woff, at + 12),
          Data::readBigEndianUInt32(woff, at + 16)};
}

// Tables are listed in tag order, so a test can address them by index. They cover a length needing
// padding, an empty table, and two that compress well.
Bytes sampleSfnt() {
  Bytes head(54, 0);
  head[1] = 1;
  Bytes zeros(1000, 0);
  Bytes text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<std::uint8_t>("pixel "[i % 6]));
  return Sfnt::assembleSfnt({{"OS/2", Bytes{1, 2, 3}}, {"cmap", Bytes{}}, {"glyf", zeros}, {"head", head}, {"name", text}});
}

// Bytes that deflate cannot shrink.
Bytes noise(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 2024;
  for (std::uint8_t& byte : bytes) {
    // Unsigned arithmetic wraps, and the fixed seed gives the same bytes on every run. The byte
    // comes from bits 16 to 23 because the low bits of such a generator repeat after short
    // periods.
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

Bytes starterSfnt() { return test::builderFor(FontAutomation::starterFont("Starter"), false).build(FontFormat::ttf); }

}  // namespace

TEST(WoffWriter, NoTablesGivesTheBareHeader) {
  // An sfnt header alone: version 0x00010000 and a table count of 0.
  Bytes sfnt{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes woff = WoffWriter::write(sfnt);
  ASSERT_EQ(woff.size(), 44u);
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 0), 0x774F4646u);  // "wOFF"
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 8), 44u);
  EXPECT_EQ(Data::readBigEndianUInt16(woff, 12), 0u);
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 16), 12u);
}

TEST(WoffWriter, StoresTablesCompressedOnlyWhenShorter) {
  Bytes sfnt = sampleSfnt();
  Bytes woff = WoffWriter::write(sfnt);
  ASSERT_EQ(Data::readBigEndianUInt16(woff, 12), 5u);
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 8), woff.size());
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 4), 0x00010000u);
  // The size of the unpacked sfnt, with each table padded to 4 bytes: OS/2 counts 4 for its 3
  // bytes and head 56 for its 54.
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 16), 12u + 16 * 5 + 4 + 0 + 1000 + 56 + 300);

  Dir os2 = entryAt(woff, 0), cmap = entryAt(woff, 1), glyf = entryAt(woff, 2);
  EXPECT_EQ(os2.offset, 44u + 100);
  EXPECT_EQ(os2.compLength, 3u);  // a zlib stream would be longer
  EXPECT_EQ(woff[os2.offset + 3], 0);
  EXPECT_EQ(cmap.offset, os2.offset + 4);
  EXPECT_EQ(cmap.compLength, 0u);
  // The empty cmap takes no room, so both tables start at 148.
  EXPECT_EQ(glyf.offset, cmap.offset);
  EXPECT_LT(glyf.compLength, 1000u);
  EXPECT_EQ(woff[glyf.offset], 0x78);
  EXPECT_EQ(woff[glyf.offset + 1], 0x9C);
  Bytes zeros(1000, 0);
  // A zlib stream ends with the Adler-32 of the uncompressed data, high byte first.
  EXPECT_EQ(Data::readBigEndianUInt32(woff, glyf.offset + glyf.compLength - 4), Codec::adler32(zeros.data(), zeros.size()));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(entryAt(woff, i).offset % 4, 0u);
    // An sfnt directory record holds its checksum right after the tag, and the WOFF entry must
    // carry the same value.
    EXPECT_EQ(entryAt(woff, i).checksum, Data::readBigEndianUInt32(sfnt, 12 + 16 * i + 4));
  }
}

TEST(WoffWriter, StoresATableThatDeflateCannotShrinkAsItIs) {
  const Bytes random = noise(5000);
  Bytes woff = WoffWriter::write(Sfnt::assembleSfnt({{"glyf", random}}));
  Dir glyf = entryAt(woff, 0);
  EXPECT_EQ(glyf.compLength, 5000u);
  EXPECT_EQ(glyf.origLength, 5000u);
  EXPECT_EQ(Bytes(woff.begin() + glyf.offset, woff.begin() + glyf.offset + 5000), random);
}

// Each table's stored form depends on its own bytes alone, however the tables are shared out
// among threads: the file is the tables' zlib streams (or the tables themselves) in directory order.
TEST(WoffWriter, StoresEachTableAsItsOwnStreamInDirectoryOrder) {
  for (const Bytes& sfnt : {sampleSfnt(), starterSfnt()}) {
    const Bytes woff = WoffWriter::write(sfnt);
    // A second run must give identical bytes, which would expose output that depends on thread
    // timing.
    EXPECT_EQ(WoffWriter::write(sfnt), woff);
    const std::size_t count = Data::readBigEndianUInt16(sfnt, 4);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 12 + 16 * i;
      const std::size_t offset = Data::readBigEndianUInt32(sfnt, at + 8), length = Data::readBigEndianUInt32(sfnt, at + 12);
      const Bytes table(sfnt.begin() + static_cast<std::ptrdiff_t>(offset), sfnt.begin() + static_cast<std::ptrdiff_t>(offset + length));
      const Bytes compressed = WoffWriter::zlibCompress(table);
      // A tie keeps the plain table, because equal lengths in a WOFF entry mean that the data is
      // not compressed.
      const Bytes& expected = compressed.size() < table.size() ? compressed : table;
      const Dir entry = entryAt(woff, i);
      ASSERT_EQ(entry.compLength, expected.size()) << i;
      EXPECT_EQ(Bytes(woff.begin() + entry.offset, woff.begin() + entry.offset + entry.compLength), expected) << i;
    }
  }
}

// The faster compressor must not cost the small fonts bytes: the starter font's WOFF is no larger
// than with zlib's best compression of every table.
TEST(WoffWriter, StarterFontIsNoLargerThanWithZlibsBestCompression) {
  const Bytes sfnt = starterSfnt();
  const std::size_t count = Data::readBigEndianUInt16(sfnt, 4);
  std::size_t zlibBest = 44 + 20 * count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 12 + 16 * i;
    const std::size_t offset = Data::readBigEndianUInt32(sfnt, at + 8), length = Data::readBigEndianUInt32(sfnt, at + 12);
    // The 6 bytes are zlib's wrapping around raw deflate data: a 2-byte header and the 4-byte
    // Adler-32.
    const std::size_t stream = 6 + Codec::deflateRaw(sfnt.data() + offset, length).size();
    // Rounds up to the 4-byte boundary: a 13-byte stream for a 10-byte table counts as 12.
    zlibBest += (std::min(stream, length) + 3) / 4 * 4;
  }
  EXPECT_LE(WoffWriter::write(sfnt).size(), zlibBest);
}

TEST(WoffWriter, RefusesTruncatedSfnt) {
  Bytes sfnt = sampleSfnt();
  // Twenty bytes hold the header but not the 80 bytes of directory it announces. The next case
  // keeps the directory and loses table data, and the last is too short for a header.
  EXPECT_THROW(WoffWriter::write(Bytes(sfnt.begin(), sfnt.begin() + 20)), std::invalid_argument);
  EXPECT_THROW(WoffWriter::write(Bytes(sfnt.begin(), sfnt.end() - 400)), std::invalid_argument);
  EXPECT_THROW(WoffWriter::write(Bytes{0, 1}), std::invalid_argument);
}

// woff2sfnt (woff-tools) must restore the exact sfnt bytes, tables stored compressed and as they are.
TEST(WoffWriterInterop, Woff2SfntRestoresTheSfnt) {
  const test_support::ScratchFolder scratch("kadrill-woff");
  const std::filesystem::path& dir = scratch.path();
  for (const Bytes& sfnt : {sampleSfnt(), starterSfnt(), Sfnt::assembleSfnt({{"glyf", noise(5000)}, {"name", Bytes(200000, 'x')}})}) {
    {
      Bytes woff = WoffWriter::write(sfnt);
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the converter opens it.
      std::ofstream(dir / "f.woff", std::ios::binary)
          .write(reinterpret_cast<const char*>(woff.data()), static_cast<std::streamsize>(woff.size()));
    }
    std::string command = "woff2sfnt '" + (dir / "f.woff").string() + "' > '" + (dir / "f.ttf").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "woff2sfnt (package woff-tools) failed";
    std::ifstream in(dir / "f.ttf", std::ios::binary);
    Bytes restored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(restored, sfnt);
  }
}
