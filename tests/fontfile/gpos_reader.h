#pragma once
// Reads back the kerning of a GPOS table the way a shaping engine does: from the 'kern' feature
// of the default script to its lookups, through extension records, to every pair set. Each offset
// is followed as the 16- or 32-bit field it is stored in, so a value that was wrapped shows up as
// a wrong or missing pair.

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "font_build_support.h"
#include "fontfile/byte_writer.h"

namespace kadrill::test {

struct ReadKerning {
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::int16_t> pairs;  // the first record found wins, as in a shaper
  std::uint16_t lookupType = 0;
  std::size_t subtables = 0;
};

inline void readPairPos(const Bytes& gpos, std::size_t subtable, ReadKerning& out) {
  ASSERT_EQ(u16(gpos, subtable), 1);           // posFormat
  ASSERT_EQ(u16(gpos, subtable + 4), 0x0004);  // valueFormat1: x advance
  ASSERT_EQ(u16(gpos, subtable + 6), 0);       // valueFormat2
  const std::size_t coverage = subtable + u16(gpos, subtable + 2);
  ASSERT_EQ(u16(gpos, coverage), 1);
  const std::uint16_t count = u16(gpos, subtable + 8);
  ASSERT_EQ(u16(gpos, coverage + 2), count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t first = u16(gpos, coverage + 4 + 2 * i);
    if (i > 0) {
      ASSERT_LT(u16(gpos, coverage + 2 + 2 * i), first) << "coverage not ascending";
    }
    const std::size_t set = subtable + u16(gpos, subtable + 10 + 2 * i);
    const std::uint16_t pairs = u16(gpos, set);
    for (std::size_t p = 0; p < pairs; ++p) {
      const std::uint16_t second = u16(gpos, set + 2 + 4 * p);
      if (p > 0) {
        ASSERT_LE(u16(gpos, set + 4 * p - 2), second) << "pair set not sorted";
      }
      out.pairs.try_emplace({first, second}, static_cast<std::int16_t>(u16(gpos, set + 4 + 4 * p)));
    }
  }
}

inline ReadKerning readKerning(const Bytes& gpos) {
  ReadKerning out;
  EXPECT_EQ(Data::readBigEndianUInt32(gpos, 0), 0x00010000u);
  const std::size_t scriptList = u16(gpos, 4);
  const std::size_t featureList = u16(gpos, 6);
  const std::size_t lookupList = u16(gpos, 8);
  EXPECT_EQ(u16(gpos, scriptList), 1);
  EXPECT_EQ(
      std::string(gpos.begin() + static_cast<std::ptrdiff_t>(scriptList) + 2, gpos.begin() + static_cast<std::ptrdiff_t>(scriptList) + 6),
      "DFLT");
  EXPECT_EQ(
      std::string(gpos.begin() + static_cast<std::ptrdiff_t>(featureList) + 2, gpos.begin() + static_cast<std::ptrdiff_t>(featureList) + 6),
      "kern");
  EXPECT_EQ(u16(gpos, lookupList), 1);
  const std::size_t lookup = lookupList + u16(gpos, lookupList + 2);
  out.lookupType = u16(gpos, lookup);
  out.subtables = u16(gpos, lookup + 4);
  for (std::size_t i = 0; i < out.subtables; ++i) {
    std::size_t subtable = lookup + u16(gpos, lookup + 6 + 2 * i);
    if (out.lookupType == 9) {
      EXPECT_EQ(u16(gpos, subtable), 1);
      EXPECT_EQ(u16(gpos, subtable + 2), 2);
      subtable += Data::readBigEndianUInt32(gpos, subtable + 4);
    }
    readPairPos(gpos, subtable, out);
  }
  return out;
}

}  // namespace kadrill::test
