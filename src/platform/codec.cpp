#include "platform/codec.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kadrill::Codec {
namespace {

// ---- zlib -------------------------------------------------------------------------------------

// zlib counts in 32-bit units; larger inputs go in slices.
constexpr std::size_t zlibSlice = std::numeric_limits<uInt>::max();

class Deflater {
 public:
  Deflater() {
    if (deflateInit2(&stream_, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("The data could not be compressed: the compressor could not start.");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Appends the raw deflate data of the input to `out`.
  void run(const std::uint8_t* data, std::size_t size, Bytes& out) {
    std::size_t written = out.size();
    out.resize(written + deflateBound(&stream_, static_cast<uLong>(std::min(size, zlibSlice))) + 64);
    for (;;) {
      const std::size_t inSlice = std::min(size, zlibSlice);
      stream_.next_in = const_cast<Bytef*>(data);
      stream_.avail_in = static_cast<uInt>(inSlice);
      const int flush = inSlice == size ? Z_FINISH : Z_NO_FLUSH;
      int result;
      do {
        if (written == out.size()) out.resize(out.size() * 2 + 1024);
        stream_.next_out = out.data() + written;
        stream_.avail_out = static_cast<uInt>(std::min(out.size() - written, zlibSlice));
        const uInt before = stream_.avail_out;
        result = deflate(&stream_, flush);
        written += before - stream_.avail_out;
        if (result == Z_STREAM_ERROR) throw std::runtime_error("The data could not be compressed.");
      } while (stream_.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END));
      data += inSlice;
      size -= inSlice;
      if (flush == Z_FINISH) break;
    }
    out.resize(written);
  }

 private:
  z_stream stream_{};
};

class Inflater {
 public:
  Inflater() {
    if (inflateInit(&stream_) != Z_OK) throw std::runtime_error("The data could not be decompressed: the decompressor could not start.");
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
};

// ---- base64 -----------------------------------------------------------------------------------

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// ---- PNG --------------------------------------------------------------------------------------
//
// libpng reports errors by longjmp. A longjmp must not skip the destructor of any C++ object,
// so the functions that call setjmp below hold nothing but plain C data, and the callbacks that
// libpng calls turn C++ exceptions into png_error before they could cross a C frame. The
// vectors live in the callers, whose frames a longjmp never leaves.

struct PngErrorState {
  char message[200];
};

[[noreturn]] void pngOnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  if (state) {
    std::strncpy(state->message, message ? message : "unknown error", sizeof state->message - 1);
    state->message[sizeof state->message - 1] = '\0';
  }
  png_longjmp(png, 1);
}

void pngOnWarning(png_structp, png_const_charp) {}

struct PngSink {
  Bytes* out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (...) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

void pngFlush(png_structp) {}

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

void pngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->position) png_error(png, "the data ends early");
  std::memcpy(data, source->data + source->position, length);
  source->position += length;
}

// Writes a whole 8-bit RGBA image. Returns false after a libpng error.
bool pngWriteRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                  const std::function<void(int, std::uint8_t*)>& fill, std::vector<std::uint8_t>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    fill(static_cast<int>(y), row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

// Reads the header and sets up the conversion of any PNG to 8-bit RGBA. Without interlace
// handling, an interlaced picture's rows come pass by pass, each pass a small picture of its own.
// Returns false after a libpng error.
bool pngReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, png_size_t* rowBytes,
                   bool handleInterlace = true) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  if (handleInterlace) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool pngReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// ---- PNG decoded straight to a reduced size ----------------------------------------------------
//
// Rows are read one at a time and added into sums of the output pixels they fall in (a box
// filter), so nothing of the full picture is held but one row. An interlaced picture arrives
// pass by pass, each pass spread over the whole picture, so its sums are kept for every output
// pixel; otherwise for one output row, written out as soon as its last input row is in.

// Every byte libpng (and zlib under it) takes goes through these, so a decode can report the
// most it held at once.
struct PngMemory {
  std::size_t current = 0;
  std::size_t peak = 0;
  void take(std::size_t bytes) {
    current += bytes;
    peak = std::max(peak, current);
  }
  void give(std::size_t bytes) { current -= bytes; }
};

constexpr std::size_t pngBlockHeader = alignof(std::max_align_t);

png_voidp pngAllocate(png_structp png, png_alloc_size_t size) {
  if (size > SIZE_MAX - pngBlockHeader) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + pngBlockHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  if (auto* memory = static_cast<PngMemory*>(png_get_mem_ptr(png))) memory->take(size);
  return block + pngBlockHeader;
}

void pngFree(png_structp png, png_voidp pointer) {
  if (!pointer) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - pngBlockHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  if (auto* memory = static_cast<PngMemory*>(png_get_mem_ptr(png))) memory->give(size);
  std::free(block);
}

// Plain C data only: the reading function below calls setjmp.
struct PngScaledTarget {
  png_uint_32 width;  // the stored picture
  png_uint_32 height;
  bool interlaced;
  std::uint32_t outWidth;
  std::uint32_t outHeight;
  png_bytep row;                      // one input row, 8-bit RGBA
  const std::uint32_t* outColumn;     // per input column, the output column it falls in
  const std::uint32_t* outRow;        // per input row, the output row
  const std::uint32_t* columnCounts;  // per output column, how many input columns fall in it
  const std::uint32_t* rowCounts;     // per output row, how many input rows
  std::uint64_t* sums;                // red, green and blue times alpha, and alpha, per output pixel
  std::uint8_t* out;                  // the output, 8-bit RGBA with straight alpha
};

// Writes one output row from its sums and clears them.
void pngFinishOutputRow(const PngScaledTarget& target, std::uint32_t outY, std::uint64_t* sums) {
  std::uint8_t* pixel = target.out + std::size_t{outY} * target.outWidth * 4;
  for (std::uint32_t outX = 0; outX < target.outWidth; ++outX, sums += 4, pixel += 4) {
    const std::uint64_t count = std::uint64_t{target.columnCounts[outX]} * target.rowCounts[outY];
    const std::uint64_t alpha = sums[3];
    pixel[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
    for (int channel = 0; channel < 3; ++channel) {
      // Weighted by alpha, so the colour of transparent pixels does not bleed into their neighbours.
      pixel[channel] = alpha == 0 ? 0 : static_cast<std::uint8_t>((sums[channel] + alpha / 2) / alpha);
    }
    std::fill(sums, sums + 4, 0);
  }
}

// Reads every row into the sums and writes the output. A libpng error longjmps out of it.
[[gnu::noinline]] void pngReadScaledRows(png_structp png, const PngScaledTarget* target) {
  const int passes = target->interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const png_uint_32 columns = target->interlaced ? PNG_PASS_COLS(target->width, pass) : target->width;
    const png_uint_32 rows = target->interlaced ? PNG_PASS_ROWS(target->height, pass) : target->height;
    if (columns == 0 || rows == 0) continue;  // libpng skips empty passes too
    for (png_uint_32 passY = 0; passY < rows; ++passY) {
      png_read_row(png, target->row, nullptr);
      const png_uint_32 y = target->interlaced ? PNG_ROW_FROM_PASS_ROW(passY, pass) : passY;
      const std::uint32_t outY = target->outRow[y];
      std::uint64_t* rowSums = target->sums + (target->interlaced ? std::size_t{outY} * target->outWidth * 4 : 0);
      const png_byte* pixel = target->row;
      for (png_uint_32 passX = 0; passX < columns; ++passX, pixel += 4) {
        const png_uint_32 x = target->interlaced ? PNG_COL_FROM_PASS_COL(passX, pass) : passX;
        std::uint64_t* sums = rowSums + std::size_t{target->outColumn[x]} * 4;
        const unsigned alpha = pixel[3];
        sums[0] += pixel[0] * alpha;
        sums[1] += pixel[1] * alpha;
        sums[2] += pixel[2] * alpha;
        sums[3] += alpha;
      }
      if (!target->interlaced && (y + 1 == target->height || target->outRow[y + 1] != outY)) {
        pngFinishOutputRow(*target, outY, target->sums);
      }
    }
  }
  if (target->interlaced) {
    for (std::uint32_t outY = 0; outY < target->outHeight; ++outY) {
      pngFinishOutputRow(*target, outY, target->sums + std::size_t{outY} * target->outWidth * 4);
    }
  }
}

// Returns false after a libpng error. (The loops live in a function of their own, so that no
// variable they change is in the frame that setjmp returns to.)
bool pngReadScaled(png_structp png, png_infop info, const PngScaledTarget* target) {
  if (setjmp(png_jmpbuf(png))) return false;
  pngReadScaledRows(png, target);
  png_read_end(png, info);
  return true;
}

// For each of `inputs` positions the output position it falls in (input i goes to i · outputs ÷
// inputs, rounded down), and for each output position how many inputs fall in it.
void pngBoxes(std::uint32_t inputs, std::uint32_t outputs, std::vector<std::uint32_t>& outOf, std::vector<std::uint32_t>& counts) {
  outOf.resize(inputs);
  counts.assign(outputs, 0);
  for (std::uint32_t i = 0; i < inputs; ++i) {
    outOf[i] = static_cast<std::uint32_t>(std::uint64_t{i} * outputs / inputs);
    ++counts[outOf[i]];
  }
}

// libpng's read state over bytes in memory, with its header read and the conversion to 8-bit
// RGBA set up; freed on every way out, exceptions included (no frame that holds it is ever
// longjmp'd over). With `memory`, every byte libpng takes is counted there.
class PngReadState {
 public:
  PngReadState(const std::uint8_t* data, std::size_t size, bool handleInterlace, PngMemory* memory = nullptr) : source_{data, size, 0} {
    reader_ = memory ? png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &error_, pngOnError, pngOnWarning, memory, pngAllocate, pngFree)
                     : png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, pngOnError, pngOnWarning);
    info_ = reader_ ? png_create_info_struct(reader_) : nullptr;
    if (!info_) {
      destroy();
      throw std::runtime_error("The PNG could not be read: the decoder could not start.");
    }
    png_set_read_fn(reader_, &source_, pngRead);
    if (!pngReadHeader(reader_, info_, &width_, &height_, &rowBytes_, handleInterlace)) {
      const std::string message = error_.message;
      destroy();
      throw std::runtime_error("The PNG could not be read: " + message + ".");
    }
  }
  PngReadState(const PngReadState&) = delete;
  PngReadState& operator=(const PngReadState&) = delete;
  ~PngReadState() { destroy(); }

