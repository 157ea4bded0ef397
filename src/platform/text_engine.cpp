/*
 * Loads a font from memory, shapes lines of text and draws glyphs into an RGBA image. load() opens
 * the same bytes in FreeType, which renders outlines, and in HarfBuzz, which maps characters and
 * positions glyphs. HarfBuzz works in font units throughout, so a new pixel size changes only
 * FreeType's state and the factor from pixelsPerUnit(). drawLine() passes each glyph of a shaped
 * line to drawGlyph(), which renders it into the face's one glyph slot, copies out the trimmed
 * coverage and composites it. A Line keeps pixel positions, so it fits the size it was shaped at.
 */
#include "platform/text_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/font_libraries.h"

namespace kadrill::TextEngine {

namespace {

// Set by load(), so that a face has a valid size and scale before the first setPixelSize().
constexpr double initialPixelSize = 12;

// Beyond this a pen position is far outside any image we draw into.
constexpr double maxPenCoordinate = 1e9;

// NaN is caught first because clamp would hand it back unchanged.
double clampUnit(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0); }

// Source-over of one colour through a coverage bitmap whose top-left pixel lands on (left, top).
void composite(Codec::RgbaImage& image, const GlyphBitmap& bitmap, long long left, long long top, Color color) {
  if (image.width <= 0 || image.height <= 0) return;
  // Four bytes per pixel; an image whose buffer is shorter than its dimensions claim is left
  // untouched.
  if (image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) return;
  const double red = clampUnit(color.red), green = clampUnit(color.green), blue = clampUnit(color.blue);
  const double alpha = clampUnit(color.alpha);
  for (int row = 0; row < bitmap.height; ++row) {
    const long long y = top + row;
    if (y < 0 || y >= image.height) continue;
    for (int column = 0; column < bitmap.width; ++column) {
      const long long x = left + column;
      if (x < 0 || x >= image.width) continue;
      const double source = bitmap.coverage[static_cast<std::size_t>(row) * bitmap.width + column] / 255.0 * alpha;
      // Past this point source is above 0, and so is out, which mix divides by.
      if (source <= 0) continue;
      std::uint8_t* pixel = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
      // Colours are stored without alpha multiplied in, hence the division by out. Red at alpha
      // 0.5 and full coverage over opaque black: source 0.5, below 0.5, out 1, so red becomes 128
      // and alpha 255. Over a transparent pixel below is 0 and out 0.5, so red stays 255 and alpha
      // becomes 128.
      const double below = pixel[3] / 255.0 * (1 - source);
      const double out = source + below;
      auto mix = [&](double top, std::uint8_t bottom) {
        return static_cast<std::uint8_t>(std::lround((top * source + bottom / 255.0 * below) / out * 255));
      };
      pixel[0] = mix(red, pixel[0]);
      pixel[1] = mix(green, pixel[1]);
      pixel[2] = mix(blue, pixel[2]);
      pixel[3] = static_cast<std::uint8_t>(std::lround(out * 255));
    }
  }
}

}  // namespace

struct FontFace::Impl {
  // Both present, or the face is never made.
  const FontLibraries::FreeType* ft = FontLibraries::freeType();
  const FontLibraries::HarfBuzz* hb = FontLibraries::harfBuzz();
  Bytes bytes;  // FreeType and HarfBuzz both read these in place
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;
  double size = 0;
  FT_Fixed scale = 0x10000;  // size over FreeType's whole-pixel size, 16.16

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // The body runs before the members are destroyed, so bytes outlives the libraries' objects that
  // read it. The face goes before the library it belongs to. After an early return from load()
  // some handles are still null.
  ~Impl() {
    if (hb) {
      hb->font_destroy(hbFont);
      hb->face_destroy(hbFace);
      hb->blob_destroy(blob);
    }
    if (face) ft->Done_Face(face);
    if (library) ft->Done_FreeType(library);
  }

  // For 12 pixels and 1000 units per em this is 0.012. load() refuses a face with 0 units per em.
  double pixelsPerUnit() const { return size / face->units_per_EM; }

