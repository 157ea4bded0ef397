/*
 * Builds a whole font file in memory in two passes over the tables. The first writes the header
 * and the records, working out each checksum, size and offset while the data is still held; the
 * second copies the data and frees it. The rounding of offsets in the first pass must match the
 * padding in the second, or the records point at the wrong bytes. The checksum in head comes last,
 * since it depends on every other byte.
 */
#include "fontfile/sfnt_container.h"

#include <bit>
#include <cassert>
#include <optional>

#include "fontfile/byte_writer.h"

namespace kadrill::Sfnt {

std::uint32_t tableChecksum(const Bytes& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    // Bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
    for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0u);
    sum += word;  // wraps modulo 2^32
  }
  return sum;
}

std::uint32_t tableChecksum(const std::vector<Bytes>& pieces) {
  std::uint32_t sum = 0;
  std::uint64_t position = 0;  // in the joined table
  for (const Bytes& piece : pieces) {
    for (const std::uint8_t byte : piece) {
      // The position runs on across pieces, so a word may span two of them: {01 02} and {03} give
      // 0x01020300, as if joined.
      sum += static_cast<std::uint32_t>(byte) << (8 * (3 - position % 4));  // wraps modulo 2^32
      ++position;
    }
  }
  return sum;
}

namespace {

std::uint64_t tableSize(const TableEntry& table) {
  std::uint64_t size = table.data.size();
  for (const Bytes& piece : table.pieces) size += piece.size();
  return size;
}

}  // namespace

Bytes assembleSfnt(std::vector<TableEntry> tables) {
  assert(!tables.empty() && tables.size() <= 0xFFFF);
  const auto numTables = static_cast<std::uint16_t>(tables.size());
  // The largest power of two that fits: 10 tables give 3, a searchRange of 128 and a rangeShift of
  // 32.
  const unsigned entrySelector = std::bit_width(static_cast<unsigned>(numTables)) - 1;
  const auto searchRange = static_cast<std::uint16_t>(16u << entrySelector);

  Bytes file;
  // Offset table.
  Data::appendBigEndianUInt32(file, 0x00010000);  // sfntVersion: TrueType outlines
  Data::appendBigEndianUInt16(file, numTables);
  Data::appendBigEndianUInt16(file, searchRange);
  Data::appendBigEndianUInt16(file, static_cast<std::uint16_t>(entrySelector));
  Data::appendBigEndianUInt16(file, static_cast<std::uint16_t>(16u * numTables - searchRange));  // rangeShift

  // Table records.
  std::uint64_t offset = 12 + 16 * std::uint64_t{numTables};
  std::optional<std::uint64_t> headOffset;
  for (const auto& table : tables) {
    assert(table.tag.size() == 4);
    assert(table.data.empty() || table.pieces.empty());
    const std::uint64_t size = tableSize(table);
    assert(offset + size <= 0xFFFFFFFFu);
    if (table.tag == "head") headOffset = offset;
    Data::appendTag(file, table.tag);
    // Zero padding adds nothing to the sum.
    Data::appendBigEndianUInt32(file, table.pieces.empty() ? tableChecksum(table.data) : tableChecksum(table.pieces));
    Data::appendBigEndianUInt32(file, static_cast<std::uint32_t>(offset));
    Data::appendBigEndianUInt32(file, static_cast<std::uint32_t>(size));
    // The record keeps the unpadded size; only the next offset is rounded up, for example 54 to
    // 56.
    offset += (size + 3) / 4 * 4;
  }

  // Table data, each padded to four bytes. Each table is let go once copied, so that a large
  // font is not held twice over.
  file.reserve(static_cast<std::size_t>(offset));
  for (auto& table : tables) {
    Data::appendBytes(file, table.data);
    // Swapping releases the memory, whereas clear() would keep the capacity.
    Bytes().swap(table.data);
    for (Bytes& piece : table.pieces) {
      Data::appendBytes(file, piece);
      Bytes().swap(piece);
    }
    Data::padToFour(file);
  }

  if (headOffset) {
    assert(*headOffset + 12 <= file.size());
    // The field lies 8 bytes into head and must arrive as zero, because its old content is part of
    // this sum.
    Data::setBigEndianUInt32(file, 0xB1B0AFBAu - tableChecksum(file), static_cast<std::size_t>(*headOffset + 8));
  }
  return file;
}

}  // namespace kadrill::Sfnt