  png_structp reader() const { return reader_; }
  png_infop info() const { return info_; }
  png_uint_32 width() const { return width_; }
  png_uint_32 height() const { return height_; }
  png_size_t rowBytes() const { return rowBytes_; }
  // The refusal after a libpng error, in its words.
  std::runtime_error failure() const { return std::runtime_error(std::string("The PNG could not be read: ") + error_.message + "."); }

 private:
  void destroy() {
    png_destroy_read_struct(reader_ ? &reader_ : nullptr, info_ ? &info_ : nullptr, nullptr);
    reader_ = nullptr;
    info_ = nullptr;
  }

  PngSource source_;
  PngErrorState error_{};
  png_structp reader_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0;
  png_uint_32 height_ = 0;
  png_size_t rowBytes_ = 0;
};

// Bounds a decoded image (1 GiB of pixels), so a small hostile file cannot ask for terabytes.
constexpr std::size_t maxPngPixels = std::size_t{1} << 28;

}  // namespace

std::uint32_t adler32(const std::uint8_t* data, std::size_t size) {
  uLong value = ::adler32_z(0, nullptr, 0);
  return static_cast<std::uint32_t>(::adler32_z(value, data, size));
}

Bytes deflateRaw(const std::uint8_t* data, std::size_t size) {
  Bytes out;
  Deflater deflater;
  deflater.run(data, size, out);
  return out;
}