  bool setSize(double pixels) {
    if (!std::isfinite(pixels) || pixels <= 0 || pixels > maxPixelSize) return false;
    // FreeType rounds the size to whole pixels for fonts that ask for it (head flag bit 3); a
    // whole-pixel size with a scale below 1 keeps fractional sizes exact.
    const auto wholePixels = static_cast<FT_UInt>(std::ceil(pixels));
    // When FreeType refuses, size and scale keep their former values. Rounding up makes the whole
    // size at least 1.
    if (ft->Set_Pixel_Sizes(face, 0, wholePixels) != 0) return false;
    size = pixels;
    // 12.5 pixels gives a whole size of 13 and a scale of 12.5 / 13 * 65536, rounded to 63015.
    scale = static_cast<FT_Fixed>(std::lround(pixels / wholePixels * 0x10000));
    return true;
  }

  // Loads and renders the glyph's outline, its origin moved by (dx, dy) in 1/64 pixel, y up.
  // False when the glyph has no outline to render.
  bool render(unsigned glyph, FT_Pos dx, FT_Pos dy, Rendering rendering) {
    // FreeType applies the matrix first and then adds delta, so the shift is not scaled.
    FT_Matrix matrix{scale, 0, 0, scale};
    FT_Vector delta{dx, dy};
    ft->Set_Transform(face, &matrix, &delta);
    const bool aliased = rendering == Rendering::aliased;
    // Hinting would fit the outline to the whole-pixel size before the matrix shrinks it, and an
    // embedded bitmap would leave no outline to transform.
    const FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | (aliased ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    const bool rendered = ft->Load_Glyph(face, glyph, flags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                          ft->Render_Glyph(face->glyph, aliased ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
    // The transform stays with the face until replaced, so it is cleared on failure too. The
    // rendered bitmap in the slot is not affected.
    ft->Set_Transform(face, nullptr, nullptr);
    return rendered;
  }

  // The rendered glyph's coverage, trimmed to its ink, offsets relative to the moved origin.
  GlyphBitmap renderedBitmap() const {
    // The slot holds the latest glyph only; call this after render() has returned true and before
    // the next load replaces it.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return {};
    const int rows = static_cast<int>(bitmap.rows), columns = static_cast<int>(bitmap.width);
    const long pitch = std::labs(static_cast<long>(bitmap.pitch));
    auto at = [&](int row, int column) -> std::uint8_t {
      // A negative pitch means the bottom row is stored first: of 10 rows, row 0 is then stored
      // row 9.
      const int storedRow = bitmap.pitch >= 0 ? row : rows - 1 - row;
      const unsigned char* line = bitmap.buffer + static_cast<std::size_t>(storedRow) * pitch;
      // One bit per pixel, highest bit first: column 10 is byte 1 under mask 0x20.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
      return line[column];
    };
    // The bounds start inverted, so the first inked pixel sets all four; maxRow stays -1 when
    // there is no ink.
    int minRow = rows, maxRow = -1, minColumn = columns, maxColumn = -1;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        if (at(row, column) == 0) continue;
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column);
      }
    }
    if (maxRow < 0) return {};
    GlyphBitmap result;
    result.left = slot->bitmap_left + minColumn;
    // bitmap_top counts upwards from the baseline, so cutting blank rows off the top lowers it: 9
    // with two blank rows becomes 7.
    result.top = slot->bitmap_top - minRow;
    result.width = maxColumn - minColumn + 1;
    result.height = maxRow - minRow + 1;
    result.coverage.resize(static_cast<std::size_t>(result.width) * result.height);
    for (int row = 0; row < result.height; ++row)
      for (int column = 0; column < result.width; ++column)
        result.coverage[static_cast<std::size_t>(row) * result.width + column] = at(minRow + row, minColumn + column);
    return result;
  }

  // The COLR version 0 layers of a glyph: (layer glyph, palette entry); empty when it has none.
  std::vector<std::pair<FT_UInt, FT_UInt>> colorLayers(unsigned glyph) const {
    std::vector<std::pair<FT_UInt, FT_UInt>> layers;
    FT_LayerIterator iterator;
    // A null p makes the first call start at the bottom layer; each call then moves the iterator
    // on.
    iterator.p = nullptr;
    FT_UInt layerGlyph = 0, colorIndex = 0;
    while (ft->Get_Color_Glyph_Layer(face, glyph, &layerGlyph, &colorIndex, &iterator)) layers.emplace_back(layerGlyph, colorIndex);
    return layers;
  }

