// The build: glyph order, the character map, the space, look-alike code points, the limits of
// the font file and the assembled sfnt; and the placement rules of one glyph.

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "font_build_support.h"
#include "fontfile/bdf_writer.h"
#include "fontfile/byte_writer.h"
#include "fontfile/html_preview.h"
#include "fontfile/true_type_builder.h"
#include "fontfile/woff_writer.h"
#include "geometry/pixel_shape_template.h"
#include "platform/unicode.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::smallDocument;
using Entry = TrueTypeBuilder::CharacterMapEntry;

namespace {

// Reads the table directory of an sfnt into a map from tag to offset and length. The number of
// tables is at byte 4, and the records of 16 bytes start at byte 12: tag, checksum, offset,
// length. The map sorts by tag, so the order in the file can't be seen from it and has to be
// checked on the bytes.
std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> tableDirectory(const Bytes& font) {
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> tables;
  const std::uint16_t count = Data::readBigEndianUInt16(font, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    tables[std::string(font.begin() + static_cast<std::ptrdiff_t>(record), font.begin() + static_cast<std::ptrdiff_t>(record) + 4)] = {
        Data::readBigEndianUInt32(font, record + 8), Data::readBigEndianUInt32(font, record + 12)};
  }
  return tables;
}

TEST(BuildDriver, OnlyAGivesNotdefSpaceAndA) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  const TrueTypeBuilder builder = builderFor(doc);
  const TrueTypeBuilder::GlyphSet set = builder.buildGlyphs();
  ASSERT_EQ(set.glyphs.size(), 3u);
  // The map holds glyph indices. Index 0 is .notdef, which has no character of its own, and the
  // space takes 1 although nothing was drawn for it.
  EXPECT_EQ(set.characterMap, (std::vector<Entry>{{U' ', 1}, {U'A', 2}}));
  EXPECT_FALSE(set.glyphs[0].contours.empty());  // the .notdef box
  EXPECT_TRUE(set.glyphs[1].contours.empty());
  EXPECT_EQ(set.glyphs[1].advance, 300);  // three cells
  EXPECT_FALSE(set.glyphs[2].contours.empty());

  const Bytes ttf = builder.build(FontFormat::ttf);
  // Both formats give the same bytes, so asking for otf does not change the outlines or the
  // tables.
  EXPECT_EQ(ttf, builder.build(FontFormat::otf));
  // The head table holds an adjustment chosen so that the sum over the whole file comes to this
  // constant. A byte changed after that field is filled in would normally break the sum.
  EXPECT_EQ(TrueTypeBuilder::tableChecksum(ttf), 0xB1B0AFBAu);
  const auto tables = tableDirectory(ttf);
  std::vector<std::string> tags;
  for (const auto& [tag, place] : tables) tags.push_back(tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}));
  // The directory is written in tag order, upper case first.
  EXPECT_EQ(std::string(ttf.begin() + 12, ttf.begin() + 16), "OS/2");
  // The number of glyphs stands after the four version bytes of maxp.
  EXPECT_EQ(Data::readBigEndianUInt16(ttf, tables.at("maxp").first + 4), 3);
}

TEST(BuildDriver, NothingDrawnIsAnErrorInEveryFormat) {
  PixelFontDocument doc = smallDocument();
  PixelGrid twoLetters = letterA();
  doc.glyphs["AB"] = twoLetters;  // a sequence never reaches the font
  // The error is caught by hand, because its kind and message are checked as well, and a format
  // that fails to throw is reported without ending the loop.
  for (const FontFormat format : allFontFormats) {
    try {
      builderFor(doc).build(format);
      ADD_FAILURE() << "built a font without glyphs as " << fontFormatRawValue(format);
    } catch (const FontBuildError& error) {
      EXPECT_EQ(error.kind(), FontBuildError::Kind::noGlyphs) << fontFormatRawValue(format);
      EXPECT_STREQ(error.what(), "This font has no drawn glyphs.");
    }
  }
  EXPECT_THROW(builderFor(doc).buildBDF(), FontBuildError);
}