Bytes deflateRawFast(const std::uint8_t* data, std::size_t size, std::size_t capacity, int level) {
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(libdeflate_alloc_compressor(level),
                                                                                           &libdeflate_free_compressor);
  if (!compressor) return {};
  Bytes out(capacity);
  out.resize(libdeflate_deflate_compress(compressor.get(), data, size, out.data(), out.size()));
  return out;
}

Bytes zlibCompress(const std::uint8_t* data, std::size_t size) {
  // 0x78: deflate with a 32 KiB window; 0xDA: best compression, and a check value that makes
  // the two bytes a multiple of 31.
  Bytes out = {0x78, 0xDA};
  Deflater deflater;
  deflater.run(data, size, out);
  const std::uint32_t check = adler32(data, size);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(check >> shift));
  return out;
}

Bytes zlibDecompress(const std::uint8_t* data, std::size_t size, std::size_t maxSize) {
  Inflater inflater;
  z_stream& stream = inflater.stream();
  Bytes out;
  std::size_t written = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      const std::size_t slice = std::min(size, zlibSlice);
      stream.next_in = const_cast<Bytef*>(data);
      stream.avail_in = static_cast<uInt>(slice);
      data += slice;
      size -= slice;
    }
    if (written == out.size()) {
      if (out.size() >= maxSize) throw std::runtime_error("The data could not be decompressed: it is larger than allowed.");
      std::size_t grown = std::max<std::size_t>(out.size() * 2, 4096);
      out.resize(std::min(grown, maxSize));
    }
    stream.next_out = out.data() + written;
    stream.avail_out = static_cast<uInt>(std::min(out.size() - written, zlibSlice));
    const uInt before = stream.avail_out;
    result = inflate(&stream, Z_NO_FLUSH);
    written += before - stream.avail_out;
    if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR || result == Z_MEM_ERROR) {
      throw std::runtime_error("The data could not be decompressed: it is not a valid zlib stream.");
    }
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && size == 0) {
      throw std::runtime_error("The data could not be decompressed: the stream ends early.");
    }
  }
  if (stream.avail_in > 0 || size > 0) throw std::runtime_error("The data could not be decompressed: bytes follow the end of the stream.");
  out.resize(written);
  return out;
}

