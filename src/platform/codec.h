#pragma once
// Byte codecs: zlib streams (raw deflate with our own header and Adler-32), base64, and PNG.

#include <cstddef>
#include <cstdint>
#include <functional>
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
// The same PNG written row by row: `row(y, pixels)` fills row y (width * 4 bytes, transparent
// black on entry) as the encoder asks for it, top first, so that nothing holds the whole picture.
// What `row` throws goes through; throws std::runtime_error when the PNG cannot be written.
Bytes encodePngRows(int width, int height, const std::function<void(int y, std::uint8_t* pixels)>& row);
RgbaImage decodePng(const Bytes& png);    // throws std::runtime_error
// Any PNG (every colour type and bit depth, interlaced or not) decoded straight to a picture whose
// longer side is at most `maxPixelSize`, in proportion, never enlarged: each output pixel is the
// alpha-weighted mean of the stored pixels it covers. Rows are read one at a time, so memory is
// bounded by the output (and, for an interlaced picture, sums for every output pixel), not by the
// stored size. Throws std::runtime_error for what is no PNG or cannot be decoded.
struct ScaledPng {
  RgbaImage image;             // as stored, not yet turned
  int orientation = 1;         // the EXIF orientation its eXIf chunk gives (1 … 8), else 1
  std::size_t peakMemory = 0;  // the most bytes the decode held at once
};
ScaledPng decodePngScaled(const std::uint8_t* data, std::size_t size, int maxPixelSize);

// The Orientation tag (1 … 8) of an EXIF block (a TIFF header and its first directory); 1 when it
// has none or the block is damaged.
int exifOrientation(const std::uint8_t* tiff, std::size_t size);
}  // namespace Codec

}  // namespace kadrill
