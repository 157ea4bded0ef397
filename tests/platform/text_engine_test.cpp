/*
 * Checks font loading, metrics, shaping and drawing against numbers worked out from the fonts' own
 * units. Tests usually get a sized face from loadFace, shape text into a Line or look up a glyph,
 * then inspect the glyph's bitmap or the pixels drawn into an image from filledImage. The colour
 * test font has 1000 units per em, so at size 100 ten units make one pixel and its edges fall on
 * whole pixels. DejaVu Sans serves where real kerning or curved outlines are needed.
 */
#include "platform/text_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/file_io.h"

using namespace kadrill;
using namespace kadrill::TextEngine;

namespace {

// Debian's fonts-dejavu-core.
const char* const dejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// unitsPerEm 1000, ascender 800, descender 200, line gap 100; "A" is a rectangle x 100…500,
// y 0…700 with advance 600; "C" is four COLR layers of 200 units each from x 100 (see the
// script beside the font).
const std::string colourTestPath = std::string(KADRILL_FIXTURES) + "/fonts/colour-test.ttf";

Bytes readBytes(const std::string& path) {
  std::string text = FileIO::readFile(path);
  return Bytes(text.begin(), text.end());
}

// Throws after the failed expectation because GoogleTest's ASSERT macros only work in functions
// returning void, and going on would dereference an empty optional. The face is moved out of the
// optional.
FontFace loadFace(const std::string& path, double size) {
  std::optional<FontFace> face = FontFace::load(readBytes(path));
  EXPECT_TRUE(face.has_value()) << path;
  if (!face) throw std::runtime_error("no font");
  EXPECT_TRUE(face->setPixelSize(size));
  return std::move(*face);
}

// Puts the same value in all four channels, so 0 gives a transparent page and 255 an opaque white
// one.
Codec::RgbaImage filledImage(int width, int height, std::uint8_t value) {
  return {width, height, Bytes(static_cast<std::size_t>(width) * height * 4, value)};
}

struct Pixel {
  int r, g, b, a;
};
Pixel pixelAt(const Codec::RgbaImage& image, int x, int y) {
  const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
// The default tolerance of 1 lets half coverage, 127.5, come out as 127 or 128.
void expectPixel(const Codec::RgbaImage& image, int x, int y, Pixel expected, int tolerance = 1) {
  Pixel p = pixelAt(image, x, y);
  EXPECT_NEAR(p.r, expected.r, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p.g, expected.g, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p.b, expected.b, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p.a, expected.a, tolerance) << "at " << x << "," << y;
}

}  // namespace

TEST(TextEngine, LoadsFontsFromMemoryAndRefusesOtherBytes) {
  EXPECT_TRUE(FontFace::load(readBytes(dejaVuPath)).has_value());
  EXPECT_TRUE(FontFace::load(readBytes(colourTestPath)).has_value());

  Bytes dejaVu = readBytes(dejaVuPath);
  const std::string notAFont = "this is not a font at all, only some text";
  for (const Bytes& bytes : {Bytes{}, Bytes(notAFont.begin(), notAFont.end()), Bytes(dejaVu.begin(), dejaVu.begin() + 100),
                             Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}})
    EXPECT_FALSE(FontFace::load(bytes).has_value()) << bytes.size() << " bytes";
}

// Metrics are font units times size / 1000: the ascender of 800 gives 80 at size 100. The second
// half covers fractional, refused and extreme sizes.
TEST(TextEngine, MetricsScaleExactlyWithTheSize) {
  FontFace face = loadFace(colourTestPath, 100);
  EXPECT_DOUBLE_EQ(face.ascent(), 80);
  EXPECT_DOUBLE_EQ(face.descent(), 20);
  EXPECT_DOUBLE_EQ(face.leading(), 10);
  const std::uint16_t a = face.glyphIndex(U'A');
  EXPECT_NE(a, 0);
  // The font has no Z, and a missing character maps to glyph 0.
  EXPECT_EQ(face.glyphIndex(U'Z'), 0);
  EXPECT_DOUBLE_EQ(face.advance(a), 60);

  // A fractional size is kept as it is, even though this font asks for whole-pixel sizes.
  ASSERT_TRUE(face.setPixelSize(50.4));
  // 600 × 50.4 / 1000; a size rounded to 50 would give 30 instead.
  EXPECT_DOUBLE_EQ(face.advance(a), 30.24);
  GlyphBitmap bitmap = face.renderGlyph(a, Rendering::antialiased);
  ASSERT_EQ(bitmap.width, 21);  // ink from x 5.04 to 25.2
  EXPECT_EQ(bitmap.left, 5);
  // Row 10, last column. That column spans x 25 to 26 and the ink ends at 25.2, so a fifth of it
  // is covered, about 51 of 255.
  EXPECT_NEAR(bitmap.coverage[10 * 21 + 20], 0.2 * 255, 3);

  // A refused size must leave the face at its previous one, which is checked after each attempt.
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), FontFace::maxPixelSize + 1}) {
    EXPECT_FALSE(face.setPixelSize(bad)) << bad;
    EXPECT_DOUBLE_EQ(face.pixelSize(), 50.4);
  }
  EXPECT_TRUE(face.setPixelSize(FontFace::maxPixelSize));
  EXPECT_TRUE(face.setPixelSize(0.01));
  EXPECT_EQ(face.renderGlyph(a, Rendering::aliased).width, 0);  // far below a pixel
}