// A BDF build is the BDF writer's text of the document under the build's family name, with no
// sfnt inside; the weight, the italic cut and a variable build change nothing in it.
TEST(BuildDriver, BdfIsTheWritersTextUnderTheFamilyName) {
  PixelFontDocument doc = smallDocument();
  doc.name = "Document Name";
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(filledBlock(5, 7, 1, 2, 3, 5), "o");
  TrueTypeBuilder builder = builderFor(doc);
  builder.familyName = "Family \"Name\"";
  PixelFontDocument named = doc;
  // The expected text comes from the writer itself, given a copy that differs only in its name.
  // The test therefore holds the choice of name and the passing on of the text, while the format
  // is covered by the writer's own tests.
  named.name = builder.familyName;
  const std::string text = BDFWriter::write(named).text;
  ASSERT_NE(text.find("FAMILY_NAME \"Family \"\"Name\"\"\""), std::string::npos);
  EXPECT_EQ(builder.build(FontFormat::bdf), Bytes(text.begin(), text.end()));
  EXPECT_EQ(builder.buildBDF().text, text);
  builder.weight = 700;
  builder.italic = true;
  builder.variable = true;
  EXPECT_EQ(builder.build(FontFormat::bdf), Bytes(text.begin(), text.end()));
}

TEST(BuildDriver, DecomposedKeysAndLookAlikes) {
  PixelFontDocument doc = smallDocument();
  // The keys go straight into the map, so the letter with its separate accent reaches the builder
  // as it stands and must be composed there to U+00E9.
  doc.glyphs["e\u0301"] = letterA();
  doc.glyphs["K"] = letterA();
  doc.glyphs[";"] = letterA();
  const TrueTypeBuilder::GlyphSet set = builderFor(doc).buildGlyphs();
  // .notdef, space, ;, K, é
  EXPECT_EQ(set.characterMap, (std::vector<Entry>{{U' ', 1}, {U';', 2}, {U'K', 3}, {U'\u00E9', 4}, {U'\u037E', 2}, {U'\u212A', 3}}));
}

TEST(BuildDriver, SpaceWidth) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(letterA(), " ");  // a drawn space is not used
  doc.spaceWidth = 2;
  // Two cells at 100 units each.
  EXPECT_EQ(builderFor(doc).buildGlyphs().glyphs[1].advance, 200);
  EXPECT_TRUE(builderFor(doc).buildGlyphs().glyphs[1].contours.empty());

  doc.monospaced = true;
  doc.trackingQuarters = -3;
  // In a monospaced font the space takes the full width of five columns and the tracking, and
  // spaceWidth no longer counts. Three quarters of a cell are 75 units.
  EXPECT_EQ(builderFor(doc).buildGlyphs().glyphs[1].advance, 500 - 75);

  // A tilted monospaced font: the space gets the same tilt allowance as every other glyph.
  doc.rowBoundaryShifts.assign(8, 0.0);
  // Seven rows have eight boundaries. The shifts span from -0.5 to 0.25, and this range of 0.75
  // cells is the 75 units added below.
  doc.rowBoundaryShifts[0] = 0.25;
  doc.rowBoundaryShifts[7] = -0.5;
  const TrueTypeBuilder::GlyphSet set = builderFor(doc).buildGlyphs();
  EXPECT_EQ(set.glyphs[1].advance, 500 - 75 + 75);
  EXPECT_EQ(set.glyphs[1].advance, set.glyphs[2].advance);
}

TEST(BuildDriver, TooWideGlyphsFailWithTheCharacter) {
  // 48 columns of weight 4 at 85 units per cell and a large tracking go past 32767 units.
  PixelFontDocument doc("Wide", 48, 48, 4);
  doc.columnWeights.assign(48, 4);
  doc.rowWeights.assign(48, 4);
  doc.monospaced = true;
  // 2259 quarters are 48003 units; half of them centre the ink past x = 32767, while the advance
  // (64323) still fits its unsigned field.
  doc.trackingQuarters = 2259;
  doc.setGlyph(filledBlock(48, 48, 40, 0, 47, 40), "M");
  try {
    builderFor(doc).build(FontFormat::ttf);
    FAIL() << "wrapped a coordinate";
  } catch (const FontBuildError& error) {
    EXPECT_EQ(error.kind(), FontBuildError::Kind::exceedsFileLimits);
    EXPECT_EQ(error.character(), "M");
    EXPECT_EQ(error.limit(), FontBuildError::Limit::coordinates);
    // The message has to name the character in curly quotes, so that the user can find the glyph.
    EXPECT_NE(error.errorDescription().find("\u201CM\u201D"), std::string::npos);
  }
}

