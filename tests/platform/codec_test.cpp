/*
 * Holds the codec to outside references: known checksums and Base64 vectors, zlib's own encoder
 * and decoder, and PNG files put together by hand. sampleData feeds the compression tests, and
 * zlibUncompress decodes their streams without the codec's own decoder. The hand-made PNGs take
 * their image data from zlibCompress, so a fault there also shows up in the PNG tests. Damaged or
 * oversized input must end in a std::runtime_error.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

using namespace kadrill;
using namespace kadrill::Codec;

namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Text that compresses well and noise that does not.
Bytes sampleData(std::size_t size, bool noisy) {
  Bytes data(size);
  // The fixed seed and the wrapping 32-bit arithmetic give the same bytes on every run.
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245 + 12345;
    // Noise comes from bits 16 to 23, because the low bits of such a generator repeat after short
    // periods. The text has 11 characters, so i % 11 never reaches its terminating zero.
    data[i] = noisy ? static_cast<std::uint8_t>(state >> 16) : static_cast<std::uint8_t>("pixel font "[i % 11]);
  }
  return data;
}

// zlib's own decoder, the reference every consumer of our streams uses.
Bytes zlibUncompress(const Bytes& stream, std::size_t expectedSize) {
  // The spare byte lets a stream that decodes one byte too long show up as a wrong size, and gives
  // zlib a real buffer when nothing is expected.
  Bytes out(expectedSize + 1);
  uLongf size = out.size();
  EXPECT_EQ(::uncompress(out.data(), &size, stream.data(), stream.size()), Z_OK);
  out.resize(size);
  return out;
}

}  // namespace

TEST(Adler32, KnownValues) {
  // The low sum starts at 1 and the high sum at 0, so no input at all gives 1.
  EXPECT_EQ(adler32(nullptr, 0), 1u);
  const Bytes wikipedia = bytesOf("Wikipedia");
  EXPECT_EQ(adler32(wikipedia.data(), wikipedia.size()), 0x11E60398u);
  const Bytes abc = bytesOf("abc");
  // Low half: 1 + 97 + 98 + 99 = 295 = 0x127. High half, the running totals added up: 98 + 196 +
  // 295 = 589 = 0x24D.
  EXPECT_EQ(adler32(abc.data(), abc.size()), 0x024D0127u);
  // A megabyte of 0xFF wraps both sums many times over the modulus.
  const Bytes ones(1 << 20, 0xFF);
  // The low sum is 1 + 1048576 * 255 = 267386881, which leaves 61201 = 0xEF11 modulo 65521.
  EXPECT_EQ(adler32(ones.data(), ones.size()), 0x8E88EF11u);
}

TEST(Zlib, StreamsCarryOurHeaderAndChecksumAndDecodeWithZlibItself) {
  for (const Bytes& input : {Bytes{}, bytesOf("a"), sampleData(100000, false), sampleData(70000, true)}) {
    SCOPED_TRACE(input.size());
    const Bytes stream = zlibCompress(input.data(), input.size());
    // Two header bytes and four checksum bytes are the least a stream can have; stopping here
    // keeps the offsets from the end below in range.
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA);
    const std::uint32_t check = adler32(input.data(), input.size());
    const std::size_t n = stream.size();
    // The checksum is stored with its highest byte first. Widening to 32 bits before the shift
    // keeps a high byte from running into the sign bit of int.
    EXPECT_EQ((std::uint32_t{stream[n - 4]} << 24 | std::uint32_t{stream[n - 3]} << 16 | std::uint32_t{stream[n - 2]} << 8 | stream[n - 1]),
              check);
    EXPECT_EQ(zlibUncompress(stream, input.size()), input);
    EXPECT_EQ(zlibDecompress(stream.data(), stream.size()), input);

    // The raw deflate data is exactly the stream between header and checksum.
    const Bytes raw = deflateRaw(input.data(), input.size());
    EXPECT_EQ(Bytes(stream.begin() + 2, stream.end() - 4), raw);
  }
  // Best compression: byte for byte what zlib's own level 9 makes.
  const Bytes text = sampleData(100000, false);
  // compressBound gives the worst-case size, so compress2 cannot run out of room.
  Bytes reference(compressBound(text.size()));
  uLongf referenceSize = reference.size();
  ASSERT_EQ(::compress2(reference.data(), &referenceSize, text.data(), text.size(), 9), Z_OK);
  reference.resize(referenceSize);
  EXPECT_EQ(zlibCompress(text.data(), text.size()), reference);
}

// The fast encoder's raw deflate, between a zlib header and the Adler-32, decodes with zlib
// itself; the same input gives the same bytes; and it writes nothing when the data does not fit.
TEST(Zlib, FastRawDeflateDecodesWithZlibAndKeepsToItsRoom) {
  // Empty input is left out here, since an empty result is how deflateRawFast reports that the
  // data did not fit.
  for (const Bytes& input : {bytesOf("a"), sampleData(100000, false), sampleData(70000, true)}) {
    for (int level : {1, 6, 12}) {
      SCOPED_TRACE(std::to_string(input.size()) + " bytes at level " + std::to_string(level));
      // The 64 extra bytes leave room for deflate's block overhead, as noise hardly shrinks.
      const Bytes raw = deflateRawFast(input.data(), input.size(), input.size() + 64, level);
      ASSERT_FALSE(raw.empty());
      // A zlib header read as one big-endian number must be a multiple of 31: 0x789C = 30876 = 31
      // * 996.
      Bytes stream{0x78, 0x9C};
      stream.insert(stream.end(), raw.begin(), raw.end());
      const std::uint32_t check = adler32(input.data(), input.size());
      for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(check >> shift));
      EXPECT_EQ(zlibUncompress(stream, input.size()), input);
      EXPECT_EQ(zlibDecompress(stream.data(), stream.size()), input);
      EXPECT_EQ(deflateRawFast(input.data(), input.size(), input.size() + 64, level), raw);
      // One byte less than the result needs must give nothing, not a cut-off stream.
      EXPECT_TRUE(deflateRawFast(input.data(), input.size(), raw.size() - 1, level).empty());
    }
  }
}

TEST(Zlib, DecompressRefusesDamagedStreams) {
  const Bytes input = sampleData(5000, true);
  const Bytes good = zlibCompress(input.data(), input.size());
  auto refuses = [](const Bytes& stream, std::size_t limit = SIZE_MAX) {
    EXPECT_THROW(zlibDecompress(stream.data(), stream.size(), limit), std::runtime_error);
  };
  refuses({});
  refuses(bytesOf("not a zlib stream"));
  refuses(Bytes(good.begin(), good.end() - 1));      // truncated checksum
  refuses(Bytes(good.begin(), good.begin() + 100));  // truncated data
  // Only the checksum's last bit changes, so the data still inflates and just the comparison at
  // the end can refuse it.
  Bytes badCheck = good;
  badCheck.back() ^= 1;
  refuses(badCheck);
  // The stream before the extra byte is whole, so the decoder also has to check that it used up
  // its input.
  Bytes trailing = good;
  trailing.push_back(0);
  refuses(trailing);
  refuses(deflateRaw(input.data(), input.size()));  // raw deflate lacks the header
  refuses(good, input.size() - 1);                  // larger than the caller allows
  // The limit is inclusive: 5000 bytes pass with a limit of 5000 and are refused above with 4999.
  EXPECT_EQ(zlibDecompress(good.data(), good.size(), input.size()), input);
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64Encode(plain), encoded);
    EXPECT_EQ(base64Decode(encoded), bytesOf(plain));
  }
  Bytes every(256);
  for (int i = 0; i < 256; ++i) every[i] = static_cast<std::uint8_t>(i);
  const std::string text = base64Encode(every.data(), every.size());
  // These two make sure the text holds both characters that are neither letters nor digits, so the
  // decode below covers them.
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(base64Decode(text), every);
  // The bits 11111011 11111111 split into 62, 63 and, filled up with two zeros, 60: '+', '/' and
  // '8'.
  EXPECT_EQ(base64Encode(std::string_view("\xfb\xff", 2)), "+/8=");
}

TEST(Base64, DecodeIsStrict) {
  // Each byte sequence has one accepted spelling. 'g' is 100000 and 'h' is 100001, so ignoring the
  // four unused bits would let "Zh==" decode to the same "f" as "Zg==".
  for (const char* text : {
           "Zg",        // no padding
           "Zg=",       // short padding
           "Zg===",     // too much padding
           "====",      // nothing but padding
           "Z===",      // one character cannot make a byte
           "=Zg=",      // padding first
           "Zg==Zg==",  // padding in the middle
           "Zm9v\n",    // line break
           "Zm 9v",     // space
           "Zm9-",      // URL-safe alphabet
           "Zm9_",      // URL-safe alphabet
           "Zh==",      // stray bits after the last byte
           "Zm9=",      // stray bits after the last byte
           "Zm9v\xc3\xa9",
       }) {
    EXPECT_THROW(base64Decode(text), std::runtime_error) << text;
  }
}

namespace {

// A minimal PNG writer over zlib, so the decoder meets colour types our encoder never makes.
void appendChunk(Bytes& png, const char* type, const Bytes& data) {
  // A chunk's length counts its data alone, without the type or the checksum.
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(size >> shift));
  // The checksum covers type and data but not the length, so its range starts after the length
  // just written.
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const auto crc = static_cast<std::uint32_t>(::crc32(0, png.data() + start, static_cast<uInt>(png.size() - start)));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
}

// rows: already packed scanlines, each without its filter byte.
Bytes handMadePng(int width, int height, int bitDepth, int colorType, const std::vector<Bytes>& rows, const Bytes& palette = {},
                  const Bytes& transparency = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  for (int value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(value >> shift));
  // The three zeros are the compression, filter and interlace methods; zero for the last means not
  // interlaced. They bring the header to its 13 bytes.
  header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colorType), 0, 0, 0});
  appendChunk(png, "IHDR", header);
  // PNG wants the palette before the transparency, and both before the image data.
  if (!palette.empty()) appendChunk(png, "PLTE", palette);
  if (!transparency.empty()) appendChunk(png, "tRNS", transparency);
  Bytes scanlines;
  for (const Bytes& row : rows) {
    // Filter type 0 leaves the row's bytes as they are.
    scanlines.push_back(0);
    scanlines.insert(scanlines.end(), row.begin(), row.end());
  }
  appendChunk(png, "IDAT", zlibCompress(scanlines.data(), scanlines.size()));
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

TEST(Png, RoundTripKeepsEveryPixelIncludingColourUnderZeroAlpha) {
  RgbaImage image;
  // Different sides, so that a mix-up of width and height cannot go unnoticed.
  image.width = 37;
  image.height = 23;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Every third diagonal is fully transparent yet keeps its colour: x = 1, y = 2 gives 7, 22,
      // 3, 0. An encoder that cleared such pixels would fail the comparison below.
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                                               static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : x * y)});
    }
  }
  const Bytes png = encodePng(image);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  const RgbaImage back = decodePng(png);
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.height, image.height);
  EXPECT_EQ(back.pixels, image.pixels);

  const RgbaImage single{1, 1, {1, 2, 3, 4}};
  EXPECT_EQ(decodePng(encodePng(single)).pixels, single.pixels);
}

TEST(Png, DecodeConvertsOtherFormatsToRgba8) {
  // Small samples are packed from the high bit down: 0b10100000 is white, black, white, and the
  // palette row 0x10 is index 1, then 0. The one transparency entry belongs to index 0; index 1
  // has none and stays opaque. For RGB, transparency is one colour in 16-bit samples, here 4, 5,
  // 6. Samples of 16 bits come down to their high byte, 0x1234 to 0x12.
  const struct {
    const char* name;
    Bytes png;
    Bytes rgba;
  } cases[] = {
      {"gray 8", handMadePng(2, 1, 8, 0, {{0x00, 0xC8}}), {0, 0, 0, 255, 200, 200, 200, 255}},
      {"gray 1", handMadePng(3, 1, 1, 0, {{0b10100000}}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"gray + alpha", handMadePng(1, 1, 8, 4, {{0x40, 0x80}}), {0x40, 0x40, 0x40, 0x80}},
      {"rgb 8", handMadePng(1, 2, 8, 2, {{1, 2, 3}, {4, 5, 6}}), {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgb 8 with a transparent colour",
       handMadePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}, {}, {0, 4, 0, 5, 0, 6}),
       {1, 2, 3, 255, 4, 5, 6, 0}},
      {"rgba 16", handMadePng(1, 1, 16, 6, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0x00, 0x00}}), {0x12, 0xAB, 0xFF, 0x00}},
      {"palette 4 with transparency",
       handMadePng(2, 1, 4, 3, {{0x10}}, {10, 20, 30, 40, 50, 60}, {0x00}),
       {40, 50, 60, 255, 10, 20, 30, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage image;
    ASSERT_NO_THROW(image = decodePng(c.png));
    EXPECT_EQ(image.pixels, c.rgba);
    // The cases give no dimensions, so this ties the decoded width and height to the number of
    // bytes.
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height * 4);
  }
}

TEST(Png, RefusesBadInputWithASentence) {
  const Bytes good = encodePng(RgbaImage{8, 8, Bytes(256, 0x7F)});
  auto refusal = [](const Bytes& png) {
    try {
      decodePng(png);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    // Matches none of the expected messages, so an image that decodes after all fails its check.
    return std::string("no error");
  };
  EXPECT_EQ(refusal({}), "The data is not a PNG image.");
  EXPECT_EQ(refusal(bytesOf("GIF89a and more bytes")), "The data is not a PNG image.");
  // All three cuts keep the 8-byte signature, so the data still counts as a PNG. They fall after
  // the IHDR length, inside the IHDR checksum, and 8 bytes before the closing 12-byte IEND chunk.
  for (std::size_t cut : {std::size_t{12}, std::size_t{30}, good.size() - 20}) {
    const std::string message = refusal(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(message.rfind("The PNG could not be read: ", 0), 0u) << cut << ": " << message;
  }
  // Signature 8, length 4, type 4 and header data 13 put the IHDR checksum at offset 29.
  Bytes badCrc = good;
  badCrc[29] ^= 0xFF;  // the IHDR checksum
  EXPECT_EQ(refusal(badCrc).rfind("The PNG could not be read: ", 0), 0u);
  // A header that claims a billion pixels is refused before any memory is taken.
  EXPECT_EQ(refusal(handMadePng(100000, 100000, 8, 6, {})), "The PNG could not be read: the image is too large.");

  EXPECT_THROW(encodePng(RgbaImage{}), std::runtime_error);
  // 2 * 2 pixels need 16 bytes, one more than given.
  EXPECT_THROW(encodePng(RgbaImage{2, 2, Bytes(15)}), std::runtime_error);
  // -1 * -4 * 4 is 16, just the buffer's size, so only a check of the signs can refuse this image.
  EXPECT_THROW(encodePng(RgbaImage{-1, -4, Bytes(16)}), std::runtime_error);
}
