/*
 * Checks that a PixelFontDocument keeps its layout lists in step with its grid size, clamps and
 * rounds what its setters are given, and derives units, metric lines, coverage and a shape
 * signature from the result. Each test builds its document in memory and changes it through
 * setters or by writing public fields. Weights have one entry per column or row; gaps and row
 * shifts have one per edge, so one more. Where dates matter, a FakeClock is advanced first, so
 * that modifiedAt tells an accepted call from an ignored one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/pixel_font_document.h"
#include "model_test_support.h"
#include "platform/date.h"

namespace kadrill {
namespace {

using test_support::FakeClock;
using test_support::inkGrid;

TEST(DocumentLayoutTest, SetGridSizeResizesEveryGlyphOnTheBaselineAndDropsEmptiedOnes) {
  FakeClock clock;
  PixelFontDocument doc("T", 8, 11, 2);
  doc.glyphs["a"] = inkGrid(8, 11, {{1, 8}, {7, 0}});  // (1, 8) sits on the baseline row
  doc.glyphs["b"] = inkGrid(8, 11, {{0, 0}});
  doc.italicGlyphs["a"] = inkGrid(8, 11, {{2, 10}});
  doc.italicGlyphs["c"] = inkGrid(8, 11, {{0, 0}});
  doc.setColumnWeight(3, 0);
  doc.leftBearingQuarters["a"] = 4;

  const Date now = clock.advance();
  // The baseline edge lies at the height less the descender rows: 11 - 2 = 9 before and 13 - 3 =
  // 10 after, so ink at row 8 goes to row 9.
  doc.setGridSize(6, 13, 3);  // one more row above the baseline and one more below
  EXPECT_EQ(doc.modifiedAt, now);
  EXPECT_EQ(doc.gridWidth, 6);
  EXPECT_EQ(doc.gridHeight, 13);
  EXPECT_EQ(doc.descenderRows, 3);
  EXPECT_EQ(doc.glyphs.at("a"), inkGrid(6, 13, {{1, 9}, {7, 0}}));  // column 7 is gone, the rest moved down one row
  EXPECT_EQ(doc.glyphs.at("b"), inkGrid(6, 13, {{0, 1}}));
  EXPECT_EQ(doc.italicGlyphs.at("a"), inkGrid(6, 13, {{2, 11}}));
  // A new size puts the lists back to their defaults instead of carrying entries over, so the
  // weight of 3 set above is gone. Bearings belong to characters, not to the grid, and stay.
  EXPECT_EQ(doc.columnWeights, std::vector<std::int64_t>(6, 1));
  EXPECT_EQ(doc.rowWeights, std::vector<std::int64_t>(13, 1));
  EXPECT_EQ(doc.rowBoundaryShifts, std::vector<double>(14, 0.0));
  EXPECT_EQ(doc.columnGaps, std::vector<double>(7, 0.0));
  EXPECT_EQ(doc.rowGaps, std::vector<double>(14, 0.0));
  EXPECT_EQ(doc.leftBearingQuarters.at("a"), 4);
  EXPECT_EQ(doc.customBlock, PixelGrid::defaultCustomBlock());

  doc.setBlankGlyph("\u3000");
  doc.setGridSize(6, 6, 2);  // moves up by five rows: row 1 leaves the grid
  EXPECT_EQ(doc.glyphs.count("b"), 0u);
  // A blank character had no ink to lose: it stays, at the new size.
  EXPECT_EQ(doc.glyphs.at("\u3000"), PixelGrid(6, 6));
  EXPECT_EQ(doc.italicGlyphs.count("c"), 0u);
  // The baseline edge goes from 13 - 3 = 10 to 6 - 2 = 4, so row 9 becomes row 3 and, in the
  // italic, row 11 becomes row 5, the last one.
  EXPECT_EQ(doc.glyphs.at("a"), inkGrid(6, 6, {{1, 3}}));
  EXPECT_EQ(doc.italicGlyphs.at("a"), inkGrid(6, 6, {{2, 5}}));
}

TEST(DocumentLayoutTest, SetGridSizeClampsAndIgnoresTheStoredSize) {
  FakeClock clock;
  PixelFontDocument doc("T", 8, 11, 2);
  doc.setRowBoundaryShift(1, 0.5);
  const Date before = doc.modifiedAt;
  clock.advance();
  // Asking for the stored size must neither stamp the document nor reset its lists.
  doc.setGridSize(8, 11, 2);
  EXPECT_EQ(doc.modifiedAt, before);
  EXPECT_EQ(doc.rowBoundaryShifts[1], 0.5);

  // The descender limit follows from the clamped height, 48 - 2 = 46, not from the 60 asked for.
  doc.setGridSize(2, 60, 99);
  EXPECT_EQ(doc.gridWidth, 3);
  EXPECT_EQ(doc.gridHeight, 48);
  EXPECT_EQ(doc.descenderRows, 46);
  doc.setGridSize(3, 48, -4);
  EXPECT_EQ(doc.descenderRows, 0);
  EXPECT_EQ(doc.rowBoundaryShifts, std::vector<double>(49, 0.0));
}

TEST(DocumentLayoutTest, IndexSettersClampAndIgnoreBadIndices) {
  FakeClock clock;
  PixelFontDocument doc("T", 5, 6, 1);
  // The weight setters take the value first and the index second; the shift and gap setters take
  // the index first. Weights are held to 1 to 4, so 0 is stored as 1 and 7 as 4.
  doc.setColumnWeight(0, 0);
  doc.setColumnWeight(7, 1);
  doc.setRowWeight(3, 5);
  EXPECT_EQ(doc.columnWeights, (std::vector<std::int64_t>{1, 4, 1, 1, 1}));
  EXPECT_EQ(doc.rowWeights[5], 3);

  // Shifts are rounded to quarters, halves away from zero, and held to -2 to 2: -0.375 is -1.5
  // quarters, which becomes -2 quarters, or -0.5. Gaps below round alike but start at 0.
  const double shifts[][2] = {{0.3, 0.25}, {-0.375, -0.5}, {2.6, 2}, {0.125, 0.25}, {-0.125, -0.25}, {0.1, 0}, {-9, -2}};
  for (auto [given, stored] : shifts) {
    doc.setRowBoundaryShift(6, given);
    EXPECT_EQ(doc.rowBoundaryShifts[6], stored) << given;
  }
  const double gaps[][2] = {{-0.5, 0}, {0.1, 0}, {0.13, 0.25}, {3, 2}, {0.75, 0.75}, {0.875, 1}};
  for (auto [given, stored] : gaps) {
    doc.setColumnGap(5, given);
    doc.setRowGap(0, given);
    EXPECT_EQ(doc.columnGaps[5], stored) << given;
    EXPECT_EQ(doc.rowGaps[0], stored) << given;
  }
  // NaN compares false with every bound, so a plain clamp could let it through; the list must keep
  // a number.
  doc.setRowBoundaryShift(1, std::nan(""));
  EXPECT_EQ(doc.rowBoundaryShifts[1], 0.0);

  const PixelFontDocument before = doc;
  clock.advance();
  doc.setColumnWeight(2, 5);  // index equal to the number of columns
  doc.setRowWeight(2, -1);
  doc.setRowBoundaryShift(7, 1);
  doc.setRowBoundaryShift(-1, 1);
  doc.setColumnGap(6, 1);
  doc.setRowGap(7, 1);
  EXPECT_EQ(doc, before);  // modifiedAt included

  const Date now = clock.advance();
  // Column 0 already has weight 1: a valid index stamps the document even when the value stays the
  // same.
  doc.setColumnWeight(1, 0);
  EXPECT_EQ(doc.modifiedAt, now);
}

TEST(DocumentLayoutTest, ShiftPresets) {
  PixelFontDocument doc("T", 5, 11, 2);
  // The ramp is zero at edge 5, half of 11 rounded down, and grows by the step with each edge away
  // from it: edge 0 gets 5 × 0.25 = 1.25. With a step of 1 it would get 5 and is held to 2.
  doc.rampRowShifts(0.25);
  EXPECT_EQ(doc.rowBoundaryShifts, (std::vector<double>{1.25, 1, 0.75, 0.5, 0.25, 0, -0.25, -0.5, -0.75, -1, -1.25, -1.5}));
  doc.rampRowShifts(1.0);
  EXPECT_EQ(doc.rowBoundaryShifts, (std::vector<double>{2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2}));
  doc.alternateRowShifts(0.5);
  EXPECT_EQ(doc.rowBoundaryShifts, (std::vector<double>{0, 0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0, 0.5}));

  PixelFontDocument four("T", 5, 4, 1);
  four.arcRowShifts(1.0);
  EXPECT_EQ(four.rowBoundaryShifts, (std::vector<double>{0, 0.75, 1, 0.75, 0}));

  // The list setter keeps any length it is given.
  four.setRowBoundaryShifts({0.3, 5});
  EXPECT_EQ(four.rowBoundaryShifts, (std::vector<double>{0.25, 2}));
  // Edges beyond the stored list count as 0, so two entries still give one value for each of the
  // five edges.
  EXPECT_EQ(four.rowShiftUnits(100), (std::vector<std::int64_t>{25, 200, 0, 0, 0}));
}

TEST(DocumentLayoutTest, GapPresets) {
  PixelFontDocument doc("T", 5, 4, 1);
  EXPECT_FALSE(doc.hasGaps());
  doc.setUniformGaps(0.25);
  EXPECT_EQ(doc.columnGaps, (std::vector<double>{0, 0.25, 0.25, 0.25, 0.25, 0}));
  EXPECT_EQ(doc.rowGaps, (std::vector<double>{0, 0.25, 0.25, 0.25, 0}));
  EXPECT_TRUE(doc.hasGaps());
  // Every second inner edge gets the gap, which leaves the columns in pairs: edges 2 and 4 of five
  // columns. With four rows, edge 4 is the outer margin and stays 0.
  doc.setPairedGaps(0.5);
  EXPECT_EQ(doc.columnGaps, (std::vector<double>{0, 0, 0.5, 0, 0.5, 0}));
  EXPECT_EQ(doc.rowGaps, (std::vector<double>{0, 0, 0.5, 0, 0}));
  doc.setUniformGaps(-1);
  EXPECT_FALSE(doc.hasGaps());
  doc.setRowGap(4, 0.25);  // a margin counts too
  EXPECT_TRUE(doc.hasGaps());
}

TEST(DocumentLayoutTest, Units) {
  PixelFontDocument doc("T", 5, 4, 1);
  struct Case {
    double width;
    std::int64_t units;
  };
  // Widths come out as even numbers, so that half of one is whole: 0.35 × 100 / 2 = 17.5 rounds to
  // 18 and gives 36.
  for (Case c : {Case{0.35, 36}, Case{0.12, 12}, Case{0.02, 2}, Case{0.05, 6}, Case{0.5, 50}, Case{1.0, 100}, Case{0.03, 4}}) {
    doc.strokeWidth = c.width;
    doc.cutWidth = c.width;
    EXPECT_EQ(doc.strokeWidthUnits(100), c.units) << c.width;
    EXPECT_EQ(doc.cutWidthUnits(100), c.units) << c.width;
  }
  doc.cutWidth = 0.12;
  EXPECT_EQ(doc.cutWidthUnits(1000), 120);
  EXPECT_EQ(doc.cutWidthUnits(10), 2);

  doc.setRowBoundaryShifts({0.25, -0.5, 0, 1.75, 0});
  EXPECT_EQ(doc.rowShiftUnits(100), (std::vector<std::int64_t>{25, -50, 0, 175, 0}));
  EXPECT_EQ(doc.rowShiftUnits(10), (std::vector<std::int64_t>{3, -5, 0, 18, 0}));  // halves away from zero
  EXPECT_EQ(doc.rowShiftExtents(), (PixelFontDocument::ShiftExtents{0.5, 1.75, 2.25}));
  // Extents are measured from zero, so a list with no negative shift has 0 on that side, not its
  // smallest entry.
  doc.setRowBoundaryShifts({0.5, 0.25});
  EXPECT_EQ(doc.rowShiftExtents(), (PixelFontDocument::ShiftExtents{0, 0.5, 0.5}));
  doc.setRowBoundaryShifts({});
  EXPECT_EQ(doc.rowShiftExtents(), (PixelFontDocument::ShiftExtents{0, 0, 0}));

  doc.leftBearingQuarters["a"] = -3;
  // Stored under the composed é and looked up below in its decomposed spelling: both must reach
  // the same entry. A quarter is 25 units here, so 5 gives 125.
  doc.rightBearingQuarters["\u00E9"] = 5;
  EXPECT_EQ(doc.leftBearingUnits("a"), -75);
  EXPECT_EQ(doc.rightBearingUnits("e\u0301"), 125);
  EXPECT_EQ(doc.leftBearingUnits("b"), 0);
}

TEST(DocumentLayoutTest, MetricLines) {
  PixelFontDocument doc("T", 5, 8, 2);  // row edge 6 is the baseline
  EXPECT_TRUE(doc.metricLines().empty());
  doc.glyphs["p"] = inkGrid(5, 8, {{0, 3}, {0, 5}});  // does not reach below the baseline
  EXPECT_TRUE(doc.metricLines().empty());
  doc.glyphs["x"] = inkGrid(5, 8, {{0, 3}, {0, 5}});
  doc.glyphs["H"] = inkGrid(5, 8, {{0, 1}, {0, 5}});
  doc.glyphs["p"] = inkGrid(5, 8, {{0, 3}, {0, 7}});
  using Line = PixelFontDocument::MetricLine;
  // The lines come in the order x, H, p, whatever order the glyphs were added in. A top line lies
  // on the upper edge of the highest row, the p line on the lower edge of the lowest: row 7 gives
  // edge 8.
  EXPECT_EQ(doc.metricLines(), (std::vector<Line>{{"x", 3, false}, {"H", 1, false}, {"p", 8, true}}));

  doc.glyphs["x"] = inkGrid(5, 8, {{0, 6}});  // top on row edge 6: the baseline itself
  doc.glyphs["H"] = PixelGrid(5, 8);
  doc.glyphs["H"].addPath({{0, 2}, {0, 4}}, false, false);  // path points count
  doc.glyphs["p"] = inkGrid(5, 8, {{0, 6}});                // row 6 lies below the baseline
  EXPECT_EQ(doc.metricLines(), (std::vector<Line>{{"H", 2, false}, {"p", 7, true}}));
}

TEST(DocumentLayoutTest, CoverageAtAWeight) {
  PixelFontDocument doc("T", 5, 6, 1);
  // Coverage runs in two straight parts that meet at weight 400 with 1.0, and stays flat below 100
  // and above 900: 250 is halfway from 0.55 to 1.0.
  EXPECT_DOUBLE_EQ(doc.coverage(250), 0.775);
  EXPECT_EQ(doc.coverage(1000), doc.coverageMax);
  EXPECT_EQ(doc.coverage(900), doc.coverageMax);
  EXPECT_EQ(doc.coverage(400), 1.0);
  EXPECT_EQ(doc.coverage(100), 0.55);
  EXPECT_EQ(doc.coverage(50), 0.55);
  EXPECT_DOUBLE_EQ(doc.coverage(650), 1.15);
}

TEST(DocumentLayoutTest, ShapeSignatureFollowsOnlyTheShapingSettings) {
  PixelFontDocument doc("T", 5, 6, 1);
  const std::int64_t base = doc.shapeSignature();
  // Each change is made to a fresh copy, so one setting at a time is compared with the base
  // signature.
  const auto changed = [&doc, base](auto change) {
    PixelFontDocument d = doc;
    change(d);
    return d.shapeSignature() != base;
  };
  EXPECT_TRUE(changed([](PixelFontDocument& d) { d.cutWidth = 0.2; }));
  EXPECT_TRUE(changed([](PixelFontDocument& d) { d.pixelShape = PixelShapeKind::circle; }));
  EXPECT_TRUE(changed([](PixelFontDocument& d) { d.silhouetteStyle = SilhouetteStyle::chamfer; }));
  EXPECT_TRUE(changed([](PixelFontDocument& d) { d.customBlock.setInk(false, 3, 0); }));
  EXPECT_TRUE(changed([](PixelFontDocument& d) { d.setRowGap(1, 0.25); }));
  EXPECT_TRUE(changed([](PixelFontDocument& d) { d.rowBoundaryShifts.push_back(0); }));
  EXPECT_FALSE(changed([](PixelFontDocument& d) { d.coverageMin = 0.3; }));
  EXPECT_FALSE(changed([](PixelFontDocument& d) { d.coverageMax = 1.5; }));
  EXPECT_FALSE(changed([](PixelFontDocument& d) { d.glyphs["a"] = PixelGrid(5, 6); }));
  EXPECT_FALSE(changed([](PixelFontDocument& d) { d.touch(); }));
  // Negative zero equals zero but has other bits; writing it must not look like a change.
  EXPECT_FALSE(changed([](PixelFontDocument& d) { d.coverageBalance = -0.0; }));
}

}  // namespace
}  // namespace kadrill
