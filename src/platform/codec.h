#pragma once
// Byte codecs: zlib streams (raw deflate with our own header and Adler-32), base64, and PNG.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill {

using Bytes = std::vector<std::uint8_t>;

namespace Codec {
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);
Bytes deflateRaw(const std::uint8_t* data, std::size_t size);  // raw deflate, best compression
// Raw deflate in one call into at most `capacity` bytes, by libdeflate at `level` (1 to 12; 6
// compresses large data many times faster than deflateRaw, 10 to 12 shorter). Other bytes than
// deflateRaw's. Empty when the data does not fit in `capacity` or the compressor cannot start.
Bytes deflateRawFast(const std::uint8_t* data, std::size_t size, std::size_t capacity, int level);
// A zlib stream: 0x78 0xDA, the raw deflate data, then the Adler-32 of the input, big-endian.
Bytes zlibCompress(const std::uint8_t* data, std::size_t size);
// Throws std::runtime_error for a damaged or truncated stream, bytes after its end, or output
// beyond maxSize (a bound for data from outside, which can inflate a thousandfold).
Bytes zlibDecompress(const std::uint8_t* data, std::size_t size, std::size_t maxSize = SIZE_MAX);

std::string base64Encode(const std::uint8_t* data, std::size_t size);
std::string base64Encode(std::string_view bytes);
Bytes base64Decode(std::string_view text);  // throws std::runtime_error on bad input

// 8-bit RGBA (straight alpha), rows top first, width * 4 bytes a row.
struct RgbaImage {
  int width = 0;
  int height = 0;
  Bytes pixels;
};
Bytes encodePng(const RgbaImage& image);  // throws std::runtime_error
RgbaImage decodePng(const Bytes& png);    // throws std::runtime_error
}  // namespace Codec

}  // namespace kadrill
