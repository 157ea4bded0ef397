/*
 * Appends grow the caller's buffer at its end, the wider integers through the 16-bit appender, so
 * call order is field order; setBigEndianUInt32 instead changes bytes in place, leaving the length
 * alone. Ranges and offsets are checked by assert alone, so with NDEBUG they rest on the caller.
 */
#include "fontfile/byte_writer.h"

#include <cassert>
#include <cmath>

namespace kadrill::Data {

void appendBigEndianUInt16(Bytes& data, std::uint16_t value) {
  data.push_back(static_cast<std::uint8_t>(value >> 8));
  data.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void appendBigEndianUInt32(Bytes& data, std::uint32_t value) {
  appendBigEndianUInt16(data, static_cast<std::uint16_t>(value >> 16));
  appendBigEndianUInt16(data, static_cast<std::uint16_t>(value & 0xFFFF));
}

void appendLongDateTime(Bytes& data, std::int64_t value) {
  // Unsigned bits keep a negative value's two's complement pattern: -1 becomes eight 0xFF bytes.
  auto bits = static_cast<std::uint64_t>(value);
  for (int shift = 48; shift >= 0; shift -= 16) appendBigEndianUInt16(data, static_cast<std::uint16_t>((bits >> shift) & 0xFFFF));
}

void appendFixed(Bytes& data, double value) {
  assert(value >= -32768.0 && value < 32768.0);
  // -0.5 gives -32768, stored as FF FF 80 00.
  auto n = static_cast<std::int32_t>(std::llround(value * 65536.0));
  appendBigEndianUInt32(data, static_cast<std::uint32_t>(n));
}

void appendTag(Bytes& data, std::string_view tag) {
  assert(tag.size() == 4);
  for (char c : tag) data.push_back(static_cast<std::uint8_t>(c));
}

// more must not be data itself, since insert may not read from the vector it grows.
void appendBytes(Bytes& data, const Bytes& more) { data.insert(data.end(), more.begin(), more.end()); }

// Counted from the buffer's start: length 5 gains three zeros, length 8 none.
void padToFour(Bytes& data) {
  while (data.size() % 4 != 0) data.push_back(0);
}

void setBigEndianUInt32(Bytes& data, std::uint32_t value, std::size_t offset) {
  assert(offset + 4 <= data.size());
  data[offset] = static_cast<std::uint8_t>(value >> 24);
  data[offset + 1] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
  data[offset + 2] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  data[offset + 3] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t readBigEndianUInt16(const Bytes& data, std::size_t offset) {
  assert(offset + 2 <= data.size());
  return static_cast<std::uint16_t>((data[offset] << 8) | data[offset + 1]);
}

std::uint32_t readBigEndianUInt32(const Bytes& data, std::size_t offset) {
  assert(offset + 4 <= data.size());
  // Each byte is widened before shifting, as 0x80 << 24 would not fit a signed int.
  return (std::uint32_t{data[offset]} << 24) | (std::uint32_t{data[offset + 1]} << 16) | (std::uint32_t{data[offset + 2]} << 8) |
         std::uint32_t{data[offset + 3]};
}

}  // namespace kadrill::Data
