// PNGs of every colour type, depth and interlacing, written by libpng itself row by row, decoded
// straight to a reduced size and held against the full decode reduced afterwards.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/codec.h"

using namespace kadrill;
using namespace kadrill::Codec;

namespace {

// One picture to write. The cases fill it by position, so the order of the fields matters. How
// transparency is read depends on colorType: alpha bytes for a palette, otherwise two bytes per
// sample, which makes two bytes for grey and six for RGB.
struct PngSpec {
  std::uint32_t width;
  std::uint32_t height;
  int bitDepth;
  int colorType;
  bool interlaced = false;
  Bytes palette = {};       // RGB triples
  Bytes transparency = {};  // tRNS as stored: alphas per palette entry, or the transparent grey / RGB
  Bytes exif = {};          // an eXIf chunk's content
};

// The sample of one channel of one pixel, within the bit depth (a palette index for palette PNGs).
using Samples = std::function<unsigned(std::uint32_t x, std::uint32_t y, int channel)>;

// libpng hands its output over in pieces, so each call appends to what is already there. The io
// pointer is the Bytes object that writtenPng registered, which must stay alive until
// png_write_end has returned.
void pngWriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Counts samples per pixel as stored, not as decoded: a palette pixel is a single index even
// though it stands for three colours. The default covers RGBA.
int channelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// Rows of one kind hold the same samples: a huge picture of a few kinds of row has each kind
// sampled once rather than every row pixel by pixel again.
using RowKinds = std::function<std::uint32_t(std::uint32_t y)>;

// Written by libpng one row at a time (each row once per pass when interlaced), so even a huge
// picture never exists in memory here.
Bytes writtenPng(const PngSpec& spec, const Samples& sample, const RowKinds& rowKind = {}) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, pngWriteToBytes, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // With filtering off, equal rows go to the compressor as equal bytes, which helps the huge
  // pictures of two kinds of row shrink to small files.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 6);
  std::vector<png_color> palette;
  // The bound i + 2 drops an incomplete last triple. The 24-byte palette of the tests gives 8
  // entries, of which depth 1 keeps 2 and depth 2 keeps 4, while depths 4 and 8 keep them all.
  for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  // No more entries than the bit depth can index.
  if (palette.size() > (1u << spec.bitDepth)) palette.resize(1u << spec.bitDepth);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.transparency.empty()) {
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
      // Fewer alphas than palette entries are allowed; the entries left over are opaque.
      png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    } else {
      // Joins two stored bytes, high byte first, into one sample: {0, 5} becomes 5.
      auto at = [&](std::size_t i) { return static_cast<png_uint_16>(spec.transparency[2 * i] << 8 | spec.transparency[2 * i + 1]); };
      png_color_16 colour{};
      colour.gray = at(0);
      // The fields of png_color_16 run index, red, green, blue, grey, so the three samples go in
      // the middle. Only RGB may read at(1) and at(2), since a transparent grey has just two
      // bytes.
      if (spec.colorType == PNG_COLOR_TYPE_RGB) colour = png_color_16{0, at(0), at(1), at(2), 0};
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  if (!spec.exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(spec.exif.size()), const_cast<png_bytep>(spec.exif.data()));
  // Writes the header and the chunks set so far, so the palette, transparency and EXIF data have
  // to be set before this call.
  png_write_info(png, info);
  // Gives 7 passes for Adam7 and 1 otherwise. After this call libpng expects full-width rows in
  // every pass and picks out the pixels that belong to the pass itself.
  const int passes = png_set_interlace_handling(png);
  const int channels = channelsOf(spec.colorType);
  // Rows are packed to the bit and rounded up to whole bytes: 37 grey pixels at depth 1 take 37
  // bits, so 5 bytes. The product starts as size_t to keep it from being computed in 32 bits.
  const std::size_t rowBits = std::size_t{spec.width} * channels * spec.bitDepth;
  std::vector<png_byte> row((rowBits + 7) / 8);
  std::map<std::uint32_t, std::vector<png_byte>> rowsOfKind;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < spec.height; ++y) {
      // Rows are reused only when there is a single pass and a rowKind was given; an empty
      // std::function tests as false. Interlaced pictures sample their rows anew in each pass.
      const bool kinds = rowKind && passes == 1;
      if (kinds) {
        if (const auto made = rowsOfKind.find(rowKind(y)); made != rowsOfKind.end()) {
          png_write_row(png, made->second.data());
          continue;
        }
      }
      // Samples below 16 bits are ORed into place, so bits left from the previous row would mix
      // with the new ones. Clearing also keeps the padding at the end of the row zero.
      std::fill(row.begin(), row.end(), 0);
      std::size_t bit = 0;
      for (std::uint32_t x = 0; x < spec.width; ++x) {
        for (int c = 0; c < channels; ++c, bit += spec.bitDepth) {
          const unsigned value = sample(x, y, c);
          // PNG stores 16-bit samples with the high byte first, whatever the byte order of the
          // machine.
          if (spec.bitDepth == 16) {
            row[bit / 8] = static_cast<png_byte>(value >> 8);
            row[bit / 8 + 1] = static_cast<png_byte>(value);
          } else {
            // Packs from the high bit down. At depth 4 the first sample is shifted by 4 and the
            // second by 0; at depth 8 the shift is 0. The value must fit the depth, or its upper
            // bits would spill into the sample before it.
            row[bit / 8] |= static_cast<png_byte>(value << (8 - spec.bitDepth - bit % 8));
          }
        }
      }
      // Stores a copy, because row is cleared and filled again for the next y. Rows with the same
      // kind must really have equal samples, since later ones are never compared with the stored
      // copy.
      if (kinds) rowsOfKind.emplace(rowKind(y), row);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The full decode reduced by the box filter: each output pixel the mean alpha of the stored
// pixels it covers and their colour weighted by alpha.
RgbaImage reducedReference(const RgbaImage& full, int outWidth, int outHeight) {
  // Five sums per output pixel: red, green and blue times alpha, then alpha, then the number of
  // source pixels.
  std::vector<double> sums(static_cast<std::size_t>(outWidth) * outHeight * 5, 0.0);
  for (int y = 0; y < full.height; ++y) {
    // Rounding down puts each source row in exactly one output row: from 23 rows to 10, row 22
    // gives 220 / 23 = 9, the last one. The output must not be larger than the source, or some
    // cells would stay empty and the division by their count would fail.
    const int outY = static_cast<int>(static_cast<std::int64_t>(y) * outHeight / full.height);
    for (int x = 0; x < full.width; ++x) {
      const int outX = static_cast<int>(static_cast<std::int64_t>(x) * outWidth / full.width);
      const std::uint8_t* p = &full.pixels[(static_cast<std::size_t>(y) * full.width + x) * 4];
      double* s = &sums[(static_cast<std::size_t>(outY) * outWidth + outX) * 5];
      // Weighting by alpha keeps invisible colour out of the mean. An opaque red pixel and a fully
      // transparent white one average to pure red with alpha 128, not to pink.
      for (int c = 0; c < 3; ++c) s[c] += static_cast<double>(p[c]) * p[3];
      s[3] += p[3];
      s[4] += 1;
    }
  }
  RgbaImage out{outWidth, outHeight, Bytes(static_cast<std::size_t>(outWidth) * outHeight * 4)};
  for (std::size_t i = 0; i < static_cast<std::size_t>(outWidth) * outHeight; ++i) {
    const double* s = &sums[i * 5];
    // A cell with no alpha at all has no colour to divide out, so it becomes zero.
    for (int c = 0; c < 3; ++c) out.pixels[i * 4 + c] = static_cast<std::uint8_t>(s[3] > 0 ? std::lround(s[c] / s[3]) : 0);
    out.pixels[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(s[3] / s[4]));
  }
  return out;
}

// Depends on nothing but its arguments, so an interlaced picture gets the same sample for a pixel
// in all seven passes. The arithmetic is unsigned and may wrap.
unsigned noise(std::uint32_t x, std::uint32_t y, int c) {
  std::uint32_t h = x * 73856093u ^ y * 19349663u ^ static_cast<std::uint32_t>(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

}  // namespace

// Writes each case, decodes it once in full and then at several maximum sizes, comparing every
// reduced picture with reducedReference. The odd sizes make the cells cover unequal numbers of
// pixels, and the last two cases have interlacing passes that contain no pixels.
TEST(PngScaledDecode, EveryColourTypeDepthAndInterlacingReducesLikeTheFullDecode) {
  const Bytes palette = {255, 0, 0, 0, 0, 255, 0, 200, 0, 10, 20, 30, 250, 240, 230, 1, 2, 3, 90, 90, 90, 200, 100, 0};
  const struct {
    const char* name;
    PngSpec spec;
  } cases[] = {
      {"grey 1", {37, 23, 1, PNG_COLOR_TYPE_GRAY}},
      {"grey 2", {37, 23, 2, PNG_COLOR_TYPE_GRAY}},
      {"grey 4 with a transparent grey", {37, 23, 4, PNG_COLOR_TYPE_GRAY, false, {}, {0, 5}}},
      {"grey 8", {37, 23, 8, PNG_COLOR_TYPE_GRAY}},
      {"grey 16", {23, 37, 16, PNG_COLOR_TYPE_GRAY}},
      {"grey and alpha 8", {37, 23, 8, PNG_COLOR_TYPE_GRAY_ALPHA}},
      {"grey and alpha 16", {37, 23, 16, PNG_COLOR_TYPE_GRAY_ALPHA}},
      {"rgb 8 with a transparent colour", {37, 23, 8, PNG_COLOR_TYPE_RGB, false, {}, {0, 0, 0, 0, 0, 0}}},
      {"rgb 16", {37, 23, 16, PNG_COLOR_TYPE_RGB}},
      {"rgba 8", {37, 23, 8, PNG_COLOR_TYPE_RGBA}},
      {"rgba 16", {37, 23, 16, PNG_COLOR_TYPE_RGBA}},
      {"palette 1", {37, 23, 1, PNG_COLOR_TYPE_PALETTE, false, palette}},
      {"palette 2 with alphas", {37, 23, 2, PNG_COLOR_TYPE_PALETTE, false, palette, {255, 128, 0}}},
      {"palette 4 with alphas", {37, 23, 4, PNG_COLOR_TYPE_PALETTE, false, palette, {255, 128, 0, 30, 255, 7}}},
      {"palette 8", {37, 23, 8, PNG_COLOR_TYPE_PALETTE, false, palette}},
      {"interlaced grey 1", {37, 23, 1, PNG_COLOR_TYPE_GRAY, true}},
      {"interlaced grey and alpha 16", {37, 23, 16, PNG_COLOR_TYPE_GRAY_ALPHA, true}},
      {"interlaced rgba 8", {41, 29, 8, PNG_COLOR_TYPE_RGBA, true}},
      {"interlaced palette 4 with alphas", {37, 23, 4, PNG_COLOR_TYPE_PALETTE, true, palette, {255, 128, 0, 30}}},
      {"interlaced, narrower than a pass", {3, 9, 8, PNG_COLOR_TYPE_RGB, true}},
      {"interlaced, one row", {17, 1, 8, PNG_COLOR_TYPE_GRAY, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool indexed = c.spec.colorType == PNG_COLOR_TYPE_PALETTE;
    // Keeps palette indices within the entries that exist: at depth 4 there are 16 possible values
    // but only 8 colours, so the limit is 8. Other types use the whole range, up to 65535 at depth
    // 16.
    const unsigned limit =
        indexed ? std::min(1u << c.spec.bitDepth, static_cast<unsigned>(c.spec.palette.size() / 3)) : 1u << c.spec.bitDepth;
    // Noise, with every fifth diagonal in the transparent colour where there is one.
    const Bytes png = writtenPng(c.spec, [&](std::uint32_t x, std::uint32_t y, int channel) {
      // Takes the low byte of the stored sample, which is enough because the high bytes in these
      // cases are zero.
      if (!c.spec.transparency.empty() && !indexed && (x + y) % 5 == 0) return unsigned{c.spec.transparency[2 * channel + 1]};
      return noise(x, y, channel) % limit;
    });
    const RgbaImage full = decodePng(png);
    for (int maximum : {7, 16, 1}) {
      SCOPED_TRACE(maximum);
      const RgbaImage scaled = decodePngScaled(png.data(), png.size(), maximum).image;
      const int longer = std::max(full.width, full.height);
      // The longer side becomes the maximum and the other follows in proportion, at least 1. For
      // 37 × 23 and a maximum of 16 that gives 16 × 10; for 17 × 1 and 7 the height would round to
      // 0 and is raised to 1. Smaller pictures are not enlarged, so 3 × 9 keeps its size at 16.
      const int expectedWidth =
          longer <= maximum ? full.width : std::max(1, static_cast<int>(std::lround(full.width * double(maximum) / longer)));
      const int expectedHeight =
          longer <= maximum ? full.height : std::max(1, static_cast<int>(std::lround(full.height * double(maximum) / longer)));
      ASSERT_EQ(scaled.width, expectedWidth);
      ASSERT_EQ(scaled.height, expectedHeight);
      const RgbaImage reference = reducedReference(full, expectedWidth, expectedHeight);
      ASSERT_EQ(scaled.pixels.size(), reference.pixels.size());
      for (std::size_t i = 0; i < reference.pixels.size(); ++i) {
        // One step of difference is allowed for rounding.
        ASSERT_NEAR(scaled.pixels[i], reference.pixels[i], 1) << "pixel " << i / 4 << " channel " << i % 4;
      }
    }
    // Not reduced, it is the full decode itself (where nothing shows, no colour is kept).
    Bytes shown = full.pixels;
    for (std::size_t i = 0; i < shown.size(); i += 4)
      if (shown[i + 3] == 0) std::fill(shown.begin() + static_cast<std::ptrdiff_t>(i), shown.begin() + static_cast<std::ptrdiff_t>(i) + 3, 0);
    // 2048 exceeds every side in the cases, so nothing is averaged and the comparison can be
    // exact.
    EXPECT_EQ(decodePngScaled(png.data(), png.size(), 2048).image.pixels, shown);
  }
}

// 12000 × 9000 pixels take 432 MB decoded in full; reduced to 2048 × 1536 the decode holds the
// output, a few rows and libpng's own state — nothing near the full picture.
TEST(PngScaledDecode, AHugeGreyOrPalettePictureComesBackReducedWithMemoryBoundedByTheOutput) {
  // Each picture has only two kinds of row, so two rows of 12000 samples are computed rather than
  // 9000.
  constexpr std::uint32_t width = 12000;
  constexpr std::uint32_t height = 9000;
  // Grey: a dark left third and a light rest above, mid grey below.
  const Bytes grey = writtenPng(
      {width, height, 8, PNG_COLOR_TYPE_GRAY},
      [](std::uint32_t x, std::uint32_t y, int) { return y >= height / 2 ? 0x80u : x < width / 3 ? 0x30u : 0xD0u; },
      [](std::uint32_t y) { return y >= height / 2 ? 1u : 0u; });
  // Palette, 4 bits: opaque red left, half-transparent blue right, a transparent green bottom quarter.
  const Bytes palette = writtenPng({width, height, 4, PNG_COLOR_TYPE_PALETTE, false, {255, 0, 0, 0, 0, 255, 0, 255, 0}, {255, 128, 0}},
                                   [](std::uint32_t x, std::uint32_t y, int) {
                                     return y >= height * 3 / 4 ? 2u : x < width / 2 ? 0u : 1u;
                                   },
                                   [](std::uint32_t y) { return y >= height * 3 / 4 ? 1u : 0u; });
  for (const Bytes* png : {&grey, &palette}) {
    ASSERT_LT(png->size(), 2u * 1024 * 1024);
  }
  // Exactly 12 MiB. The limits below add 1 MiB for everything else the decoder holds.
  constexpr std::size_t outputBytes = std::size_t{2048} * 1536 * 4;

  const ScaledPng greyDecode = decodePngScaled(grey.data(), grey.size(), 2048);
  const RgbaImage& g = greyDecode.image;
  std::size_t peak = greyDecode.peakMemory;
  ASSERT_EQ(g.width, 2048);
  ASSERT_EQ(g.height, 1536);
  // The lower bound shows that the reported peak counts the output itself; a figure that left it
  // out would pass the upper limit without proving anything.
  EXPECT_GE(peak, outputBytes);
  EXPECT_LT(peak, outputBytes + 1024 * 1024) << "the decode held " << peak << " bytes";
  auto at = [](const RgbaImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // One output pixel covers about 5.86 source pixels each way. Column 100 therefore lies near
  // source column 586, well inside the dark third that ends at 4000. The other points also keep
  // clear of borders, so no cell mixes two colours and the values are exact.
  EXPECT_EQ(at(g, 100, 100), (std::vector<int>{0x30, 0x30, 0x30, 255}));
  EXPECT_EQ(at(g, 2000, 700), (std::vector<int>{0xD0, 0xD0, 0xD0, 255}));
  EXPECT_EQ(at(g, 1000, 1500), (std::vector<int>{0x80, 0x80, 0x80, 255}));

  const ScaledPng paletteDecode = decodePngScaled(palette.data(), palette.size(), 2048);
  const RgbaImage& p = paletteDecode.image;
  peak = paletteDecode.peakMemory;
  ASSERT_EQ(p.width, 2048);
  ASSERT_EQ(p.height, 1536);
  EXPECT_LT(peak, outputBytes + 1024 * 1024) << "the decode held " << peak << " bytes";
  EXPECT_EQ(at(p, 100, 100), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(p, 2000, 700), (std::vector<int>{0, 0, 255, 128}));
  // Only the alpha is compared here, as the colour of an invisible pixel does not matter.
  EXPECT_EQ(at(p, 1000, 1500)[3], 0);
}

// A TIFF header and one directory holding the orientation, in either byte order.
Bytes exifBlock(unsigned orientation, bool little) {
  Bytes block = little ? Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0}
                       : Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1};
  // The value takes two bytes at the start of a four-byte field, in the block's own byte order:
  // orientation 6 is 6, 0, 0, 0 or 0, 6, 0, 0.
  const Bytes value =
      little ? Bytes{static_cast<std::uint8_t>(orientation), 0, 0, 0} : Bytes{0, static_cast<std::uint8_t>(orientation), 0, 0};
  block.insert(block.end(), value.begin(), value.end());
  block.insert(block.end(), {0, 0, 0, 0});  // no further directory
  return block;
}

// Checks the orientation twice over: as reported by a decode of a whole PNG, with and without the
// chunk, and as read by exifOrientation straight from a block.
TEST(PngScaledDecode, ReportsTheOrientationOfAnExifChunk) {
  const Samples grey = [](std::uint32_t x, std::uint32_t, int) { return x * 8; };
  const Bytes turned = writtenPng({20, 10, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, exifBlock(6, false)}, grey);
  EXPECT_EQ(decodePngScaled(turned.data(), turned.size(), 10).orientation, 6);
  const Bytes plain = writtenPng({20, 10, 8, PNG_COLOR_TYPE_GRAY}, grey);
  EXPECT_EQ(decodePngScaled(plain.data(), plain.size(), 10).orientation, 1);

  for (unsigned orientation = 1; orientation <= 8; ++orientation) {
    for (bool little : {false, true}) {
      const Bytes block = exifBlock(orientation, little);
      EXPECT_EQ(exifOrientation(block.data(), block.size()), static_cast<int>(orientation)) << orientation << little;
    }
  }
  // What gives no orientation reads as upright: a value out of range, a short or foreign block.
  const Bytes nine = exifBlock(9, true);
  EXPECT_EQ(exifOrientation(nine.data(), nine.size()), 1);
  // Uses 6 because it differs from the fallback 1, so a value read by mistake from a shortened
  // block would show.
  const Bytes six = exifBlock(6, true);
  // The cuts fall at no data, inside the 8-byte header, inside the entry count and inside the
  // entry before its value.
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{9}, std::size_t{15}})
    EXPECT_EQ(exifOrientation(six.data(), cut), 1) << cut;
  Bytes foreign = six;
  foreign[0] = 'X';
  EXPECT_EQ(exifOrientation(foreign.data(), foreign.size()), 1);
}

// Bad arguments, foreign bytes and cut-off files must all throw instead of returning a partial
// picture.
TEST(PngScaledDecode, RefusesWhatIsNoPngOrDamaged) {
  const Bytes good = encodePng(RgbaImage{8, 8, Bytes(256, 0x7F)});
  EXPECT_THROW(decodePngScaled(good.data(), 0, 4), std::runtime_error);
  EXPECT_THROW(decodePngScaled(good.data(), good.size(), 0), std::runtime_error);
  // Ten bytes, longer than the 8-byte PNG signature, so the content has to be refused and not just
  // the length.
  const Bytes words = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'};
  EXPECT_THROW(decodePngScaled(words.data(), words.size(), 4), std::runtime_error);
  // 12 ends within the first chunk's header and 30 within the IHDR chunk, which runs to byte 33.
  // Dropping 20 bytes removes the 12-byte IEND and the last 8 bytes of the chunk before it.
  for (std::size_t cut : {std::size_t{12}, std::size_t{30}, good.size() - 20}) {
    EXPECT_THROW(decodePngScaled(good.data(), cut, 4), std::runtime_error) << cut;
  }
  // The uncut file decodes, so the failures above come from the cuts. Averaging equal pixels
  // changes nothing: 4 × 4 pixels of 4 bytes stay 0x7F.
  EXPECT_EQ(decodePngScaled(good.data(), good.size(), 4).image.pixels, Bytes(64, 0x7F));
}
