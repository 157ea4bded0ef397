#include "fontfile/woff_writer.h"

#include <stdexcept>
#include <vector>

#include "fontfile/byte_writer.h"

namespace kadrill::WoffWriter {
namespace {

constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

// Small tables get libdeflate's level 10, which searches for the shortest parse: about as fast as
// zlib's best level, and shorter (the starter font's WOFF shrinks). On a glyph table of megabytes
// that search is as slow as zlib's, so large tables get level 6: Unifont's 40 MB glyph table in
// half a second instead of over six, for a WOFF about a seventh larger.
constexpr std::size_t kSmallTable = 128 * 1024;
constexpr int kSmallTableLevel = 10;
constexpr int kLargeTableLevel = 6;

std::vector<Entry> readDirectory(const Bytes& sfnt) {
  if (sfnt.size() < 12) throw std::invalid_argument("The font data is shorter than its header.");
  const std::uint16_t numTables = Data::readBigEndianUInt16(sfnt, 4);
  if (sfnt.size() < 12 + 16 * std::size_t{numTables}) throw std::invalid_argument("The font data is shorter than its table directory.");
  std::vector<Entry> entries;
  entries.reserve(numTables);
  for (std::size_t i = 0; i < numTables; ++i) {
    const std::size_t at = 12 + 16 * i;
    Entry entry;
    for (std::size_t k = 0; k < 4; ++k) entry.tag[k] = sfnt[at + k];
    entry.checksum = Data::readBigEndianUInt32(sfnt, at + 4);
    entry.offset = Data::readBigEndianUInt32(sfnt, at + 8);
    entry.length = Data::readBigEndianUInt32(sfnt, at + 12);
    if (entry.offset + entry.length > sfnt.size()) throw std::invalid_argument("A table of the font lies outside its data.");
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

Bytes zlibCompress(const Bytes& bytes) {
  if (bytes.empty()) return bytes;
  Bytes deflated;
  try {
    // One call into a fixed buffer of input length + 64 bytes; nothing written means no fit.
    const int level = bytes.size() < kSmallTable ? kSmallTableLevel : kLargeTableLevel;
    deflated = Codec::deflateRawFast(bytes.data(), bytes.size(), bytes.size() + 64, level);
  } catch (const std::exception&) {
    return bytes;
  }
  if (deflated.empty()) return bytes;
  Bytes out{0x78, 0x9C};
  Data::appendBytes(out, deflated);
  Data::appendBigEndianUInt32(out, Codec::adler32(bytes.data(), bytes.size()));
  return out;
}

Bytes write(const Bytes& sfnt) {
  const std::vector<Entry> entries = readDirectory(sfnt);
  const auto numTables = static_cast<std::uint16_t>(entries.size());

  Bytes directory;
  Bytes tableData;
  std::uint64_t dataOffset = 44 + 20 * std::uint64_t{numTables};
  std::uint64_t totalSfntSize = 12 + 16 * std::uint64_t{numTables};
  for (const Entry& entry : entries) {
    Bytes table(sfnt.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                sfnt.begin() + static_cast<std::ptrdiff_t>(entry.offset + entry.length));
    Bytes compressed = zlibCompress(table);
    const Bytes& stored = compressed.size() < table.size() ? compressed : table;

    directory.insert(directory.end(), entry.tag.begin(), entry.tag.end());
    Data::appendBigEndianUInt32(directory, static_cast<std::uint32_t>(dataOffset));
    Data::appendBigEndianUInt32(directory, static_cast<std::uint32_t>(stored.size()));  // compLength
    Data::appendBigEndianUInt32(directory, static_cast<std::uint32_t>(entry.length));   // origLength
    Data::appendBigEndianUInt32(directory, entry.checksum);                             // origChecksum

    Data::appendBytes(tableData, stored);
    Data::padToFour(tableData);
    dataOffset += (stored.size() + 3) / 4 * 4;
    totalSfntSize += (entry.length + 3) / 4 * 4;
  }
  const std::uint64_t length = 44 + 20 * std::uint64_t{numTables} + tableData.size();
  if (length > kMax32 || totalSfntSize > kMax32) throw std::invalid_argument("The font is too large for a WOFF file.");

  Bytes woff;
  woff.reserve(static_cast<std::size_t>(length));
  Data::appendTag(woff, "wOFF");                                                 // signature
  Data::appendBigEndianUInt32(woff, Data::readBigEndianUInt32(sfnt, 0));         // flavor
  Data::appendBigEndianUInt32(woff, static_cast<std::uint32_t>(length));         // length
  Data::appendBigEndianUInt16(woff, numTables);                                  // numTables
  Data::appendBigEndianUInt16(woff, 0);                                          // reserved
  Data::appendBigEndianUInt32(woff, static_cast<std::uint32_t>(totalSfntSize));  // totalSfntSize
  Data::appendBigEndianUInt16(woff, 1);                                          // majorVersion
  Data::appendBigEndianUInt16(woff, 0);                                          // minorVersion
  Data::appendBigEndianUInt32(woff, 0);                                          // metaOffset
  Data::appendBigEndianUInt32(woff, 0);                                          // metaLength
  Data::appendBigEndianUInt32(woff, 0);                                          // metaOrigLength
  Data::appendBigEndianUInt32(woff, 0);                                          // privOffset
  Data::appendBigEndianUInt32(woff, 0);                                          // privLength
  Data::appendBytes(woff, directory);
  Data::appendBytes(woff, tableData);
  return woff;
}

}  // namespace kadrill::WoffWriter