  // A palette entry of the first palette; the text colour for 0xFFFF or an entry the font lacks.
  Color paletteColor(FT_UInt index, Color textColor) const {
    if (index == 0xFFFF) return textColor;
    FT_Palette_Data data;
    FT_Color* palette = nullptr;
    if (ft->Palette_Data_Get(face, &data) != 0 || ft->Palette_Select(face, 0, &palette) != 0 || !palette) return textColor;
    // The palette belongs to the face and is read in place, so the index is checked before the
    // access.
    if (index >= data.num_palette_entries) return textColor;
    const FT_Color& entry = palette[index];
    return {entry.red / 255.0, entry.green / 255.0, entry.blue / 255.0, entry.alpha / 255.0};
  }
};

std::optional<std::string> unavailable() {
  if (FontLibraries::freeType() && FontLibraries::harfBuzz()) return std::nullopt;
  return std::string("Text cannot be set: FreeType (libfreetype.so.6) or HarfBuzz (libharfbuzz.so.0) could not be loaded.");
}

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::FontFace(FontFace&&) noexcept = default;
FontFace& FontFace::operator=(FontFace&&) noexcept = default;
FontFace::~FontFace() = default;

std::optional<FontFace> FontFace::load(Bytes bytes) {
  auto impl = std::make_unique<Impl>();
  // The bytes move in before either library takes a pointer to them. Impl stays at one heap
  // address, so moving the FontFace later leaves those pointers valid.
  impl->bytes = std::move(bytes);
  // HarfBuzz takes the length as an unsigned int, so a larger size would be cut short by the cast.
  if (impl->bytes.empty() || impl->bytes.size() > static_cast<std::size_t>(UINT_MAX)) return std::nullopt;
  if (!impl->ft || !impl->hb) return std::nullopt;
  const FontLibraries::FreeType& ft = *impl->ft;
  const FontLibraries::HarfBuzz& hb = *impl->hb;
  if (ft.Init_FreeType(&impl->library) != 0) return std::nullopt;
  if (ft.New_Memory_Face(impl->library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face) != 0) {
    // Kept null so that the destructor does not release a face that was never opened.
    impl->face = nullptr;
    return std::nullopt;
  }
  if (!FT_IS_SFNT(impl->face) || !FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0) return std::nullopt;

  // The blob borrows the bytes: read-only mode, and no callback to free them.
  impl->blob = hb.blob_create(reinterpret_cast<const char*>(impl->bytes.data()), static_cast<unsigned>(impl->bytes.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  impl->hbFace = hb.face_create(impl->blob, 0);
  impl->hbFont = hb.font_create(impl->hbFace);
  // Positions come back in FreeType's font units, scaled to pixels here with full precision.
  const int unitsPerEm = impl->face->units_per_EM;
  hb.font_set_scale(impl->hbFont, unitsPerEm, unitsPerEm);
  if (!impl->setSize(initialPixelSize)) return std::nullopt;
  return FontFace(std::move(impl));
}

// Returns false for a size that is refused; the former size then stays in force.
bool FontFace::setPixelSize(double pixels) { return impl_->setSize(pixels); }
double FontFace::pixelSize() const { return impl_->size; }

double FontFace::ascent() const { return impl_->face->ascender * impl_->pixelsPerUnit(); }
// FreeType's descender is negative below the baseline, so the sign is turned to give a positive
// depth.
double FontFace::descent() const { return -impl_->face->descender * impl_->pixelsPerUnit(); }
double FontFace::leading() const {
  const FT_Face face = impl_->face;
  // height is the distance between baselines. With height 1200, ascender 800 and descender -200
  // the gap is 200 units; a negative gap counts as 0.
  const long gap = static_cast<long>(face->height) - (static_cast<long>(face->ascender) - face->descender);
  return std::max(0L, gap) * impl_->pixelsPerUnit();
}

std::uint16_t FontFace::glyphIndex(char32_t codePoint) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0 is the font's missing-glyph shape and stands for every failed lookup.
  if (!impl_->hb->font_get_nominal_glyph(impl_->hbFont, codePoint, &glyph) || glyph > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(glyph);
}

double FontFace::advance(std::uint16_t glyph) const {
  return impl_->hb->font_get_glyph_h_advance(impl_->hbFont, glyph) * impl_->pixelsPerUnit();
}

std::optional<Line> FontFace::shapeLine(std::string_view text) const {
  // HarfBuzz takes text lengths as int.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const FontLibraries::HarfBuzz& hb = *impl_->hb;
  std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb.buffer_create(), hb.buffer_destroy);
  const int length = static_cast<int>(text.size());
  hb.buffer_add_utf8(buffer.get(), text.data(), length, 0, length);
  // Must follow the adding of the text, since script and direction are guessed from the buffer's
  // contents.
  hb.buffer_guess_segment_properties(buffer.get());
  const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb.shape(impl_->hbFont, buffer.get(), &kerning, 1);
  if (!hb.buffer_allocation_successful(buffer.get())) return std::nullopt;

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb.buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb.buffer_get_glyph_positions(buffer.get(), &count);
  const double unit = impl_->pixelsPerUnit();
  Line line;
  line.glyphs.reserve(count);
  long long penX = 0, penY = 0;  // font units; summed exactly, scaled once per glyph
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, codepoint holds a glyph index rather than a character, and cluster is a byte
    // offset into the UTF-8 text. The offsets shift this glyph alone; the advances move the pen
    // for those after it.
    line.glyphs.push_back({static_cast<std::uint16_t>(infos[i].codepoint), (penX + positions[i].x_offset) * unit,
                           (penY + positions[i].y_offset) * unit, infos[i].cluster});
    penX += positions[i].x_advance;
    penY += positions[i].y_advance;
  }
  line.width = penX * unit;
  line.ascent = ascent();
  line.descent = descent();
  line.leading = leading();
  return line;
}