std::string base64Encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t group = std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 | data[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(base64Alphabet[group >> shift & 0x3F]);
  }
  if (size - i == 1) {
    const std::uint32_t group = std::uint32_t{data[i]} << 16;
    out.push_back(base64Alphabet[group >> 18 & 0x3F]);
    out.push_back(base64Alphabet[group >> 12 & 0x3F]);
    out.append("==");
  } else if (size - i == 2) {
    const std::uint32_t group = std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8;
    out.push_back(base64Alphabet[group >> 18 & 0x3F]);
    out.push_back(base64Alphabet[group >> 12 & 0x3F]);
    out.push_back(base64Alphabet[group >> 6 & 0x3F]);
    out.push_back('=');
  }
  return out;
}

std::string base64Encode(std::string_view bytes) { return base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); }

Bytes base64Decode(std::string_view text) {
  // Strict: whole groups of four, padding only at the very end, no white space, and no stray
  // bits in the last character, so each byte string has exactly one accepted text.
  if (text.size() % 4 != 0) throw std::runtime_error("The text is not valid base64: its length is not a multiple of four.");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int value = 0;
      if (k < digits) {
        value = base64Value(text[i + k]);
        if (value < 0) throw std::runtime_error("The text is not valid base64: it contains a character outside the alphabet.");
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (digits >= 3) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (digits == 4) out.push_back(static_cast<std::uint8_t>(group));
    if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0)) {
      throw std::runtime_error("The text is not valid base64: its last character has bits that encode nothing.");
    }
  }
  return out;
}

Bytes encodePng(const RgbaImage& image) {
  if (image.width > 0 && image.height > 0 &&
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    throw std::runtime_error("The PNG could not be written: the pixel data does not match the image size.");
  }
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(image.width, 0)) * 4;
  return encodePngRows(image.width, image.height, [&image, rowBytes](int y, std::uint8_t* pixels) {
    std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes, pixels);
  });
}

Bytes encodePngRows(int width, int height, const std::function<void(int y, std::uint8_t* pixels)>& row) {
  if (width <= 0 || height <= 0) throw std::runtime_error("The PNG could not be written: the image is empty.");
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX || w > SIZE_MAX / 4 / h)
    throw std::runtime_error("The PNG could not be written: the pixel data does not match the image size.");

  std::vector<std::uint8_t> pixels(w * 4);
  Bytes out;
  PngSink sink{&out};
  PngErrorState error{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngOnError, pngOnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool started = info != nullptr;
  bool written = false;
  if (started) {
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    try {
      written = pngWriteRows(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), row, pixels);
    } catch (...) {
      png_destroy_write_struct(&png, &info);
      throw;
    }
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!started) throw std::runtime_error("The PNG could not be written: the encoder could not start.");
  if (!written) throw std::runtime_error(std::string("The PNG could not be written: ") + error.message + ".");
  return out;
}

RgbaImage decodePng(const Bytes& png) {
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) throw std::runtime_error("The data is not a PNG image.");
  PngReadState state(png.data(), png.size(), true);
  const png_uint_32 width = state.width();
  const png_uint_32 height = state.height();
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX || width > maxPngPixels / height) {
    throw std::runtime_error("The PNG could not be read: the image is too large.");
  }
  const png_size_t rowBytes = state.rowBytes();
  if (rowBytes != std::size_t{width} * 4) throw std::runtime_error("The PNG could not be read: its pixels could not be converted.");

  RgbaImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(std::size_t{width} * height * 4);
  std::vector<png_bytep> rows(height);
  for (std::size_t y = 0; y < height; ++y) rows[y] = image.pixels.data() + y * rowBytes;
  if (!pngReadRows(state.reader(), state.info(), rows.data())) throw state.failure();
  return image;
}