TEST(TextEngine, ShapingAppliesTheFontsKerning) {
  FontFace face = loadFace(dejaVuPath, 100);
  // Single-glyph advances carry no kerning, so their sum is the width the pair would have without
  // it.
  const double a = face.advance(face.glyphIndex(U'A')), v = face.advance(face.glyphIndex(U'V'));
  std::optional<Line> line = face.shapeLine("AV");
  ASSERT_TRUE(line);
  ASSERT_EQ(line->glyphs.size(), 2u);
  EXPECT_LT(line->width, a + v - 1);
  // A advances by 1401 units, less 131 for the kerning, which leaves 1270 and puts V at about
  // 62.01 pixels.
  EXPECT_DOUBLE_EQ(line->glyphs[1].x, 1270 * 100.0 / 2048);  // DejaVu Sans kerns A before V by -131 of 2048
  EXPECT_DOUBLE_EQ(line->width, (1270 + 1401) * 100.0 / 2048);

  std::optional<Line> apart = face.shapeLine("A V");
  ASSERT_TRUE(apart);
  // With a space between them the letters are no longer neighbours, so the plain advances add up.
  EXPECT_DOUBLE_EQ(apart->width, a + face.advance(face.glyphIndex(U' ')) + v);
}

TEST(TextEngine, TypographicBoundsSpanTheAdvancesAndTheFontsVerticalMetrics) {
  FontFace face = loadFace(colourTestPath, 100);
  std::optional<Line> line = face.shapeLine("AA");
  ASSERT_TRUE(line);
  Bounds bounds = line->typographicBounds();
  EXPECT_DOUBLE_EQ(bounds.x, 0);
  // y points up from the baseline, so the lower edge is at minus descent and leading, -(20 + 10).
  // The height adds the ascent: 80 + 20 + 10 = 110. An empty line keeps that height.
  EXPECT_DOUBLE_EQ(bounds.y, -30);
  EXPECT_DOUBLE_EQ(bounds.width, 120);
  EXPECT_DOUBLE_EQ(bounds.height, 110);

  std::optional<Line> empty = face.shapeLine("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->glyphs.empty());
  EXPECT_DOUBLE_EQ(empty->typographicBounds().height, 110);

  std::optional<Line> malformed = face.shapeLine("A\xFF\xC3");  // reads as A and replacement characters
  ASSERT_TRUE(malformed);
  EXPECT_GE(malformed->glyphs.size(), 2u);
}

TEST(TextEngine, RendersGlyphsTrimmedToTheirInk) {
  FontFace face = loadFace(colourTestPath, 100);
  // The edges of this glyph fall on pixel borders at size 100, so both modes must give the same
  // fully covered bitmap.
  for (Rendering rendering : {Rendering::antialiased, Rendering::aliased}) {
    GlyphBitmap a = face.renderGlyph(face.glyphIndex(U'A'), rendering);
    EXPECT_EQ(a.left, 10);
    EXPECT_EQ(a.top, 70);
    EXPECT_EQ(a.width, 40);
    EXPECT_EQ(a.height, 70);
    ASSERT_EQ(a.coverage.size(), 40u * 70u);
    for (std::uint8_t value : a.coverage) ASSERT_EQ(value, 255);
  }
  GlyphBitmap space = face.renderGlyph(face.glyphIndex(U' '), Rendering::aliased);
  EXPECT_EQ(space.width, 0);
  EXPECT_TRUE(space.coverage.empty());
  // The colour glyph's own outline, without its layers.
  EXPECT_EQ(face.renderGlyph(face.glyphIndex(U'C'), Rendering::aliased).width, 80);
}

TEST(TextEngine, AliasedDrawingHasNoPartialPixels) {
  FontFace face = loadFace(dejaVuPath, 40);
  std::optional<Line> line = face.shapeLine("Hamburgefonts");
  ASSERT_TRUE(line);
  for (Rendering rendering : {Rendering::aliased, Rendering::antialiased}) {
    // White text on a transparent page, as a sprite atlas draws it.
    Codec::RgbaImage image = filledImage(320, 60, 0);
    face.drawLine(*line, image, 2.3, 45.6, {1, 1, 1, 1}, rendering);
    int ink = 0, partial = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      const std::uint8_t alpha = image.pixels[i + 3];
      if (alpha != 0) {
        ++ink;
        // The colour stays pure white even where coverage is partial, so alpha is stored
        // separately and not multiplied into it.
        EXPECT_EQ(image.pixels[i], 255);
      }
      if (alpha != 0 && alpha != 255) ++partial;
    }
    // Guards against an empty drawing, which would have no partial pixels either.
    EXPECT_GT(ink, 500);
    if (rendering == Rendering::aliased)
      EXPECT_EQ(partial, 0);
    else
      EXPECT_GT(partial, 50);
  }
}

