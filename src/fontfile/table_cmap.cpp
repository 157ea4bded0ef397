// 'cmap' — character to glyph index mapping: a format 4 subtable for the Basic Multilingual
// Plane and a format 12 subtable for every code point, each listed for the Unicode and the
// Windows platform. Glyph IDs follow code point order, so both subtables store runs and map by
// delta alone, without a glyph ID array.

#include <algorithm>
#include <bit>

#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

using Entry = TrueTypeBuilder::CharacterMapEntry;

// start ... end map to startGlyph + (code point - start).
struct Segment {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::int64_t startGlyph = 0;
};

// The highest code point format 4 maps; U+FFFE and U+FFFF are left to format 12.
constexpr std::uint32_t lastFormat4CodePoint = 0xFFFD;
// The most segments whose format 4 subtable, with its closing segment, stays below 65536 bytes.
constexpr std::size_t maxFormat4Segments = 8188;
// The header and four 8-byte encoding records come before the first subtable.
constexpr std::uint32_t firstSubtableOffset = 4 + 4 * 8;

std::vector<Segment> segments(const std::vector<Entry>& sorted, std::uint32_t lastCodePoint) {
  std::vector<Segment> runs;
  for (const Entry& entry : sorted) {
    const auto code = static_cast<std::uint32_t>(entry.scalar);
    if (code > lastCodePoint) continue;
    if (!runs.empty()) {
      Segment& run = runs.back();
      if (code == run.end + 1 && entry.glyphID == run.startGlyph + (run.end - run.start) + 1) {
        run.end = code;
        continue;
      }
    }
    runs.push_back({code, code, entry.glyphID});
  }
  return runs;
}

Bytes format4(std::vector<Segment> runs) {
  if (runs.size() > maxFormat4Segments) runs.resize(maxFormat4Segments);
  // The closing segment maps U+FFFF to glyph 0: idDelta 1, (0xFFFF + 1) mod 65536.
  runs.push_back({0xFFFF, 0xFFFF, 0x10000});
  const auto segCount = static_cast<std::uint16_t>(runs.size());
  const auto exponent = static_cast<std::uint16_t>(std::bit_width(static_cast<unsigned>(segCount)) - 1);
  const auto searchRange = static_cast<std::uint16_t>(2u << exponent);

  Bytes table;
  Data::appendBigEndianUInt16(table, 4);                                                       // format
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(16 + 8 * segCount));           // length
  Data::appendBigEndianUInt16(table, 0);                                                       // language: not language-specific
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(2 * segCount));                // segCountX2
  Data::appendBigEndianUInt16(table, searchRange);                                             // searchRange
  Data::appendBigEndianUInt16(table, exponent);                                                // entrySelector
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(2 * segCount - searchRange));  // rangeShift
  for (const Segment& run : runs) Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(run.end));    // endCode
  Data::appendBigEndianUInt16(table, 0);                                                                      // reservedPad
  for (const Segment& run : runs) Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(run.start));  // startCode
  // idDelta: start glyph minus start code, modulo 65536.
  for (const Segment& run : runs) {
    Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(static_cast<std::uint64_t>(run.startGlyph - run.start) & 0xFFFF));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) Data::appendBigEndianUInt16(table, 0);  // idRangeOffset: none uses the glyph ID array
  return table;
}

Bytes format12(const std::vector<Segment>& groups) {
  Bytes table;
  Data::appendBigEndianUInt16(table, 12);                                                   // format
  Data::appendBigEndianUInt16(table, 0);                                                    // reserved
  Data::appendBigEndianUInt32(table, static_cast<std::uint32_t>(16 + 12 * groups.size()));  // length
  Data::appendBigEndianUInt32(table, 0);                                                    // language: not language-specific
  Data::appendBigEndianUInt32(table, static_cast<std::uint32_t>(groups.size()));            // numGroups
  for (const Segment& group : groups) {
    Data::appendBigEndianUInt32(table, group.start);                                   // startCharCode
    Data::appendBigEndianUInt32(table, group.end);                                     // endCharCode
    Data::appendBigEndianUInt32(table, static_cast<std::uint32_t>(group.startGlyph));  // startGlyphID
  }
  return table;
}

}  // namespace

Bytes TrueTypeBuilder::writeCmapTable(const std::vector<CharacterMapEntry>& entries) {
  std::vector<Entry> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.scalar < b.scalar; });
  // Each code point maps once; a second glyph for the same code point would overlap the ranges.
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.scalar == b.scalar; }),
               sorted.end());

  const Bytes bmp = format4(segments(sorted, lastFormat4CodePoint));
  const Bytes full = format12(segments(sorted, 0x10FFFF));
  const std::uint32_t bmpOffset = firstSubtableOffset;
  const auto fullOffset = static_cast<std::uint32_t>(firstSubtableOffset + bmp.size());

  Bytes table;
  Data::appendBigEndianUInt16(table, 0);  // version
  Data::appendBigEndianUInt16(table, 4);  // numTables
  // Encoding records, sorted by platform ID and then encoding ID as OpenType requires.
  struct Record {
    std::uint16_t platformID;
    std::uint16_t encodingID;
    std::uint32_t offset;
  };
  const Record records[] = {
      {0, 3, bmpOffset},    // Unicode, BMP only: format 4
      {0, 4, fullOffset},   // Unicode, full repertoire: format 12
      {3, 1, bmpOffset},    // Windows, Unicode BMP: format 4
      {3, 10, fullOffset},  // Windows, Unicode full repertoire: format 12
  };
  for (const Record& record : records) {
    Data::appendBigEndianUInt16(table, record.platformID);
    Data::appendBigEndianUInt16(table, record.encodingID);
    Data::appendBigEndianUInt32(table, record.offset);
  }
  Data::appendBytes(table, bmp);
  Data::appendBytes(table, full);
  return table;
}

}  // namespace kadrill
