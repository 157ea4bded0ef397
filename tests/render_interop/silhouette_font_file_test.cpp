// The screen draws what the font file holds: for fonts whose glyphs take the same route on
// screen and in the file (no axis balance, no bearings, the merged outline of a connected
// export), the silhouette's contours, with the separate path outline when the silhouette did not
// take the paths in, are the contours FreeType reads back from the built TrueType font, point
// for point with their on-curve flags, round and circle pixel shapes included.
//
// Needs FreeType (libfreetype-dev).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "../support/free_type.h"
#include "fontfile/true_type_builder.h"
#include "geometry/cell_tracing.h"
#include "geometry/document_path_extent.h"
#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::smallDocument;

namespace {

struct SilhouetteFixture {
  std::string name;
  PixelFontDocument doc;
};

// The glyphs every fixture carries: A, a ring, a bar with cuts, a region with a cut through it,
// a glyph with a closed filled path over a cell and one whose leftmost ink is a path's corner.
PixelFontDocument withGlyphs(PixelFontDocument doc) {
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(test::ringO(), "o");
  PixelGrid cut = filledBlock(5, 7, 0, 2, 4, 3);
  cut.cuts[PixelGrid::cellKey(2, 2)] = 1;  // left edge of (2, 2)
  cut.cuts[PixelGrid::cellKey(3, 3)] = 3;  // left and top edge of (3, 3)
  doc.setGlyph(cut, "c");
  PixelGrid region = filledBlock(5, 7, 0, 5, 4, 5);
  region.addRegion(ShapeRegion{1, 1, 3, 3, PixelStyle(1)});
  region.cuts[PixelGrid::cellKey(2, 2)] = 1;  // through the region's middle
  doc.setGlyph(region, "r");
  PixelGrid path(5, 7);
  path.setInk(true, 2, 3);
  path.setInk(true, 2, 4);
  // The ink reaches further left than the path, so the glyph is placed by its cells.
  path.setInk(true, 0, 5);
  path.addPath({{1, 1}, {4, 3}, {2, 6}}, true, true);
  doc.setGlyph(path, "p");
  // Placed by a path corner: where a glyph corner bevels it, by what the bevel leaves.
  PixelGrid corner(5, 7);
  corner.setInk(true, 3, 3);
  corner.addPath({{0, 3}, {3, 1}, {4, 5}, {1, 6}}, true, true);
  doc.setGlyph(corner, "k");
  return doc;
}

std::vector<SilhouetteFixture> silhouetteFixtures() {
  std::vector<SilhouetteFixture> list;
  const auto add = [&](std::string name, const std::function<void(PixelFontDocument&)>& set) {
    PixelFontDocument doc = smallDocument();
    set(doc);
    list.push_back({std::move(name), withGlyphs(doc)});
  };
  add("round corners", [](PixelFontDocument& d) { d.silhouetteRadius = 0.3; });
  add("chamfered corners", [](PixelFontDocument& d) {
    d.silhouetteRadius = 0.25;
    d.silhouetteStyle = SilhouetteStyle::chamfer;
  });
  add("soft corners", [](PixelFontDocument& d) {
    d.silhouetteRadius = 0.4;
    d.silhouetteStyle = SilhouetteStyle::softChamfer;
  });
  add("outline", [](PixelFontDocument& d) { d.outlineWidth = 0.2; });
  add("tilt", [](PixelFontDocument& d) { d.rampRowShifts(0.5); });
  add("gaps", [](PixelFontDocument& d) { d.setUniformGaps(0.25); });
  add("cuts only", [](PixelFontDocument&) {});
  add("coverage 0.8", [](PixelFontDocument& d) {
    d.pixelCoverage = 0.8;
    d.silhouetteRadius = 0.2;
  });
  add("rounded cells with tilt", [](PixelFontDocument& d) {
    d.pixelShape = PixelShapeKind::rounded;
    d.cornerRadius = 0.3;
    d.rampRowShifts(0.25);
  });
  add("rounded cells outlined", [](PixelFontDocument& d) {
    d.pixelShape = PixelShapeKind::rounded;
    d.cornerRadius = 0.3;
    d.outlineWidth = 0.2;
  });
  add("circle cells outlined", [](PixelFontDocument& d) {
    d.pixelShape = PixelShapeKind::circle;
    d.outlineWidth = 0.15;
  });
  // The file rounds a pixel shape's corners before the coverage moves the edges, and traced
  // cells each by its own ink width and height.
  add("circle cells outlined at coverage 0.8", [](PixelFontDocument& d) {
    d.pixelShape = PixelShapeKind::circle;
    d.outlineWidth = 0.15;
    d.pixelCoverage = 0.8;
  });
  add("rounded cells of unequal widths outlined", [](PixelFontDocument& d) {
    d.pixelShape = PixelShapeKind::rounded;
    d.cornerRadius = 0.3;
    d.outlineWidth = 0.15;
    d.columnWeights = {1, 2, 1, 1, 1};
  });
  return list;
}

// The glyph's contours as FreeType reads them from the file, in font units.
Contours contoursFromFile(FT_Face face, char32_t character) {
  const FT_UInt index = FT_Get_Char_Index(face, character);
  EXPECT_NE(index, 0u);
  EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE), 0);
  const FT_Outline& outline = face->glyph->outline;
  Contours contours;
  short first = 0;
  for (short c = 0; c < outline.n_contours; ++c) {
    Contour contour;
    for (short i = first; i <= outline.contours[c]; ++i) {
      contour.push_back(OutlinePoint{outline.points[i].x, outline.points[i].y, (outline.tags[i] & 1) != 0});
    }
    contours.push_back(std::move(contour));
    first = static_cast<short>(outline.contours[c] + 1);
  }
  return contours;
}

