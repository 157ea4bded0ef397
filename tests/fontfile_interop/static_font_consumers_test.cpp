// Real consumers read the static fonts we build: FreeType loads them and gives back every glyph's
// points unscaled, exactly as the builder made them; fontTools decompiles every table with the
// table checksums verified and finds each glyph's left side bearing at its xMin.
//
// Needs FreeType (libfreetype-dev) and fontTools for /usr/bin/python3 (python3-fonttools).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "../support/free_type.h"
#include "../support/temp_font.h"
#include "../tool/process_runner.h"
#include "fontfile/true_type_builder.h"
#include "platform/file_io.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::smallDocument;
namespace fs = std::filesystem;

namespace {

struct StaticSample {
  std::string name;
  TrueTypeBuilder builder;
};

// Plain cells, rounded cells with curves and bearings, a monospaced font with negative tracking
// and a stroked path, and the separate overlapping cells of the per-cell route.
std::vector<StaticSample> staticSamples() {
  std::vector<StaticSample> list;

  PixelFontDocument onlyA = smallDocument();
  onlyA.setGlyph(letterA(), "A");
  list.push_back({"only A", builderFor(onlyA)});

  PixelFontDocument rounded = smallDocument();
  rounded.pixelShape = PixelShapeKind::rounded;
  rounded.cornerRadius = 0.4;
  rounded.setGlyph(letterA(), "A");
  rounded.setGlyph(filledBlock(5, 7, 1, 2, 3, 5), "o");
  rounded.setGlyph(filledBlock(5, 7, 2, 0, 2, 6), "l");
  rounded.leftBearingQuarters["l"] = 3;
  rounded.rightBearingQuarters["o"] = -2;
  list.push_back({"rounded", builderFor(rounded)});

  PixelFontDocument mono = smallDocument();
  mono.monospaced = true;
  mono.trackingQuarters = -3;
  mono.setGlyph(letterA(), "A");
  PixelGrid slash = filledBlock(5, 7, 0, 5, 0, 5);
  slash.addPath({{0, 6}, {5, 0}}, false, false);
  mono.setGlyph(slash, "/");
  mono.setGlyph(filledBlock(5, 7, 4, 0, 4, 0), "'");
  list.push_back({"monospaced", builderFor(mono)});

  PixelFontDocument cells = smallDocument();
  cells.setGlyph(letterA(), "A");
  cells.setGlyph(filledBlock(5, 7, 0, 3, 4, 3), "-");
  list.push_back({"per-cell", builderFor(cells, false)});

  // Cell shapes, a cut, a shape region and a filled path, on both routes, with coverage, row
  // tilt, gaps, a soft-chamfered silhouette and a hollow outline.
  PixelGrid shaped = filledBlock(5, 7, 0, 0, 4, 5);
  shaped.setStyle(1, 0, 0);   // round
  shaped.setStyle(3, 4, 0);   // quarter circle, north-east
  shaped.setStyle(11, 0, 5);  // concave, north-east
  shaped.setStyle(16, 4, 5);  // half circle bulging east
  shaped.cuts[PixelGrid::cellKey(2, 3)] = 1;
  shaped.addRegion(ShapeRegion{1, 1, 2, 2, PixelStyle(2)});
  PixelGrid diamond(5, 7);
  diamond.addPath({{2, 0}, {4, 3}, {2, 6}, {0, 3}}, true, true);
  diamond.setInk(true, 2, 3);

  PixelFontDocument perCell = smallDocument();
  perCell.pixelCoverage = 0.9;
  perCell.coverageBalance = 0.1;
  perCell.setGlyph(shaped, "B");
  perCell.setGlyph(diamond, "D");
  list.push_back({"shaped per-cell", builderFor(perCell, false)});

  PixelFontDocument merged = perCell;
  merged.coverageBalance = 0;
  merged.silhouetteRadius = 0.3;
  merged.silhouetteStyle = SilhouetteStyle::softChamfer;
  merged.rampRowShifts(0.5);
  merged.setUniformGaps(0.1);
  list.push_back({"shaped merged", builderFor(merged, true)});

  PixelFontDocument hollow = perCell;
  hollow.coverageBalance = 0;
  hollow.outlineWidth = 0.2;
  hollow.setGlyph(letterA(), "A");
  list.push_back({"hollow", builderFor(hollow, false)});

  TrueTypeBuilder italic = builderFor(hollow, false);
  italic.italic = true;
  list.push_back({"italic", italic});
  return list;
}

using test_support::TempFont;

TEST(StaticFontConsumers, FreeTypeGivesBackEveryPointUnscaled) {
  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  for (const StaticSample& sample : staticSamples()) {
    SCOPED_TRACE(sample.name);
    const Bytes font = sample.builder.build(FontFormat::ttf);
    const TrueTypeBuilder::GlyphSet set = sample.builder.buildGlyphs();

    const test_support::FreeTypeFace face = freeType.openFace(font);
    ASSERT_EQ(face.error(), 0);
    ASSERT_EQ(face->num_glyphs, static_cast<FT_Long>(set.glyphs.size()));
    EXPECT_EQ(face->units_per_EM, sample.builder.unitsPerEm());
    for (const TrueTypeBuilder::CharacterMapEntry& entry : set.characterMap) {
      EXPECT_EQ(FT_Get_Char_Index(face, entry.scalar), static_cast<FT_UInt>(entry.glyphID))
          << "U+" << std::hex << static_cast<std::uint32_t>(entry.scalar);
    }

    // The samples must exercise what they claim: curves in the rounded font, overlapping cell
    // contours on the per-cell route.
    bool anyCurve = false;
    std::size_t mostContours = 0;
    for (const TrueTypeBuilder::BuiltGlyph& glyph : set.glyphs) {
      mostContours = std::max(mostContours, glyph.contours.size());
      for (const Contour& contour : glyph.contours)
        for (const OutlinePoint& p : contour) anyCurve = anyCurve || !p.onCurve;
    }
    EXPECT_TRUE(anyCurve || sample.name != "rounded");
    EXPECT_TRUE(mostContours > 2 || sample.name != "per-cell");

    for (std::size_t id = 0; id < set.glyphs.size(); ++id) {
      SCOPED_TRACE("glyph " + std::to_string(id));
      const TrueTypeBuilder::BuiltGlyph glyph = sample.builder.writtenGlyph(set.glyphs[id]);
      ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(id), FT_LOAD_NO_SCALE), 0);
      const FT_GlyphSlot slot = face->glyph;
      EXPECT_EQ(slot->metrics.horiAdvance, glyph.advance);
      const FT_Outline& outline = slot->outline;
      ASSERT_EQ(outline.n_contours, static_cast<short>(glyph.contours.size()));
      std::size_t point = 0;
      for (std::size_t c = 0; c < glyph.contours.size(); ++c) {
        for (const OutlinePoint& expected : glyph.contours[c]) {
          ASSERT_LT(point, static_cast<std::size_t>(outline.n_points));
          EXPECT_EQ(outline.points[point].x, expected.x) << "point " << point;
          EXPECT_EQ(outline.points[point].y, expected.y) << "point " << point;
          EXPECT_EQ((outline.tags[point] & 1) != 0, expected.onCurve) << "point " << point;
          ++point;
        }
        EXPECT_EQ(outline.contours[c], static_cast<short>(point - 1));
      }
      EXPECT_EQ(point, static_cast<std::size_t>(outline.n_points));
      if (!glyph.contours.empty()) {
        EXPECT_EQ(slot->metrics.horiBearingX, glyph.leftSideBearing);
      }
    }
  }
}