ScaledPng decodePngScaled(const std::uint8_t* data, std::size_t size, int maxPixelSize) {
  if (maxPixelSize < 1) throw std::runtime_error("The PNG could not be read: the size to reduce it to is empty.");
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) throw std::runtime_error("The data is not a PNG image.");
  PngMemory memory;
  PngReadState state(data, size, false, &memory);
  png_structp reader = state.reader();
  png_infop info = state.info();
  const png_uint_32 width = state.width();
  const png_uint_32 height = state.height();
  const png_size_t rowBytes = state.rowBytes();
  // libpng's own limits keep each side within a million pixels.
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
    throw std::runtime_error("The PNG could not be read: the image is too large.");
  }
  const bool interlaced = png_get_interlace_type(reader, info) != PNG_INTERLACE_NONE;
  // Each row read is at most this long (a pass of an interlaced picture is narrower).
  if (rowBytes != std::size_t{width} * 4) {
    throw std::runtime_error("The PNG could not be read: its pixels could not be converted.");
  }

  // The longer side at the maximum, the other in proportion (never below one pixel), never enlarged.
  const auto maximum = static_cast<std::uint32_t>(maxPixelSize);
  std::uint32_t outWidth = width;
  std::uint32_t outHeight = height;
  if (std::max(width, height) > maximum) {
    const double scale = static_cast<double>(maximum) / std::max(width, height);
    outWidth = std::clamp(static_cast<std::uint32_t>(std::lround(width * scale)), std::uint32_t{1}, maximum);
    outHeight = std::clamp(static_cast<std::uint32_t>(std::lround(height * scale)), std::uint32_t{1}, maximum);
  }

  std::vector<std::uint32_t> outColumn, columnCounts, outRow, rowCounts;
  pngBoxes(width, outWidth, outColumn, columnCounts);
  pngBoxes(height, outHeight, outRow, rowCounts);
  std::vector<png_byte> row(std::size_t{width} * 4);
  std::vector<std::uint64_t> sums(std::size_t{outWidth} * 4 * (interlaced ? outHeight : 1), 0);
  ScaledPng result;
  RgbaImage& image = result.image;
  image.width = static_cast<int>(outWidth);
  image.height = static_cast<int>(outHeight);
  image.pixels.resize(std::size_t{outWidth} * outHeight * 4);
  memory.take((outColumn.size() + columnCounts.size() + outRow.size() + rowCounts.size()) * sizeof(std::uint32_t) + row.size() +
              sums.size() * sizeof(std::uint64_t) + image.pixels.size());

  const PngScaledTarget target{width,
                               height,
                               interlaced,
                               outWidth,
                               outHeight,
                               row.data(),
                               outColumn.data(),
                               outRow.data(),
                               columnCounts.data(),
                               rowCounts.data(),
                               sums.data(),
                               image.pixels.data()};
  if (!pngReadScaled(reader, info, &target)) throw state.failure();
  // An eXIf chunk before or after the pixels is in the info by now.
  png_uint_32 exifSize = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(reader, info, &exifSize, &exif) != 0 && exif) result.orientation = exifOrientation(exif, exifSize);
  result.peakMemory = memory.peak;
  return result;
}

int exifOrientation(const std::uint8_t* tiff, std::size_t size) {
  if (size < 8) return 1;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  const auto read16 = [&](std::size_t at) {
    return little ? static_cast<unsigned>(tiff[at] | tiff[at + 1] << 8) : static_cast<unsigned>(tiff[at] << 8 | tiff[at + 1]);
  };
  const auto read32 = [&](std::size_t at) {
    return little ? std::uint32_t{read16(at)} | std::uint32_t{read16(at + 2)} << 16 : std::uint32_t{read16(at)} << 16 | read16(at + 2);
  };
  if (read16(2) != 42) return 1;
  const std::size_t directory = read32(4);
  if (directory > size - 2) return 1;
  const std::size_t entries = read16(directory);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * i;
    if (size < 12 || entry > size - 12) return 1;
    // Orientation: tag 0x0112, one SHORT, held in the entry itself.
    if (read16(entry) == 0x0112 && read16(entry + 2) == 3 && read32(entry + 4) == 1) {
      const unsigned orientation = read16(entry + 8);
      return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
    }
  }
  return 1;
}

}  // namespace kadrill::Codec