TEST(BuildDriver, AbsurdSpacingFailsWithoutOverflow) {
  // Half the range of a 64 bit integer still fits the field, but multiplying it by the units of a
  // cell would not. Signed overflow is undefined in C++, so the sizes must be caught before or
  // without such a product.
  for (std::int64_t quarters : {std::numeric_limits<std::int64_t>::max() / 2, std::numeric_limits<std::int64_t>::min() / 2}) {
    for (bool monospaced : {false, true}) {
      PixelFontDocument doc = smallDocument();
      doc.setGlyph(letterA(), "A");
      doc.trackingQuarters = quarters;
      doc.spaceWidth = quarters;
      doc.monospaced = monospaced;
      EXPECT_THROW(builderFor(doc).build(FontFormat::ttf), FontBuildError) << quarters << " " << monospaced;
    }
  }
}

// ---- one glyph

struct GlyphCall {
  TrueTypeBuilder builder;
  GridMetrics metrics;
  OutlineBuilder::PixelShapeTemplate shapeTemplate;

  explicit GlyphCall(PixelFontDocument doc) : builder(builderFor(std::move(doc))) {
    // The builder is initialised before this body runs, and both values are read from it.
    metrics = builder.gridMetrics();
    shapeTemplate = OutlineBuilder::pixelShapeTemplate(builder.doc);
  }
  // The bearings are in quarters of a cell and the shift is in whole cells. The order differs from
  // buildGlyph, which takes the notdef flag before them, so tests can leave out what they don't
  // need.
  TrueTypeBuilder::BuiltGlyph operator()(const PixelGrid& grid, std::int64_t left = 0, std::int64_t right = 0, std::int64_t shift = 0,
                                         bool notdef = false) const {
    return builder.buildGlyph(grid, shapeTemplate, 0.25, metrics, notdef, left, right, shift, std::nullopt);
  }
};

PixelFontDocument sixColumns() {
  PixelFontDocument doc("Six", 6, 7, 1);
  // Four quarters are one cell, 100 units in these tests.
  doc.trackingQuarters = 4;
  return doc;
}

TEST(BuildGlyph, ProportionalPlacement) {
  GlyphCall call(sixColumns());
  const PixelGrid grid = filledBlock(6, 7, 1, 0, 3, 5);
  const TrueTypeBuilder::BuiltGlyph glyph = call(grid, 2, -1);
  // Three ink columns are 300 units, the tracking adds 100, the left bearing 50 and the right
  // bearing takes 25 away.
  EXPECT_EQ(glyph.advance, 425);
  // Only the left bearing lies before the ink; the tracking follows it.
  EXPECT_EQ(glyph.leftSideBearing, 50);
  // Row 5 stands on the baseline, because one of the seven rows is below it. Six rows of ink
  // therefore reach from 0 to 600.
  EXPECT_EQ(TrueTypeBuilder::contourBounds(glyph), (TrueTypeBuilder::Bounds{50, 0, 350, 600}));
}

TEST(BuildGlyph, MonospacedPlacement) {
  PixelFontDocument doc = sixColumns();
  doc.monospaced = true;
  GlyphCall call(doc);
  TrueTypeBuilder::BuiltGlyph glyph = call(filledBlock(6, 7, 1, 0, 3, 5), 2, -1, 1);
  // Six columns and the tracking; the two bearings have no part in it.
  EXPECT_EQ(glyph.advance, 700);
  // Half of the tracking, 50, and the shift by one cell, 100, make up the origin.
  EXPECT_EQ(glyph.leftSideBearing, 150 + 100);  // origin 150 puts column 1 at 250
  glyph = call(filledBlock(6, 7, 0, 0, 1, 5));
  // Two ink columns leave four of the six free, and two of them go to the left: 50 + 200 = 250.
  EXPECT_EQ(glyph.leftSideBearing, 250);
}