GlyphBitmap FontFace::renderGlyph(std::uint16_t glyph, Rendering rendering) {
  if (!impl_->render(glyph, 0, 0, rendering)) return {};
  return impl_->renderedBitmap();
}

void FontFace::drawGlyph(std::uint16_t glyph, Codec::RgbaImage& image, double x, double y, Color color, Rendering rendering) {
  // Written as a negated condition so that NaN, which fails both comparisons, returns here as
  // well.
  if (!(std::fabs(x) <= maxPenCoordinate && std::fabs(y) <= maxPenCoordinate)) return;
  // The whole-pixel part places the bitmap; the rest moves the outline before it is rendered.
  const double wholeX = std::floor(x), wholeY = std::floor(y);
  const auto dx = static_cast<FT_Pos>(std::lround((x - wholeX) * 64));
  // Image y runs down and FreeType's runs up, hence the sign: y 20.5 gives baseline 20 and dy -32,
  // half a pixel lower.
  const auto dy = -static_cast<FT_Pos>(std::lround((y - wholeY) * 64));
  const auto left = static_cast<long long>(wholeX), baseline = static_cast<long long>(wholeY);

  auto drawOutline = [&](unsigned outlineGlyph, Color layerColor) {
    if (!impl_->render(outlineGlyph, dx, dy, rendering)) return;
    const GlyphBitmap bitmap = impl_->renderedBitmap();
    // top is the height of the first row above the baseline: baseline 20 and top 7 start at image
    // row 13.
    composite(image, bitmap, left + bitmap.left, baseline - bitmap.top, layerColor);
  };
  const auto layers = impl_->colorLayers(glyph);
  if (layers.empty()) {
    drawOutline(glyph, color);
    return;
  }
  // Layers are painted in order, each over the ones before; the base glyph's own outline is not
  // drawn.
  for (const auto& [layerGlyph, colorIndex] : layers) drawOutline(layerGlyph, impl_->paletteColor(colorIndex, color));
}

void FontFace::drawLine(const Line& line, Codec::RgbaImage& image, double x, double y, Color color, Rendering rendering) {
  // Positions in a Line have y pointing up, so glyph.y is subtracted in the image.
  for (const PositionedGlyph& glyph : line.glyphs) drawGlyph(glyph.glyph, image, x + glyph.x, y - glyph.y, color, rendering);
}

}  // namespace kadrill::TextEngine
