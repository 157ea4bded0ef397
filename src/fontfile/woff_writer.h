#pragma once
// WOFF 1.0: rewraps a finished sfnt with a 44-byte header, 20-byte directory entries, and each
// table stored as a zlib stream when that is strictly shorter. No metadata, no private block.

#include <array>
#include <cstdint>

#include "platform/codec.h"

namespace kadrill::WoffWriter {

struct Entry {
  std::array<std::uint8_t, 4> tag{};
  std::uint32_t checksum = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The WOFF bytes of an sfnt. Throws std::invalid_argument for an sfnt whose header or
// directory is cut short or whose tables lie outside it (the builder never makes one).
Bytes write(const Bytes& sfnt);

// 0x78 0x9C, raw DEFLATE, Adler-32 (big-endian); the input unchanged when empty or when the
// compressor fails.
Bytes zlibCompress(const Bytes& bytes);

}  // namespace kadrill::WoffWriter