TEST(BuildGlyph, BlankGlyphsKeepTheirAdvance) {
  PixelFontDocument doc = sixColumns();
  // A blank glyph is as wide as the grid plus the tracking, here also in a proportional font.
  // Bearings and shift are passed but change nothing. With -30 quarters the sum 600 - 750 is
  // negative, and the advance stops at 0.
  for (const auto& [quarters, advance] : std::vector<std::pair<std::int64_t, std::int64_t>>{{4, 700}, {-2, 550}, {-30, 0}}) {
    doc.trackingQuarters = quarters;
    const TrueTypeBuilder::BuiltGlyph glyph = GlyphCall(doc)(PixelGrid(6, 7), 8, 8, 2);
    EXPECT_TRUE(glyph.contours.empty());
    EXPECT_EQ(glyph.advance, advance);
    EXPECT_EQ(glyph.leftSideBearing, 0);
  }
}

TEST(BuildGlyph, NotdefSpansTheGrid) {
  GlyphCall call(sixColumns());
  // The box is a frame along the edge of the rows above the baseline; its inside and the descender
  // row 6 stay empty.
  const PixelGrid box = call.builder.notdefGrid();
  EXPECT_TRUE(box.isInk(0, 0) && box.isInk(5, 5) && box.isInk(0, 3) && box.isInk(5, 3));
  EXPECT_FALSE(box.isInk(2, 3) || box.isInk(0, 6));
  const TrueTypeBuilder::BuiltGlyph glyph = call(box, 4, 4, 0, true);
  // Although the document is proportional, .notdef is placed like a monospaced glyph: full grid
  // width plus tracking, half of the tracking at the left, and no bearings.
  EXPECT_EQ(glyph.advance, 700);
  EXPECT_EQ(glyph.leftSideBearing, 50);
}

TEST(BuildGlyph, MonospacedTiltWidensEveryAdvance) {
  PixelFontDocument doc = sixColumns();
  doc.monospaced = true;
  doc.rowBoundaryShifts.assign(8, 0.0);
  doc.rowBoundaryShifts[0] = 0.25;
  doc.rowBoundaryShifts[7] = -0.5;
  // 600 for the columns, 100 for the tracking and 75 for the range of the shifts, from -0.5 to
  // 0.25.
  EXPECT_EQ(GlyphCall(doc)(filledBlock(6, 7, 1, 0, 3, 5)).advance, 775);
}

TEST(BuildGlyph, AssembledPathContoursHaveZeroDeltasAndOwnCentres) {
  TrueTypeBuilder::BuiltGlyph glyph;
  glyph.contours = {{{10, 0, true}, {10, 10, true}, {20, 10, true}}};
  glyph.leftSideBearing = 10;
  glyph.pointCenters = std::vector<OutlinePoint>(3);
  glyph.outlineDeltas = std::vector<TrueTypeBuilder::Delta>(3, {1, 1});
  // These points are appended after the three of the glyph, so they have the indices 3 to 5 in the
  // lists that run over all contours.
  const Contours extra = {{{-5, 0, true}, {0, 5, false}, {5, 0, true}}};
  const TrueTypeBuilder::BuiltGlyph assembled = TrueTypeBuilder::assembleBuiltGlyph(glyph, extra);
  EXPECT_EQ(assembled.contours.size(), 2u);
  // The extra contour reaches further left than the glyph, so the bearing has to follow the new
  // smallest x.
  EXPECT_EQ(assembled.leftSideBearing, -5);
  // An added point is its own centre, and its outline delta is zero. Both lists must grow along
  // with the contours to keep one entry per point, whereas the missing variation deltas stay
  // missing.
  EXPECT_EQ(assembled.pointCenters->at(4), (OutlinePoint{0, 5, false}));
  EXPECT_EQ(assembled.outlineDeltas->at(5), (TrueTypeBuilder::Delta{0, 0}));
  EXPECT_FALSE(assembled.variationDeltas.has_value());
}

}  // namespace