// What the screen draws for the glyph, as contours in units: the silhouette placed by its ink,
// then the path outline at the same place when the silhouette left the paths out.
Contours contoursOnScreen(const PixelGrid& grid, const PixelFontDocument& doc) {
  const auto silhouette = PixelTextRenderer::silhouetteOutline(grid, doc, doc.pixelCoverage, true, 0, std::nullopt);
  EXPECT_TRUE(silhouette.has_value());
  if (!silhouette) return {};
  Contours contours = silhouette->contours;
  if (!silhouette->absorbsPaths && !grid.paths.empty()) {
    const std::int64_t xOffset = -OutlineBuilder::roundHalfAway(horizontalInkExtent(doc, grid)->minX);
    const auto paths = PixelTextRenderer::pathOutlineContours(grid, doc, xOffset);
    if (paths) contours.insert(contours.end(), paths->contours.begin(), paths->contours.end());
  }
  return contours;
}

double areaOf(const Contours& contours) { return PathBoolean::filledArea(PixelTextRenderer::contoursPath(contours, 0, 1.0)); }

TEST(SilhouetteFontFile, ScreenContoursAreTheFileContours) {
  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  for (const SilhouetteFixture& fixture : silhouetteFixtures()) {
    SCOPED_TRACE(fixture.name);
    const TrueTypeBuilder builder = builderFor(fixture.doc, true);
    ASSERT_EQ(builder.unitsPerCell(), PixelTextRenderer::unitsPerCell);
    const Bytes font = builder.build(FontFormat::ttf);
    const test_support::FreeTypeFace face = freeType.openFace(font);
    ASSERT_EQ(face.error(), 0);
    bool anyPathAbsorbed = false;
    for (const char* key : {"A", "o", "c", "r", "p", "k"}) {
      SCOPED_TRACE(key);
      const PixelGrid grid = fixture.doc.glyph(key);
      const Contours file = contoursFromFile(face, static_cast<char32_t>(key[0]));
      ASSERT_FALSE(file.empty());
      if (!PixelTextRenderer::silhouetteOutline(grid, fixture.doc, fixture.doc.pixelCoverage, true, 0, std::nullopt)) {
        // Only cuts call for a silhouette here, and this glyph has none: the screen draws cells.
        EXPECT_TRUE(fixture.name == "cuts only" && grid.cuts.empty());
        continue;
      }
      const Contours screen = contoursOnScreen(grid, fixture.doc);
      EXPECT_EQ(screen, file);
      const auto silhouette = PixelTextRenderer::silhouetteOutline(grid, fixture.doc, fixture.doc.pixelCoverage, true, 0, std::nullopt);
      anyPathAbsorbed = anyPathAbsorbed || (silhouette && silhouette->absorbsPaths);
    }
    // The closed filled path over a cell is taken into the silhouette on the general route.
    if (fixture.name != "cuts only") {
      EXPECT_TRUE(anyPathAbsorbed);
    }
  }
}