// Decompiles every table with checksum verification on (a wrong checksum raises) and reports
// the glyph order, the character map and any glyph whose hmtx lsb differs from its glyf xMin.
const char* const tableReportScript = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], checkChecksums=2)
font.ensureDecompiled()
print('tables', ' '.join(sorted(t for t in font.keys() if t != 'GlyphOrder')))
print('glyphs', len(font.getGlyphOrder()))
cmap = font['cmap']
print('subtables', ' '.join('%d/%d/%d' % (t.platformID, t.platEncID, t.format) for t in cmap.tables))
order = font.getGlyphOrder()
print('map', ' '.join('%X:%d' % (code, order.index(name)) for code, name in sorted(cmap.getBestCmap().items())))
glyf = font['glyf']
hmtx = font['hmtx']
for name in order:
    g = glyf[name]
    x_min = g.xMin if g.numberOfContours else 0
    if hmtx[name][1] != x_min:
        print('lsb-mismatch', name, hmtx[name][1], x_min)
print('end')
)";

TEST(StaticFontConsumers, FontToolsDecompilesEveryTableWithChecksums) {
  for (const StaticSample& sample : staticSamples()) {
    SCOPED_TRACE(sample.name);
    const TempFont file(sample.builder.build(FontFormat::ttf));
    const kadrill::testing::ProcessResult result =
        kadrill::testing::runProcess({"/usr/bin/python3", "-c", tableReportScript, file.path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("tables OS/2 cmap glyf head hhea hmtx loca maxp name post\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("subtables 0/3/4 0/4/12 3/1/4 3/10/12\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("lsb-mismatch"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("end\n"), std::string::npos) << result.out;
    if (sample.name == "only A") {
      EXPECT_NE(result.out.find("glyphs 3\n"), std::string::npos) << result.out;
      EXPECT_NE(result.out.find("map 20:1 41:2\n"), std::string::npos) << result.out;
    }
  }
}

TEST(StaticFontConsumers, ThePreviewDrawsABuiltFont) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  const Bytes font = builderFor(doc).build(FontFormat::ttf);
  const fs::path output = fs::temp_directory_path() / ("kadrill-static-preview-" + std::to_string(::getpid()) + ".png");
  TrueTypeBuilder::renderPreviewPNG(font, "AA A", output, 40);
  const std::string png = FileIO::readFile(output);
  fs::remove(output);
  const Codec::RgbaImage image = Codec::decodePng(Bytes(png.begin(), png.end()));
  std::size_t dark = 0;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) dark += image.pixels[i] < 128 ? 1 : 0;
  // Three letters A, each 5 × 6 cells at 40/7 pixels per cell less the counters: plenty of ink.
  EXPECT_GT(dark, 600u);
}

}  // namespace