namespace {

PixelFontDocument colouredO(std::size_t paletteSize) {
  PixelFontDocument doc = smallDocument();
  for (std::size_t i = 0; i < paletteSize; ++i) doc.palette.push_back(PixelColor{});
  // The block covers columns 0 to 4. Columns 3 and 4 get colour slot 2, and the first three stay
  // in slot 0.
  PixelGrid o = filledBlock(5, 7, 0, 1, 4, 5);
  for (std::int64_t y = 1; y <= 5; ++y) o.setColor(2, 3, y);
  for (std::int64_t y = 1; y <= 5; ++y) o.setColor(2, 4, y);
  doc.setGlyph(o, "O");
  return doc;
}

TEST(BuildDriver, ColourLayersFollowTheirBaseGlyph) {
  const TrueTypeBuilder::GlyphSet two = builderFor(colouredO(2)).buildGlyphs();
  // .notdef, space, O, its slot-0 layer, its slot-2 layer.
  ASSERT_EQ(two.glyphs.size(), 5u);
  // The layers have no character; they can be reached by their glyph index alone.
  EXPECT_EQ(two.characterMap, (std::vector<Entry>{{U' ', 1}, {U'O', 2}}));
  // Layers are drawn over each other, so a different advance would not match the base glyph.
  EXPECT_EQ(two.glyphs[3].advance, two.glyphs[2].advance);
  EXPECT_EQ(two.glyphs[4].advance, two.glyphs[2].advance);
  // The slot-2 layer keeps the whole glyph's origin: its ink starts three columns in.
  EXPECT_EQ(two.glyphs[4].leftSideBearing - two.glyphs[3].leftSideBearing, 300);

  // A palette of one colour has no entry for slot 2: that layer is left out.
  EXPECT_EQ(builderFor(colouredO(1)).buildGlyphs().glyphs.size(), 4u);
}

TEST(BuildDriver, MainLayerAndSingleColourLayer) {
  TrueTypeBuilder builder = builderFor(colouredO(2));
  const TrueTypeBuilder::BuiltGlyph whole = builder.buildGlyphs().glyphs[2];

  builder.colorFallback = ColorFallback::mainLayer;
  const TrueTypeBuilder::GlyphSet main = builder.buildGlyphs();
  ASSERT_EQ(main.glyphs.size(), 5u);
  EXPECT_EQ(main.glyphs[2], main.glyphs[3]);  // the base glyph is the slot-0 cells alone
  // The advance is still that of all the ink, so the choice of fallback does not change the line
  // layout.
  EXPECT_EQ(main.glyphs[2].advance, whole.advance);

  builder.colorFallback = ColorFallback::allInk;
  // A single layer is built as an ordinary font: .notdef, the space and the cells of this slot
  // under "O".
  builder.colorLayer = 2;
  const TrueTypeBuilder::GlyphSet layer = builder.buildGlyphs();
  ASSERT_EQ(layer.glyphs.size(), 3u);  // no layer glyphs
  EXPECT_EQ(layer.glyphs[2].advance, whole.advance);
  // Slot 2 begins in column 3, so its ink must stay 300 units to the right of where the whole
  // glyph starts.
  EXPECT_EQ(TrueTypeBuilder::contourBounds(layer.glyphs[2])->xMin, whole.leftSideBearing + 300);

  // mainLayer in a document without colours builds the plain glyphs.
  PixelFontDocument plain = smallDocument();
  plain.setGlyph(letterA(), "A");
  TrueTypeBuilder plainBuilder = builderFor(plain);
  const Bytes allInk = plainBuilder.build(FontFormat::ttf);
  plainBuilder.colorFallback = ColorFallback::mainLayer;
  EXPECT_EQ(plainBuilder.build(FontFormat::ttf), allInk);
}

// Deltas are matched to points by position over all contours, so each list needs exactly one entry
// per point. Which lists exist depends on the route the glyph takes: the merged outline has light
// and black masters, the per-cell one has centres.
TEST(BuildGlyph, MasterDeltasByRoute) {
  PixelFontDocument doc = smallDocument();
  doc.outlineWidth = 0.3;
  doc.setGlyph(letterA(), "A");
  TrueTypeBuilder builder = builderFor(doc, true);
  EXPECT_FALSE(builder.buildGlyphs().glyphs[2].variationDeltas.has_value());  // static

  builder.variable = true;
  const TrueTypeBuilder::BuiltGlyph merged = builder.buildGlyphs().glyphs[2];
  std::size_t points = 0;
  for (const Contour& contour : merged.contours) points += contour.size();
  ASSERT_TRUE(merged.variationDeltas.has_value());
  EXPECT_EQ(merged.variationDeltas->light.size(), points);
  EXPECT_EQ(merged.variationDeltas->black.size(), points);
  ASSERT_TRUE(merged.outlineDeltas.has_value());
  EXPECT_EQ(merged.outlineDeltas->size(), points);
  EXPECT_FALSE(merged.pointCenters.has_value());

  // A balance sends the glyph down the per-cell route: centres, no light or black masters.
  builder.doc.coverageBalance = 0.1;
  const TrueTypeBuilder::BuiltGlyph cells = builder.buildGlyphs().glyphs[2];
  EXPECT_FALSE(cells.variationDeltas.has_value());
  ASSERT_TRUE(cells.pointCenters.has_value());
  // Counted again, because this route makes its own contours with its own number of points.
  points = 0;
  for (const Contour& contour : cells.contours) points += contour.size();
  EXPECT_EQ(cells.pointCenters->size(), points);
  ASSERT_TRUE(cells.outlineDeltas.has_value());
  EXPECT_EQ(cells.outlineDeltas->size(), points);
}

}  // namespace

