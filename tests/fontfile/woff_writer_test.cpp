#include "fontfile/woff_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fontfile/byte_writer.h"
#include "fontfile/sfnt_container.h"

using namespace kadrill;

namespace {

struct Dir {
  std::uint32_t offset, compLength, origLength, checksum;
};
Dir entryAt(const Bytes& woff, std::size_t i) {
  std::size_t at = 44 + 20 * i;
  return {Data::readBigEndianUInt32(woff, at + 4), Data::readBigEndianUInt32(woff, at + 8), Data::readBigEndianUInt32(woff, at + 12),
          Data::readBigEndianUInt32(woff, at + 16)};
}

Bytes sampleSfnt() {
  Bytes head(54, 0);
  head[1] = 1;
  Bytes zeros(1000, 0);
  Bytes text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<std::uint8_t>("pixel "[i % 6]));
  return Sfnt::assembleSfnt({{"OS/2", {1, 2, 3}}, {"cmap", {}}, {"glyf", zeros}, {"head", head}, {"name", text}});
}

}  // namespace

TEST(WoffWriter, NoTablesGivesTheBareHeader) {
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
  EXPECT_EQ(Data::readBigEndianUInt32(woff, 16), 12u + 16 * 5 + 4 + 0 + 1000 + 56 + 300);

  Dir os2 = entryAt(woff, 0), cmap = entryAt(woff, 1), glyf = entryAt(woff, 2);
  EXPECT_EQ(os2.offset, 44u + 100);
  EXPECT_EQ(os2.compLength, 3u);  // a zlib stream would be longer
  EXPECT_EQ(woff[os2.offset + 3], 0);
  EXPECT_EQ(cmap.offset, os2.offset + 4);
  EXPECT_EQ(cmap.compLength, 0u);
  EXPECT_EQ(glyf.offset, cmap.offset);
  EXPECT_LT(glyf.compLength, 1000u);
  EXPECT_EQ(woff[glyf.offset], 0x78);
  EXPECT_EQ(woff[glyf.offset + 1], 0x9C);
  Bytes zeros(1000, 0);
  EXPECT_EQ(Data::readBigEndianUInt32(woff, glyf.offset + glyf.compLength - 4), Codec::adler32(zeros.data(), zeros.size()));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(entryAt(woff, i).offset % 4, 0u);
    EXPECT_EQ(entryAt(woff, i).checksum, Data::readBigEndianUInt32(sfnt, 12 + 16 * i + 4));
  }
}

TEST(WoffWriter, RefusesTruncatedSfnt) {
  Bytes sfnt = sampleSfnt();
  EXPECT_THROW(WoffWriter::write(Bytes(sfnt.begin(), sfnt.begin() + 20)), std::invalid_argument);
  EXPECT_THROW(WoffWriter::write(Bytes(sfnt.begin(), sfnt.end() - 400)), std::invalid_argument);
  EXPECT_THROW(WoffWriter::write(Bytes{0, 1}), std::invalid_argument);
}

// woff2sfnt (woff-tools) must restore the exact sfnt bytes.
TEST(WoffWriterInterop, Woff2SfntRestoresTheSfnt) {
  Bytes sfnt = sampleSfnt();
  auto dir = std::filesystem::temp_directory_path() / ("kadrill-woff-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    Bytes woff = WoffWriter::write(sfnt);
    std::ofstream(dir / "f.woff", std::ios::binary)
        .write(reinterpret_cast<const char*>(woff.data()), static_cast<std::streamsize>(woff.size()));
  }
  std::string command = "woff2sfnt '" + (dir / "f.woff").string() + "' > '" + (dir / "f.ttf").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "woff2sfnt (package woff-tools) failed";
  std::ifstream in(dir / "f.ttf", std::ios::binary);
  Bytes restored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(restored, sfnt);
}