// A region with a cut through it is drawn in two pieces, as the file carves it; its screen path
// fills the same area as the file's contours of that glyph.
TEST(SilhouetteFontFile, RegionCutThroughItMatchesTheFile) {
  PixelFontDocument doc = smallDocument();
  PixelGrid grid(5, 7);
  grid.addRegion(ShapeRegion{1, 1, 3, 2, PixelStyle(0)});
  grid.cuts[PixelGrid::cellKey(2, 1)] = 1;
  grid.cuts[PixelGrid::cellKey(2, 2)] = 1;
  doc.setGlyph(grid, "r");
  const Bytes font = builderFor(doc, false).build(FontFormat::ttf);

  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  const test_support::FreeTypeFace face = freeType.openFace(font);
  ASSERT_EQ(face.error(), 0);
  const Contours file = contoursFromFile(face, U'r');

  const GridMetrics metrics = PixelTextRenderer::screenMetrics(doc);
  const auto path = PixelTextRenderer::regionPath(grid.regions[0], grid, doc, metrics.columnOffsets, metrics.rowOffsets,
                                                  metrics.columnInkWidths, metrics.rowInkHeights, 0, 0, 1.0, 1.0, 1.0);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(file.size(), 2u);
  EXPECT_EQ(path->polygons().size(), 2u);
  EXPECT_NEAR(PathBoolean::filledArea(*path), areaOf(file), 1e-6 * areaOf(file));
}

// In a tilted row the cut leans with the region, where the file carves it: the screen path and
// the file's contours cover the same ground.
TEST(SilhouetteFontFile, ACutThroughATiltedRegionLeansWithIt) {
  PixelFontDocument doc = smallDocument();
  doc.setRowBoundaryShift(1, 0.0);
  doc.setRowBoundaryShift(2, 0.5);
  PixelGrid grid(5, 7);
  grid.addRegion(ShapeRegion{1, 1, 3, 1, PixelStyle(0)});
  grid.cuts[PixelGrid::cellKey(2, 1)] = 1;
  doc.setGlyph(grid, "r");
  const Bytes font = builderFor(doc, false).build(FontFormat::ttf);

  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  const test_support::FreeTypeFace face = freeType.openFace(font);
  ASSERT_EQ(face.error(), 0);
  const Contours file = contoursFromFile(face, U'r');
  ASSERT_EQ(file.size(), 2u);

  // The file places the glyph by its ink; the screen path is drawn at the same place.
  const double originX = -horizontalInkExtent(doc, grid)->minX;
  const GridMetrics metrics = PixelTextRenderer::screenMetrics(doc);
  const std::int64_t baseline = OutlineBuilder::baselinePosition(7, doc.descenderRows, metrics.rowOffsets, metrics.rowInkHeights);
  const auto screen = PixelTextRenderer::regionPath(grid.regions[0], grid, doc, metrics.columnOffsets, metrics.rowOffsets,
                                                    metrics.columnInkWidths, metrics.rowInkHeights, originX, 0, 1.0, 1.0, 1.0);
  ASSERT_TRUE(screen.has_value());
  const RenderPath filePath = PixelTextRenderer::contoursPath(file, baseline, 1.0);
  const double area = PathBoolean::filledArea(filePath);
  EXPECT_EQ(screen->polygons().size(), 2u);
  // Whole units in the file against exact positions on screen: slivers along the edges only.
  EXPECT_LT(PathBoolean::filledArea(PathBoolean::subtract(*screen, filePath)), area * 0.002);
  EXPECT_LT(PathBoolean::filledArea(PathBoolean::subtract(filePath, *screen)), area * 0.002);
}

}  // namespace