namespace {

TEST(BuildGlyph, InnerWallCentresMoveWithTheirPoints) {
  const Contours outer = {{{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}};
  // The wall runs the other way round, 10 units in: its point k lies inside outer point 3 - k.
  Contours hollowed = outer;
  hollowed.push_back({{90, 10, true}, {90, 90, true}, {10, 90, true}, {10, 10, true}});
  const std::vector<OutlinePoint> centres = {{50, 50, true}, {50, 50, true}, {60, 60, true}, {70, 70, true}};
  // Each wall point takes the centre of its outer point, moved by the step from the outer point to
  // the wall point. For k = 0 that is outer point 3: (90, 10) less (100, 0) is (-10, 10), and the
  // centre (70, 70) becomes (60, 80).
  EXPECT_EQ(TrueTypeBuilder::innerWallCentres(outer, hollowed, centres),
            (std::vector<OutlinePoint>{{60, 80, true}, {50, 50, true}, {60, 40, true}, {60, 60, true}}));

  // A wall of another length keeps the outer centres as they are.
  hollowed.back().pop_back();
  EXPECT_EQ(TrueTypeBuilder::innerWallCentres(outer, hollowed, centres), centres);
  // The delta is the first point less the second, 5 - 2 and 7 - 3. Only the points that both
  // contours have are compared, so the extra one is dropped.
  EXPECT_EQ(TrueTypeBuilder::pointDeltas({{5, 7, true}, {1, 1, true}}, {{2, 3, false}}), (std::vector<TrueTypeBuilder::Delta>{{3, 4}}));
}

// The page carries the WOFF of the very sfnt the build made, the family of the options and the
// sample mapped onto the drawn glyphs; a variable build adds one slider per axis of the build.
TEST(BuildDriver, HtmlPreviewWrapsTheWoffOfTheBuild) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(filledBlock(5, 7, 1, 2, 3, 5), "o");
  TrueTypeBuilder builder = builderFor(doc);
  // The name holds characters that mean something in HTML and must be escaped in the page, while
  // the options take it as it is.
  builder.familyName = "Hall & <Co>";
  const Bytes page = builder.build(FontFormat::htmlPreview);
  EXPECT_EQ(page, HtmlPreview::page(WoffWriter::write(builder.build(FontFormat::ttf)),
                                    {"Hall & <Co>", false, {}, doc.drawableText(HtmlPreview::baseSample)}));
  const std::string text(page.begin(), page.end());
  EXPECT_NE(text.find("<h1>Hall &amp; &lt;Co&gt;</h1>"), std::string::npos);
  EXPECT_EQ(text.find("font-variation-settings"), std::string::npos);

  builder.variable = true;
  // The page has its own axis type, so the fields are copied over one by one, in the order of the
  // builder's axes.
  std::vector<HtmlPreview::Axis> axes;
  for (const TrueTypeBuilder::VariationAxis& axis : builder.variationAxes())
    axes.push_back({axis.tag, axis.min, axis.defaultValue, axis.max});
  ASSERT_GE(axes.size(), 3u);
  const Bytes variablePage = builder.build(FontFormat::htmlPreview);
  EXPECT_EQ(variablePage, HtmlPreview::page(WoffWriter::write(builder.build(FontFormat::ttf)),
                                            {"Hall & <Co>", true, axes, doc.drawableText(HtmlPreview::baseSample)}));
  const std::string variableText(variablePage.begin(), variablePage.end());
  // The settings start at the default of each axis, and the closing semicolon shows that no fourth
  // axis follows.
  EXPECT_NE(variableText.find("font-variation-settings: 'wght' 400, 'wdth' 100, 'slnt' 0;"), std::string::npos);
}

}  // namespace

