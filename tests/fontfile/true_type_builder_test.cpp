// Build options: the unit rules, the outline axis, the variation axes, the format and fallback
// names and the builder's error sentences.

#include "fontfile/true_type_builder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "font_build_support.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::smallDocument;

namespace {

// Gives the rows one weight and the gaps one size. There is one more gap than rows, because the
// edges above the first row and below the last have a gap too.
PixelFontDocument documentWithRows(std::int64_t rows, std::int64_t weight, double gap) {
  PixelFontDocument doc("Units", 5, rows, 2);
  doc.rowWeights.assign(static_cast<std::size_t>(doc.gridHeight), weight);
  doc.rowGaps.assign(static_cast<std::size_t>(doc.gridHeight) + 1, gap);
  return doc;
}

// A cell is 100 units unless the em would pass 16384; then the unit shrinks to the whole number
// that fits.
TEST(TrueTypeBuilderUnits, UnitsPerCellKeepsTheEmWithin16384) {
  struct Case {
    std::int64_t rows, weight;
    double gap;
    std::int64_t unit, em;
  };
  // In the last case 39 × 4 = 156 cells and 40 gaps of 0.5 make 17600 units at 100, and 1638400 /
  // 17600 gives 93. There a gap of 46.5 rounds to 47, so 14508 + 1880 = 16388 is still too large.
  // At 92 the sum is 14352 + 1840 = 16192.
  const Case cases[] = {
      {41, 4, 0.0, 99, 16236},  // 16400 at 100 → 1638400 / 16400 = 99
      {48, 4, 0.0, 85, 16320},  // 19200 at 100 → 85
      {11, 1, 0.0, 100, 1100},
      {39, 4, 0.5, 92, 16192},  // the ratio gives 93, whose rounded gaps make 16388: one step down
  };
  for (const Case& c : cases) {
    const TrueTypeBuilder builder = builderFor(documentWithRows(c.rows, c.weight, c.gap));
    EXPECT_EQ(builder.unitsPerCell(), c.unit) << c.rows << " rows of weight " << c.weight;
    EXPECT_EQ(builder.unitsPerEm(), c.em) << c.rows << " rows of weight " << c.weight;
    EXPECT_LE(builder.unitsPerEm(), 16384);
  }
}

TEST(TrueTypeBuilderUnits, BoundaryBetween16384And16385) {
  // 40 rows of weight 4 and one more unit of gap: 16000 + 384 = 16384 keeps 100 units per cell.
  PixelFontDocument doc = documentWithRows(40, 4, 0.0);
  doc.rowGaps[0] = 3.84;
  // The limit itself is allowed: an em of exactly 16384 keeps the full unit.
  EXPECT_EQ(builderFor(doc).unitsPerCell(), 100);
  doc.rowGaps[0] = 3.85;  // 16385
  EXPECT_EQ(builderFor(doc).unitsPerCell(), 99);
}

TEST(TrueTypeBuilderUnits, AscenderAndDescenderFollowTheBaselineRow) {
  // Of the 11 rows, 2 lie below the baseline, which leaves 9 × 100 units for the ascender.
  PixelFontDocument doc("Units", 5, 11, 2);
  TrueTypeBuilder builder = builderFor(doc);
  EXPECT_EQ(builder.ascender(), 900);
  EXPECT_EQ(builder.descender(), 200);
  EXPECT_EQ(builder.unitsPerEm(), 1100);

  // A gap below the baseline row belongs to the descender, one above the top row to the ascender.
  doc.rowGaps[9] = 0.5;
  // Gap 0 lies above the top row and adds 25 units to the ascender; gap 9 lies under the ninth
  // row, where the baseline runs, and adds 50 to the descender.
  doc.rowGaps[0] = 0.25;
  builder = builderFor(doc);
  EXPECT_EQ(builder.ascender(), 925);
  EXPECT_EQ(builder.descender(), 250);
}

TEST(TrueTypeBuilderUnits, CornerRadius) {
  struct Case {
    PixelShapeKind shape;
    double cornerRadius, silhouetteRadius;
    std::int64_t units;
  };
  // Square and custom shapes ignore the corner radius, a rounded one stops at half a cell (0.8
  // gives 50), and a circle takes that half whatever the setting. A silhouette radius above zero
  // takes precedence, even over a circle, and is capped at four cells: 6 gives 400.
  const Case cases[] = {
      {PixelShapeKind::square, 0.25, 0, 0},   {PixelShapeKind::custom, 0.25, 0, 0},  {PixelShapeKind::rounded, 0.8, 0, 50},
      {PixelShapeKind::rounded, 0.25, 0, 25}, {PixelShapeKind::rounded, 0, 0, 0},    {PixelShapeKind::circle, 0.1, 0, 50},
      {PixelShapeKind::square, 0, 6, 400},    {PixelShapeKind::circle, 0, 0.25, 25},
  };
  for (const Case& c : cases) {
    PixelFontDocument doc = smallDocument();
    doc.pixelShape = c.shape;
    doc.cornerRadius = c.cornerRadius;
    doc.silhouetteRadius = c.silhouetteRadius;
    EXPECT_EQ(builderFor(doc).cornerRadiusUnits(), c.units)
        << pixelShapeKindName(c.shape) << " " << c.cornerRadius << " " << c.silhouetteRadius;
  }
}

TEST(TrueTypeBuilderUnits, OutlineAxisRange) {
  struct Case {
    double width, coverage;
    std::optional<double> percent;
  };
  // The axis needs an outline of at least a tenth of a cell. The percentage is capped at 40 for
  // full coverage, and lower coverage leaves less room: 0.3 drops to 23 at coverage 0.5, and 0.5
  // gets no axis at coverage 0.1.
  const Case cases[] = {{0, 1, std::nullopt}, {-1, 1, std::nullopt}, {0.09, 1, std::nullopt}, {0.1, 1, 10},
                        {0.6, 1, 40},         {0.3, 0.5, 23},        {0.5, 0.1, std::nullopt}};
  for (const Case& c : cases) {
    PixelFontDocument doc = smallDocument();
    doc.outlineWidth = c.width;
    doc.pixelCoverage = c.coverage;
    const auto range = builderFor(doc).outlineAxisRange();
    ASSERT_EQ(range.has_value(), c.percent.has_value()) << c.width << " at coverage " << c.coverage;
    if (range) {
      // The range holds minimum, default and maximum. The drawn outline is both default and
      // maximum, so the axis can only thin it, down to 5.
      EXPECT_EQ(*range, (TrueTypeBuilder::AxisRange{5, *c.percent, *c.percent}));
    }
  }
}

TEST(TrueTypeBuilderUnits, VariationAxesInOrder) {
  PixelFontDocument doc = smallDocument();
  doc.outlineWidth = 0.3;
  TrueTypeBuilder builder = builderFor(doc);
  const std::vector<TrueTypeBuilder::VariationAxis> upright = builder.variationAxes();
  ASSERT_EQ(upright.size(), 4u);
  // The fields are tag, minimum, default, maximum and name ID. OTLN keeps ID 267 wherever it
  // stands in the list.
  EXPECT_EQ(upright[0], (TrueTypeBuilder::VariationAxis{"wght", 100, 400, 900, 256}));
  EXPECT_EQ(upright[1], (TrueTypeBuilder::VariationAxis{"wdth", 75, 100, 125, 257}));
  EXPECT_EQ(upright[2], (TrueTypeBuilder::VariationAxis{"slnt", -15, 0, 15, 258}));
  EXPECT_EQ(upright[3], (TrueTypeBuilder::VariationAxis{"OTLN", 5, 30, 30, 267}));

  // An italic build drops the slant axis, which moves OTLN from index 3 to 2. Code that indexes
  // axes must not assume fixed positions.
  builder.italic = true;
  const std::vector<TrueTypeBuilder::VariationAxis> italic = builder.variationAxes();
  ASSERT_EQ(italic.size(), 3u);
  EXPECT_EQ(italic[2].tag, "OTLN");
}

TEST(TrueTypeBuilderNames, FormatsAndFallbacksByRawValue) {
  // The round trip over the formats catches a raw value that one direction knows and the other
  // doesn't.
  for (FontFormat format : allFontFormats) EXPECT_EQ(fontFormatFromRawValue(fontFormatRawValue(format)), format);
  EXPECT_EQ(fontFormatRawValue(FontFormat::htmlPreview), "htmlPreview");
  // Raw values match whole and with their case, so neither a shortened name nor capitals are
  // accepted.
  EXPECT_EQ(fontFormatFromRawValue("html"), std::nullopt);
  EXPECT_EQ(fontFormatFromRawValue("TTF"), std::nullopt);
  EXPECT_EQ(colorFallbackFromRawValue("mainLayer"), ColorFallback::mainLayer);
  EXPECT_EQ(colorFallbackFromRawValue("allInk"), ColorFallback::allInk);
  EXPECT_EQ(colorFallbackFromRawValue("main"), std::nullopt);
}

TEST(TrueTypeBuilderNames, WeightAndStyleNames) {
  EXPECT_EQ(TrueTypeBuilder::weightName(749.4), "Bold");
  // The name changes at 749.5, not 750, as for a weight first rounded to a whole number and then
  // to the nearest hundred.
  EXPECT_EQ(TrueTypeBuilder::weightName(749.5), "ExtraBold");
  EXPECT_EQ(TrueTypeBuilder::weightName(50), "Thin");
  // NaN has no nearest weight, so it falls back to the default name.
  EXPECT_EQ(TrueTypeBuilder::weightName(std::nan("")), "Regular");
  TrueTypeBuilder builder = builderFor(smallDocument());
  EXPECT_EQ(builder.styleName(), "Regular");
  builder.italic = true;
  EXPECT_EQ(builder.styleName(), "Italic");
  builder.weight = 700;
  EXPECT_EQ(builder.styleName(), "Bold Italic");
  // In a variable font the weight lives on an axis, so 700 no longer shows in the style name and
  // just the italic remains.
  builder.variable = true;
  EXPECT_EQ(builder.styleName(), "Italic");
}

TEST(FontBuildErrorMessages, Sentences) {
  EXPECT_STREQ(FontBuildError::noGlyphs().what(), "This font has no drawn glyphs.");
  EXPECT_EQ(FontBuildError::glyphTooComplexForVariable("A", 70000).errorDescription(),
            "The glyph \u201CA\u201D has too many outline points for a variable font (70000). A variable font stores at most 64 KB of "
            "deltas per glyph and axis. Export it as a static font, or draw that glyph with fewer separate shapes.");
  const std::string anonymous = FontBuildError::glyphTooComplexForVariable(std::nullopt, 5).errorDescription();
  // Position 0 means the sentence opens with these words; without a character it says "One glyph"
  // in place of a quoted name.
  EXPECT_EQ(anonymous.find("One glyph has too many outline points for a variable font (5)."), 0u);

  // The same error kind covers several limits, and the limit picks the sentence: coordinates speak
  // of distance from the origin, points of the count per glyph.
  const FontBuildError wide = FontBuildError::exceedsFileLimits("M", FontBuildError::Limit::coordinates, 43000);
  EXPECT_EQ(wide.kind(), FontBuildError::Kind::exceedsFileLimits);
  EXPECT_EQ(wide.errorDescription(),
            "The glyph \u201CM\u201D reaches 43000 font units from its origin, beyond the 32767 a font file can hold. Reduce the "
            "tracking, the bearings or the column weights and gaps.");
  EXPECT_EQ(FontBuildError::exceedsFileLimits(std::nullopt, FontBuildError::Limit::points, 70000).errorDescription(),
            "One glyph has too many outline points for a font file (70000). A font file stores at most 65535 points per glyph. Draw "
            "that glyph with fewer separate shapes.");
}

}  // namespace