TEST(TextEngine, FractionalOriginsMoveTheOutlineBeforeRendering) {
  FontFace face = loadFace(colourTestPath, 100);
  Codec::RgbaImage image = filledImage(60, 100, 255);
  // Image rows count downwards while glyphs rise from the baseline: the top of the ink is at 80.5
  // - 70 = 10.5.
  face.drawGlyph(face.glyphIndex(U'A'), image, 0.5, 80.5, {0, 0, 0, 1}, Rendering::antialiased);
  // The ink spans x 10.5…50.5 and y 10.5…80.5 from the top: the edge pixels are half covered.
  expectPixel(image, 9, 40, {255, 255, 255, 255});
  expectPixel(image, 10, 40, {128, 128, 128, 255});
  expectPixel(image, 11, 40, {0, 0, 0, 255});
  expectPixel(image, 49, 40, {0, 0, 0, 255});
  expectPixel(image, 50, 40, {128, 128, 128, 255});
  expectPixel(image, 30, 9, {255, 255, 255, 255});
  expectPixel(image, 30, 10, {128, 128, 128, 255});
  expectPixel(image, 30, 79, {0, 0, 0, 255});
  expectPixel(image, 30, 80, {128, 128, 128, 255});
  expectPixel(image, 30, 81, {255, 255, 255, 255});

  // Ink beyond the edges is clipped; far-off origins draw nothing.
  face.drawGlyph(face.glyphIndex(U'A'), image, -45, 20, {0, 0, 0, 1}, Rendering::aliased);
  // Neither value converts to an integer pixel position, which C++ leaves undefined, so such
  // origins have to be handled before any conversion.
  face.drawGlyph(face.glyphIndex(U'A'), image, 1e300, std::nan(""), {0, 0, 0, 1}, Rendering::aliased);
  // At origin -45 the ink spans x -35 to 5, so column 4 is the last one drawn and column 5 stays
  // white.
  expectPixel(image, 4, 5, {0, 0, 0, 255});
  expectPixel(image, 5, 5, {255, 255, 255, 255});
}

TEST(TextEngine, ColourGlyphsDrawEachLayerInItsPaletteColour) {
  FontFace face = loadFace(colourTestPath, 100);
  const Color textColor{0.2, 0.4, 0.6, 1};
  std::optional<Line> line = face.shapeLine("C");
  ASSERT_TRUE(line);

  Codec::RgbaImage onWhite = filledImage(100, 100, 255);
  face.drawLine(*line, onWhite, 0, 80, textColor, Rendering::antialiased);
  // The layers are 20 pixels wide and start at x 10, so 20, 40, 60 and 80 are their centres and 95
  // lies beyond the last.
  expectPixel(onWhite, 20, 40, {255, 0, 0, 255});      // entry 0
  expectPixel(onWhite, 40, 40, {0, 0, 255, 255});      // entry 1
  expectPixel(onWhite, 60, 40, {51, 102, 153, 255});   // 0xFFFF: the text colour
  // Green at alpha 128 over white leaves 255 - 128 = 127 in red and blue.
  expectPixel(onWhite, 80, 40, {127, 255, 127, 255});  // entry 2, green at alpha 0x80
  expectPixel(onWhite, 95, 40, {255, 255, 255, 255});
  expectPixel(onWhite, 20, 5, {255, 255, 255, 255});

  Codec::RgbaImage onClear = filledImage(100, 100, 0);
  face.drawLine(*line, onClear, 0, 80, textColor, Rendering::aliased);
  expectPixel(onClear, 20, 40, {255, 0, 0, 255});
  // Aliasing limits coverage to all or nothing but does not touch the layer's own alpha, so 128
  // remains on a transparent page.
  expectPixel(onClear, 80, 40, {0, 255, 0, 128});
  expectPixel(onClear, 95, 40, {0, 0, 0, 0});
}