// ---- large fonts: glyphs are made on every core and written as they come

namespace {

// 600 glyphs of differing blocks from U+0100 on, enough to be shared between threads.
PixelFontDocument manyGlyphs() {
  PixelFontDocument doc = smallDocument();
  for (char32_t scalar = 0x100; scalar < 0x100 + 600; ++scalar) {
    // Each block is three columns by four rows and always fits the 5 by 7 grid: the right column
    // is at most 4 and the last row at most 6. The remainders by 3 and 4 repeat together after 12
    // characters, so neighbouring glyphs differ. U+0100 is 256, which gives columns 1 to 3 and
    // rows 0 to 3.
    const std::int64_t n = static_cast<std::int64_t>(scalar);
    doc.setGlyph(filledBlock(5, 7, n % 3, n % 4, 2 + n % 3, 3 + n % 4), Unicode::fromScalar(scalar));
  }
  return doc;
}

Bytes tableOf(const Bytes& font, const std::string& tag) {
  // A missing table makes at() throw, so the test fails instead of comparing empty bytes.
  const auto [offset, length] = tableDirectory(font).at(tag);
  return Bytes(font.begin() + offset, font.begin() + offset + length);
}

}  // namespace

TEST(BuildDriver, ALargeFontWritesTheTablesOfItsWholeGlyphSet) {
  for (bool connected : {false, true}) {
    for (bool variable : {false, true}) {
      TrueTypeBuilder builder = builderFor(manyGlyphs(), connected);
      builder.variable = variable;
      const Bytes font = builder.build(FontFormat::ttf);
      // A second build must give the same bytes, whatever order the threads finish in.
      EXPECT_EQ(builder.build(FontFormat::ttf), font);
      const TrueTypeBuilder::GlyphSet set = builder.buildGlyphs();
      ASSERT_GT(set.glyphs.size(), 500u);
      // The expected tables are written from the finished glyph set in one go. Tables such as
      // hhea, maxp and OS/2 hold values taken over all glyphs, so a build that writes glyphs as
      // they come has to gather the same values along the way.
      const TrueTypeBuilder::GlyfTable glyf = builder.writeGlyfTable(set.glyphs);
      EXPECT_EQ(tableOf(font, "glyf"), glyf.glyf) << connected << variable;
      // The offsets come from the glyf table just written, so this step has to follow it.
      EXPECT_EQ(tableOf(font, "loca"), TrueTypeBuilder::writeLocaTable(glyf.offsets));
      EXPECT_EQ(tableOf(font, "hmtx"), builder.writeHmtxTable(set.glyphs));
      EXPECT_EQ(tableOf(font, "hhea"), builder.writeHheaTable(set.glyphs));
      EXPECT_EQ(tableOf(font, "maxp"), builder.writeMaxpTable(set.glyphs));
      EXPECT_EQ(tableOf(font, "OS/2"), builder.writeOS2Table(set.glyphs, set.characterMap));
    }
  }
}

TEST(BuildDriver, ALargeFontNamesItsFirstGlyphOverTheLimits) {
  PixelFontDocument doc = manyGlyphs();
  // Bearings this wide put the ink far beyond 32767 units.
  for (const char* character : {"\u0250", "\u0200", "\u0180"}) doc.leftBearingQuarters[character] = 4'000'000;
  try {
    builderFor(doc, false).build(FontFormat::ttf);
    FAIL() << "built a glyph beyond the limits";
  } catch (const FontBuildError& error) {
    EXPECT_EQ(error.kind(), FontBuildError::Kind::exceedsFileLimits);
    EXPECT_EQ(error.character(), "\u0180");
  }
}
