#pragma once
// Big-endian appenders for font tables. Every field of every table and of the WOFF wrapper is
// written through these, so byte order is decided in one place.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/codec.h"

namespace kadrill::Data {

void appendBigEndianUInt16(Bytes& data, std::uint16_t value);
// A 32-bit field: its high 16 bits, then its low 16 bits.
void appendBigEndianUInt32(Bytes& data, std::uint32_t value);
inline void appendBigEndianInt16(Bytes& data, std::int16_t value) { appendBigEndianUInt16(data, static_cast<std::uint16_t>(value)); }
inline void appendBigEndianInt32(Bytes& data, std::int32_t value) { appendBigEndianUInt32(data, static_cast<std::uint32_t>(value)); }
// LONGDATETIME: the value as eight bytes, most significant first.
void appendLongDateTime(Bytes& data, std::int64_t value);
// 16.16 fixed point: value × 65536 rounded half away from zero, as a signed 32-bit number.
void appendFixed(Bytes& data, double value);
// A four-character tag as its four bytes.
void appendTag(Bytes& data, std::string_view tag);
void appendBytes(Bytes& data, const Bytes& more);
// Zero bytes until the length is a multiple of 4.
void padToFour(Bytes& data);
// Overwrites the four bytes at offset (which must exist) with the value, most significant first.
void setBigEndianUInt32(Bytes& data, std::uint32_t value, std::size_t offset);

// Readers for data this program wrote; the bytes must lie inside the data.
std::uint16_t readBigEndianUInt16(const Bytes& data, std::size_t offset);
std::uint32_t readBigEndianUInt32(const Bytes& data, std::size_t offset);

}  // namespace kadrill::Data
