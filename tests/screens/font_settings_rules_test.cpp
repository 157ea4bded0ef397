// The font settings form without widgets: which sections it shows, its texts, the operations its
// buttons and pickers run (and how often they write), the grid-shape drawing, the custom block
// editor's pointer handling, and the colour, tilt and gaps sections' texts, colour bytes and the
// presses that change nothing and so never write.

#include "screens/font_settings/font_settings_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "screens/font_settings/gaps_section.h"
#include "screens/font_settings/palette_section.h"
#include "screens/font_settings/tilt_section.h"

using namespace kadrill;
using namespace kadrill::font_settings;

namespace {

// A document held in the test behind a binding that counts its writes.
struct Held {
  // The arguments after the name are width, height and descender rows, so a test that needs
  // another size replaces the whole document.
  PixelFontDocument document{"Test Sans", 8, 12, 2};
  int writes = 0;

  Binding binding() {
    // Both lambdas hold a pointer to this object, so the binding must not outlive it, and copying
    // or moving the holder leaves the binding on the old one. The getter returns a copy, so an
    // operation changes the held document only through the setter, where the write is counted.
    Binding b;
    b.get = [this] { return document; };
    b.set = [this](const PixelFontDocument& value) {
      document = value;
      ++writes;
    };
    return b;
  }
};

// A fixed early date to set before an operation: if it is still there afterwards the operation did
// not date the font, and a greater date means it did.
Date past() { return Date{1'000'000}; }

// A font of 5 × 7 cells with one descender row.
Held smallFont() {
  Held held;
  // The assignment bypasses the binding, so the write count is still 0 when the holder is
  // returned.
  held.document = PixelFontDocument("Test Sans", 5, 7, 1);
  return held;
}

// The grid takes its size from the font, so the glyph fits whatever document it is put into.
PixelGrid withPath(const PixelFontDocument& font) {
  PixelGrid grid(font.gridWidth, font.gridHeight);
  grid.addPath({{0, 0}, {2, 2}}, false, false);
  return grid;
}

}  // namespace

TEST(FontSettingsSections, PathsSectionFollowsUprightPathsOnly) {
  PixelFontDocument font("A", 8, 12, 2);
  // Eleven of the twelve sections show without a condition here; the Paths section is the one that
  // comes and goes.
  EXPECT_EQ(visibleSections(font).size(), 11u);
  font.italicGlyphs["a"] = withPath(font);
  EXPECT_EQ(visibleSections(font).size(), 11u) << "paths in italic glyphs do not count";
  font.glyphs["a"] = withPath(font);
  const auto sections = visibleSections(font);
  ASSERT_EQ(sections.size(), 12u);
  // Paths slips in between Pixel shape and Colour, so Colour moves from position 5 to 6 while
  // everything before it keeps its place.
  EXPECT_EQ(sections[4], Section::pixelShape);
  EXPECT_EQ(sections[5], Section::paths);
  EXPECT_EQ(sections[6], Section::colour);
  std::vector<std::string> headers;
  for (Section s : sections) headers.push_back(sectionHeader(s));
  EXPECT_EQ(headers, (std::vector<std::string>{"Name", "Grid", "Grid shape", "Metrics", "Pixel shape", "Paths", "Colour", "Tilt", "Gaps",
                                               "Pixel coverage", "Width & slant", "Credits"}));
  EXPECT_EQ(sectionFooter(Section::name, font), "");
  EXPECT_EQ(sectionFooter(Section::metrics, font), "");
  EXPECT_NE(sectionFooter(Section::credits, font).find("the system's font list"), std::string::npos);
}

TEST(FontSettingsCoverage, AlignmentWritesTwiceAndKeepsTheDate) {
  struct Case {
    double min, standard, max, wantMin, wantMax;
  };
  // A bound moves only if the standard value lies outside it. In the first case the minimum 0.8
  // drops to 0.6, in the second the maximum 0.5 rises to 0.6, and in the third 1.0 already lies
  // between 0.55 and 1.3, so both bounds stay.
  for (const Case c : {Case{0.8, 0.6, 1.3, 0.6, 1.3}, Case{0.4, 0.6, 0.5, 0.4, 0.6}, Case{0.55, 1.0, 1.3, 0.55, 1.3}}) {
    Held held;
    held.document.coverageMin = c.min;
    held.document.pixelCoverage = c.standard;
    held.document.coverageMax = c.max;
    held.document.modifiedAt = past();
    alignCoverageRange(held.binding());
    // The count is two even for the third case, where neither bound changes: this operation does
    // not skip writes that have no effect.
    EXPECT_EQ(held.writes, 2);
    EXPECT_DOUBLE_EQ(held.document.coverageMin, c.wantMin);
    EXPECT_DOUBLE_EQ(held.document.coverageMax, c.wantMax);
    EXPECT_EQ(held.document.modifiedAt, past());
  }
}

TEST(FontSettingsGrid, SteppersResizeThroughTheDocument) {
  Held held;
  // The limit follows the height and leaves two rows above the descenders: height 4 allows 2, and
  // height 12 below accepts 10.
  held.document.setGridSize(8, 4, 0);
  EXPECT_EQ(descenderMaximum(held.document), 2);

  held.document.setGridSize(8, 12, 10);
  ASSERT_EQ(held.document.descenderRows, 10);
  // Shrinking from 12 to 11 rows lowers the limit to 9, so the 10 descender rows have to be cut in
  // the same step or the document would break its own rule.
  setGridHeight(held.binding(), 11);
  EXPECT_EQ(held.document.gridHeight, 11);
  EXPECT_EQ(held.document.descenderRows, 9);

  // Widening clears weights, tilt and gaps and stamps the date.
  held.document.setGridSize(8, 12, 2);
  held.document.setColumnWeight(2, 1);
  held.document.setColumnWeight(2, 3);
  held.document.rampRowShifts(0.5);
  held.document.setUniformGaps(0.25);
  // The date is set back after the setters have run, so a later date at the end can only come from
  // the width change.
  held.document.modifiedAt = past();
  setGridWidth(held.binding(), 9);
  EXPECT_EQ(held.document.gridWidth, 9);
  EXPECT_EQ(gridShapeSummaryText(held.document), "9 × 12 cells, all the same size");
  // These lists have one entry more than there are cells, because both outer edges count: 12 rows
  // give 13 boundaries and 9 columns give 10 gaps.
  EXPECT_EQ(held.document.rowBoundaryShifts, std::vector<double>(13, 0.0));
  EXPECT_EQ(held.document.columnGaps, std::vector<double>(10, 0.0));
  EXPECT_GT(held.document.modifiedAt, past());

  // The stepper labels have no singular form, unlike the corner size text, which tells "1 cell"
  // from "2.5 cells".
  EXPECT_EQ(gridWidthLabel(1), "Width: 1 cells");
  EXPECT_EQ(descenderLabel(2), "Descenders: 2 rows");
  EXPECT_EQ(spaceLabel(3), "Space: 3 cells");
}

TEST(FontSettingsGrid, SummaryTexts) {
  struct Case {
    std::vector<int> wideColumns, tallRows;
    std::string text;
  };
  // Each direction is counted and put in the singular or plural by itself. A direction without
  // larger cells is left out, and the comma appears only when both are present.
  const std::vector<Case> cases = {
      {{}, {}, "8 × 12 cells, all the same size"},
      {{1}, {}, "8 × 12 cells · 1 wider column"},
      {{}, {4}, "8 × 12 cells · 1 taller row"},
      {{1, 5}, {0, 3, 7}, "8 × 12 cells · 2 wider columns, 3 taller rows"},
  };
  for (const Case& c : cases) {
    PixelFontDocument font("A", 8, 12, 2);
    // The weights go straight into the lists, so nothing else in the document changes. Weight 2
    // and weight 3 both count once as larger than the normal 1; the summary does not tell how much
    // larger.
    for (int i : c.wideColumns) font.columnWeights[static_cast<std::size_t>(i)] = 2;
    for (int i : c.tallRows) font.rowWeights[static_cast<std::size_t>(i)] = 3;
    EXPECT_EQ(gridShapeSummaryText(font), c.text);
    // The reset button and the summary must agree: it is enabled exactly when the text names at
    // least one wider column or taller row.
    EXPECT_EQ(canResetToEven(font), !c.wideColumns.empty() || !c.tallRows.empty());
  }
}

TEST(FontSettingsGrid, ResetToEvenIgnoresTiltButClearsItWithOneStampedWrite) {
  Held held;
  held.document.rampRowShifts(0.5);
  held.document.setUniformGaps(0.25);
  EXPECT_FALSE(canResetToEven(held.document)) << "tilt and gaps alone do not enable the button";

  // One uneven column is enough to enable the reset, which then also clears the tilt and gaps set
  // above.
  held.document.columnWeights[2] = 3;
  held.document.modifiedAt = past();
  resetToEven(held.binding());
  // Weights, tilt and gaps all change in a single write, so whoever holds the binding never sees a
  // half-reset font.
  EXPECT_EQ(held.writes, 1);
  EXPECT_EQ(held.document.columnWeights, std::vector<std::int64_t>(8, 1));
  EXPECT_EQ(held.document.rowBoundaryShifts, std::vector<double>(13, 0.0));
  EXPECT_EQ(held.document.rowGaps, std::vector<double>(13, 0.0));
  EXPECT_GT(held.document.modifiedAt, past());
}

TEST(FontSettingsPixelShape, ValueTexts) {
  PixelFontDocument font("A", 8, 12, 2);
  // The text gives the radius as a share of half a cell, the most a corner can take: 0.25 / 0.5 is
  // 50 % and 0.05 / 0.5 is 10 %.
  for (auto [radius, text] : std::vector<std::pair<double, std::string>>{{0.25, "50 %"}, {0.5, "100 %"}, {0.05, "10 %"}, {0, "0 %"}}) {
    font.cornerRadius = radius;
    EXPECT_EQ(cornerRadiusValueText(font), text);
  }
  // Only exactly 1 takes the singular. Up to two decimals are shown and trailing zeros are
  // dropped, so 2.5 does not become 2.50.
  for (auto [size, text] : std::vector<std::pair<double, std::string>>{
           {1, "1 cell"}, {2.5, "2.5 cells"}, {0.25, "0.25 cells"}, {4, "4 cells"}, {1.75, "1.75 cells"}}) {
    font.silhouetteRadius = size;
    EXPECT_EQ(cornerSizeValueText(font), text);
  }
  EXPECT_EQ(pixelShapeLabel(PixelShapeKind::custom), "Custom block");
  font.pixelShape = PixelShapeKind::custom;
  // Only the first 22 characters are compared, so the rest of the footer can be reworded without
  // touching this test.
  EXPECT_EQ(pixelShapeFooter(font).substr(0, 22), "The block shape is sta");
}

TEST(FontSettingsPixelShape, GlyphCornerChoiceWritesAndStartsAtOneCell) {
  Held held;
  held.document.modifiedAt = past();
  // An empty choice stands for Off, which is how a new document starts.
  EXPECT_EQ(glyphCornerChoice(held.document), std::nullopt);
  EXPECT_EQ(glyphCornersNote(held.document), "Rounds or chamfers the corners of the whole glyph shape — not of each pixel.");
  held.document.pixelShape = PixelShapeKind::rounded;
  // With Off selected the note depends on the pixel shape; once a corner style is active, the
  // general text returns even for rounded pixels, as checked below.
  EXPECT_EQ(glyphCornersNote(held.document), "Off: the glyph shape follows the pixel corner radius.");

  setGlyphCornerChoice(held.binding(), SilhouetteStyle::chamfer);
  // One write is for the style and one for the size, which goes from 0 to 1 because a style with
  // size 0 would still read as Off.
  EXPECT_EQ(held.writes, 2);
  EXPECT_EQ(held.document.silhouetteStyle, SilhouetteStyle::chamfer);
  EXPECT_EQ(held.document.silhouetteRadius, 1);
  EXPECT_EQ(glyphCornersNote(held.document), "Rounds or chamfers the corners of the whole glyph shape — not of each pixel.");

  held.document.silhouetteRadius = 2.5;
  held.writes = 0;
  setGlyphCornerChoice(held.binding(), SilhouetteStyle::softChamfer);
  // The size 2.5 is already above 0 and is kept, so only the style is written.
  EXPECT_EQ(held.writes, 1);
  EXPECT_EQ(held.document.silhouetteRadius, 2.5);
  setGlyphCornerChoice(held.binding(), std::nullopt);
  EXPECT_EQ(held.document.silhouetteRadius, 0);
  // Off is stored as size 0 alone; the last style stays in the document but no longer counts as
  // the choice.
  EXPECT_EQ(held.document.silhouetteStyle, SilhouetteStyle::softChamfer);
  setGlyphCornerChoice(held.binding(), SilhouetteStyle::round);
  EXPECT_EQ(held.document.silhouetteStyle, SilhouetteStyle::round);
  EXPECT_EQ(held.document.silhouetteRadius, 1) << "Off discards the size";
  // None of the four choices dates the font, so a change made through this picker leaves the
  // modification date alone.
  EXPECT_EQ(held.document.modifiedAt, past());

  held.document.silhouetteRadius = std::numeric_limits<double>::quiet_NaN();
  // NaN compares false with every number, so a size that is not a number has to fall on the Off
  // side instead of showing a style.
  EXPECT_EQ(glyphCornerChoice(held.document), std::nullopt);
}

TEST(FontSettingsOutline, CapAndTexts) {
  struct Case {
    double outline, coverage;
    std::string value;
    double effective;
    std::string note;
  };
  // The numbers fit a cap of 0.45 times the coverage, at most 0.4. Coverage 0.6 gives 0.27, so
  // 0.25 passes and 0.3 is cut; coverage 1 would give 0.45 and is held at 0.4. Coverage 0.05
  // yields 0.045, as if it were 0.1.
  const std::vector<Case> cases = {
      {0, 1, "Off", 0, ""},
      {0.4, 1, "0.4 cells", 0.4, ""},
      {0.25, 0.6, "0.25 cells", 0.25, ""},
      {0.3, 0.6, "0.3 cells", 0.27, "Capped by the pixel coverage: 0.27 cells take effect."},
      {0.6, 1, "0.6 cells", 0.4, "Capped by the pixel coverage: 0.4 cells take effect."},
      {0.2, 0.05, "0.2 cells", 0.045, "Capped by the pixel coverage: 0.05 cells take effect."},
  };
  for (const Case& c : cases) {
    PixelFontDocument font("A", 8, 12, 2);
    font.outlineWidth = c.outline;
    font.pixelCoverage = c.coverage;
    // The value text shows the width as set, not the capped one; only the note tells what takes
    // effect, rounded to two decimals, so 0.045 reads 0.05.
    EXPECT_EQ(outlineValueText(font), c.value);
    EXPECT_NEAR(effectiveOutlineWidth(font), c.effective, 1e-12);
    // A missing note is compared as an empty string, which lets uncapped rows share the table.
    EXPECT_EQ(outlineCapNote(font).value_or(""), c.note) << c.outline << " at " << c.coverage;
  }
}

TEST(FontSettingsPaths, CountAndStrokeText) {
  PixelFontDocument font("A", 8, 12, 2);
  for (const char* key : {"a", "b", "c"}) font.glyphs[key] = withPath(font);
  PixelGrid twoPaths = withPath(font);
  twoPaths.addPath({{1, 1}, {3, 1}}, false, false);
  font.glyphs["d"] = twoPaths;
  font.italicGlyphs["e"] = withPath(font);
  // Glyphs are counted, not paths: "d" has two paths and counts once, and the italic "e" is left
  // out, which makes a, b, c and d.
  EXPECT_EQ(glyphsWithPathsCount(font), 4);
  font.strokeWidth = 0.35;
  EXPECT_EQ(strokeWidthText(font), "0.35");
  font.strokeWidth = 0.123456;
  // The text is rounded to two decimals; the stored width keeps its full precision.
  EXPECT_EQ(strokeWidthText(font), "0.12");
}

TEST(FontSettingsCoverage, PercentBalanceAndAxisTexts) {
  for (auto [value, text] :
       std::vector<std::pair<double, std::string>>{{1.0, "100 %"}, {0.55, "55 %"}, {1.3, "130 %"}, {0.125, "13 %"}, {0.2, "20 %"}}) {
    // Halves round up: 0.125 is 12.5 % and reads 13 %. Plain printf rounding goes to the even
    // neighbour and would give 12 %.
    EXPECT_EQ(percentText(value), text);
  }
  PixelFontDocument font("A", 8, 12, 2);
  struct Case {
    double balance;
    std::string text;
    bool note;
  };
  // The sign picks the word: positive is wider and keeps its plus, negative is taller and loses
  // its minus. The text works on the rounded percentage and the note on the raw value, so 0.001
  // reads "even" and still has a note.
  for (const Case& c : {Case{0, "even", false}, Case{0.12, "+12 % wider", true}, Case{-0.35, "35 % taller", true},
                        Case{-0.125, "13 % taller", true}, Case{0.001, "even", true}}) {
    font.coverageBalance = c.balance;
    EXPECT_EQ(balanceValueText(font), c.text);
    EXPECT_EQ(balanceNote(font).has_value(), c.note) << c.balance;
  }
  EXPECT_EQ(widthNarrowLabel(30), "Width narrow: 30 %");
  EXPECT_EQ(widthWideLabel(125), "Width wide: 125 %");
  EXPECT_EQ(slantLabel(15), "Slant max.: 15°");
  font.slantMaxDegrees = 20;
  const std::string footer = widthSlantFooter(font);
  // The first sign is the typographic minus U+2212, so a search with an ordinary hyphen would not
  // match.
  EXPECT_NE(footer.find("\u221220° (italic) to +20° (backslant)."), std::string::npos);
  // The form gets its footer through the section lookup, which must pass this text on unchanged.
  EXPECT_EQ(sectionFooter(Section::widthSlant, font), footer);
  EXPECT_EQ(copyrightPlaceholder(2026), "© 2026 …");
}

TEST(FontSettingsGridShapeDrawing, LinesFollowWeightsGapsAndMargins) {
  PixelFontDocument font("A", 8, 11, 2);
  GridShapeLines even = gridShapeLines(font, 54, 62);
  // Without gaps there is one line more than there are cells: 9 for 8 columns and 12 for 11 rows.
  ASSERT_EQ(even.vertical.size(), 9u);
  ASSERT_EQ(even.horizontal.size(), 12u);
  // 800 × 1100 units scaled by min(54/800, 62/1100) and centred.
  const double s = std::min(54.0 / 800, 62.0 / 1100);
  // The height is the limit here, 62 / 1100 ≈ 0.0564 against 54 / 800 = 0.0675. The drawing is
  // about 45.1 wide, which leaves some 4.5 on either side and no margin above.
  EXPECT_NEAR(even.vertical.front().x1, (54 - 800 * s) / 2, 1e-9);
  EXPECT_NEAR(even.horizontal.front().y1, (62 - 1100 * s) / 2, 1e-9);
  EXPECT_NEAR(even.vertical[1].x1 - even.vertical[0].x1, 100 * s, 1e-9);

  font.columnGaps[4] = 0.25;  // between columns 3 and 4
  // The canvas is exactly as large as the content, 8 × 100 + 0.25 × 100 = 825 by 1100, so the
  // scale is 1 and distances can be read as units.
  GridShapeLines gap = gridShapeLines(font, 825, 1100);
  ASSERT_EQ(gap.vertical.size(), 10u);
  EXPECT_NEAR(gap.vertical[5].x1 - gap.vertical[4].x1, 25, 1e-9);

  PixelFontDocument wide("B", 3, 4, 0);
  wide.columnWeights[1] = 2;
  // With weights 1, 2, 1 the columns take 100, 200 and 100 units, so the middle one is twice as
  // wide as its neighbour.
  GridShapeLines weighted = gridShapeLines(wide, 400, 400);
  ASSERT_EQ(weighted.vertical.size(), 4u);
  EXPECT_NEAR(weighted.vertical[2].x1 - weighted.vertical[1].x1, 2 * (weighted.vertical[1].x1 - weighted.vertical[0].x1), 1e-9);

  PixelFontDocument margins("C", 3, 4, 0);
  margins.columnGaps = {0.5, 0, 0, 0.5};
  // The margins count towards the total of 50 + 300 + 50 = 400, so the scale is 1. Lines stand at
  // 50, 150, 250, 350 and 400, which spans 350.
  GridShapeLines band = gridShapeLines(margins, 400, 400);
  ASSERT_EQ(band.vertical.size(), 5u) << "no line at 0 before the left margin, two at the right margin";
  EXPECT_NEAR(band.vertical.back().x1 - band.vertical.front().x1, 350 * (400.0 / 400), 1e-9);

  PixelFontDocument empty("D", 3, 4, 0);
  empty.columnWeights.clear();
  empty.columnGaps.clear();
  // Clearing only the column lists removes the lines of both directions, although the row lists
  // are still filled.
  EXPECT_TRUE(gridShapeLines(empty, 54, 62).vertical.empty());
  EXPECT_TRUE(gridShapeLines(empty, 54, 62).horizontal.empty());
}

TEST(FontSettingsBlockEditor, DragModeComesFromTheFirstCellInsideTheBlock) {
  PixelGrid block = BlockEditorModel::clearPreset();
  // Ink is addressed as column, then row; this is the cell hit below by x 25 and y 5 at a cell
  // size of 10.
  block.setInk(true, 2, 0);
  int writes = 0;
  auto get = [&] { return block; };
  auto set = [&](const PixelGrid& g) {
    block = g;
    ++writes;
  };
  const double c = BlockEditorModel::cellSize(80, 100);
  // The shorter side decides, shared among eight cells: 80 / 8 = 10, while the height of 100
  // leaves space over.
  ASSERT_EQ(c, 10);

  BlockEditorModel editor;
  editor.paintCell(get, set, -30, 5, c);  // outside: nothing, mode still open
  EXPECT_EQ(writes, 0);
  // The drag has no mode until it touches a cell of the block, so a press that begins outside does
  // not settle whether it paints or erases.
  EXPECT_FALSE(editor.dragValue());
  editor.paintCell(get, set, -5, -5, c);  // less than a cell above and left: cell (0, 0)
  EXPECT_TRUE(block.isInk(0, 0));
  editor.paintCell(get, set, 25, 5, c);  // already inked: stays inked, still written
  EXPECT_TRUE(block.isInk(2, 0));
  EXPECT_EQ(writes, 2);
  editor.paintCell(get, set, 80, 5, c);  // beyond the right edge of an 8 × 8 block
  EXPECT_EQ(writes, 2);
  // Ending the drag drops its mode; without this call the next stroke would go on painting instead
  // of reading its own first cell.
  editor.endDrag();

  editor.paintCell(get, set, 25, 5, c);  // starts on ink: erases
  EXPECT_FALSE(block.isInk(2, 0));
  // This cell follows the erase mode set by the previous one; its own state is not consulted.
  editor.paintCell(get, set, 5, 5, c);
  EXPECT_FALSE(block.isInk(0, 0));
  editor.endDrag();

  PixelGrid small(4, 4);
  // The cell size still assumes eight columns, so x 55 falls on column 5, which a block of four
  // columns does not have.
  editor.paintCell([&] { return small; }, [&](const PixelGrid& g) { small = g; }, 55, 5, c);
  EXPECT_TRUE(small.isEmpty()) << "positions over cells the block lacks are ignored";
}

TEST(FontSettingsBlockEditor, CanvasWithoutAreaIgnoresThePointer) {
  PixelGrid block = BlockEditorModel::clearPreset();
  int writes = 0;
  BlockEditorModel editor;
  const double c = BlockEditorModel::cellSize(0, 0);
  const double inf = std::numeric_limits<double>::infinity();
  // Dividing by a cell size of zero gives infinity or NaN, and converting either to an integer is
  // undefined in C++. Such positions must be turned away before the conversion.
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {5, 5}, {-1, 3}, {inf, 1}, {1e300, 1e300}}) {
    editor.paintCell([&] { return block; }, [&](const PixelGrid&) { ++writes; }, x, y, c);
  }
  EXPECT_EQ(writes, 0);
  // The cell size is valid in the next two checks, so the position itself must be rejected: 1e300
  // / 10 fits no integer, and NaN has no cell.
  EXPECT_FALSE(BlockEditorModel::cellAt(block, 1e300, 0, 10));
  EXPECT_FALSE(BlockEditorModel::cellAt(block, std::nan(""), 0, 10));
  EXPECT_FALSE(BlockEditorModel::cellAt(block, 0, 0, -1));
}

TEST(FontSettingsBlockEditor, PresetsAreFixedEightByEightGrids) {
  const PixelGrid fill = BlockEditorModel::fillPreset();
  EXPECT_EQ(fill.width, 8);
  // A row is stored as one integer with a bit for each column, so 0xFF is a full row of eight
  // cells.
  EXPECT_EQ(fill.rows, std::vector<std::uint64_t>(8, 0xFF));
  EXPECT_TRUE(fill.styles.empty());
  EXPECT_EQ(BlockEditorModel::clearPreset(), PixelGrid(8, 8));
  const PixelGrid diamond = BlockEditorModel::diamondPreset();
  EXPECT_EQ(diamond.rows, (std::vector<std::uint64_t>{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}));
}

// ---- colour, tilt and gaps

TEST(FontSettingsSectionRules, PressesThatChangeNothingNeverWrite) {
  // A random id stands for an entry deleted while its control was still on screen.
  const Uuid gone = Uuid::random();
  struct Case {
    const char* what;
    std::function<void(const FontBinding&)> press;
  };
  // Seven rows have eight boundaries, 0 to 7, so index 8 is the first one past the end for both
  // the shift and the gap cases.
  for (const Case& c : {
           Case{"Straight on straight rows", [](const auto& b) { applyTiltPreset(b, TiltPreset::straight); }},
           Case{"None without gaps", [](const auto& b) { applyGapPreset(b, GapPreset::none); }},
           Case{"shift of a boundary past the end", [](const auto& b) { incrementBoundaryShift(b, 8); }},
           Case{"gap decrement at 0", [](const auto& b) { decrementGap(b, GapAxis::rows, 3); }},
           Case{"gap of a line past the end", [](const auto& b) { incrementGap(b, GapAxis::rows, 8); }},
           Case{"removing an entry that is gone", [&](const auto& b) { removeColour(b, gone); }},
           Case{"colouring an entry that is gone",
                [&](const auto& b) {
                  setSlotColour(b, gone, ColourComponents{1, 0, 0, 1});
                }},
       }) {
    // Every case gets its own font, so a write can be traced to the one press named in the
    // message.
    Held plain = smallFont();
    c.press(plain.binding());
    EXPECT_EQ(plain.writes, 0) << c.what << " on a new font";
  }
  Held ends = smallFont();
  // Shifts end at 2 and -2, and gaps at 2. Each value sits on its limit, and the step that follows
  // tries to go beyond it.
  ends.document.rowBoundaryShifts[1] = 2;
  ends.document.rowBoundaryShifts[2] = -2;
  ends.document.columnGaps[1] = 2;
  incrementBoundaryShift(ends.binding(), 1);
  decrementBoundaryShift(ends.binding(), 2);
  incrementGap(ends.binding(), GapAxis::columns, 1);
  EXPECT_EQ(ends.writes, 0) << "steps past the ends";

  // Straight after a tilt, and None after gaps, write once each and date the font.
  ends.document.modifiedAt = Date{1'000'000};
  applyTiltPreset(ends.binding(), TiltPreset::straight);
  applyGapPreset(ends.binding(), GapPreset::none);
  // The count was still 0 before these two presses, so it stands for one write each.
  EXPECT_EQ(ends.writes, 2);
  EXPECT_GT(ends.document.modifiedAt, (Date{1'000'000}));
  EXPECT_EQ(ends.document.rowBoundaryShifts, std::vector<double>(8, 0.0));
  EXPECT_EQ(ends.document.columnGaps, std::vector<double>(6, 0.0));
}

TEST(FontSettingsSectionRules, PickedComponentsBecomeBytes) {
  struct Case {
    double component;
    int byte;
  };
  // A component is multiplied by 255, rounded and held within 0 to 255: 0.5 gives 127.5 and
  // becomes 128, 0.8 gives 204, 1.2 is cut to 255. NaN needs its own answer, 0, since it cannot be
  // converted to an integer.
  for (const Case& c : {Case{0.5, 128}, Case{1.2, 255}, Case{-0.1, 0}, Case{0, 0}, Case{1, 255}, Case{0.8, 204}, Case{2.0 / 510, 1},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    const PixelColor colour = fromColor(ColourComponents{c.component, 0, 0, c.component});
    EXPECT_EQ(colour.red, c.byte) << c.component;
    EXPECT_EQ(colour.alpha, c.byte) << c.component;
  }
  const PixelColor black = fromColor(std::nullopt);
  EXPECT_EQ(black.hexString(), "#000000") << "a colour without an sRGB form is opaque black";
  // Every conversion creates a new id, so equal colours remain separate palette entries and a
  // caller that recolours an entry must take care of the id itself.
  EXPECT_NE(fromColor(ColourComponents{}).id, fromColor(ColourComponents{}).id);

  // The well reads bytes over 255, and a vanished entry as fully transparent.
  PixelFontDocument font("A", 5, 7, 1);
  font.palette = {PixelColor(255, 204, 0, 128)};
  EXPECT_EQ(slotColour(font, font.palette[0].id), (ColourComponents{1, 0.8, 0, 128 / 255.0}));
  // Alpha 0 marks the missing entry; it differs from the opaque black used for a colour that
  // cannot be converted.
  EXPECT_EQ(slotColour(font, Uuid::random()), (ColourComponents{0, 0, 0, 0}));
}

TEST(FontSettingsSectionRules, CandidatesFollowThePaletteLengthModuloEight) {
  PixelFontDocument font("A", 5, 7, 1);
  std::vector<std::string> offered;
  // The palette length runs from 0 to 8 over nine rounds. At length 8 the index wraps to 0, so the
  // ninth offer equals the first.
  for (int i = 0; i < 9; ++i) {
    const PixelColor next = nextColour(font);
    offered.push_back(next.hexString());
    font.palette.push_back(font.palette.empty() ? next : font.palette.front());  // what is there does not matter
  }
  EXPECT_EQ(offered,
            (std::vector<std::string>{"#0900FF", "#FF3B30", "#FFCC00", "#34C759", "#AF52DE", "#FF9500", "#00C7BE", "#8E8E93", "#0900FF"}));
  // The palette now holds nine entries, one over the limit of eight; the list itself does not
  // enforce that limit, only the button does.
  EXPECT_FALSE(canAddColour(font));
  EXPECT_EQ(paletteFooter().substr(paletteFooter().rfind("\n\n") + 2), "Up to 8 palette colours, 9 counting the text colour.");
}

TEST(FontSettingsSectionRules, LineTexts) {
  struct Label {
    std::int64_t index, count;
    std::string title, label;
  };
  // The first and last index are the margins, and the title decides between left and right or top
  // and bottom. Inner lines name the cells on either side counted from 1, so index 6 lies between
  // rows 6 and 7.
  for (const Label& c : {Label{0, 6, "Columns", "Margin left"}, Label{5, 6, "Columns", "Margin right"}, Label{1, 6, "Columns", "1 | 2"},
                         Label{0, 8, "Rows", "Margin top"}, Label{7, 8, "Rows", "Margin bottom"}, Label{6, 8, "Rows", "6 | 7"}}) {
    EXPECT_EQ(gapLabel(c.index, c.count, c.title), c.label);
  }
  struct Count {
    std::vector<double> gaps;
    std::string text;
  };
  // Only gaps other than 0 are counted, so five entries with one zero give 4. An empty list reads
  // the same as one without gaps.
  for (const Count& c :
       {Count{{0, 0, 0}, "ohne"}, Count{{0.5, 0, 0}, "1 Fuge"}, Count{{0.25, 0.25, 0, 0.25, 0.25}, "4 Fugen"}, Count{{}, "ohne"}}) {
    EXPECT_EQ(gapCountText(c.gaps), c.text);
  }
  struct Value {
    double value;
    std::string gap, shift;
  };
  // Both texts drop trailing zeros, but only the shift puts a plus before positive values; zero
  // has no sign in either.
  for (const Value& c : {Value{0, "0", "0"}, Value{0.75, "0.75", "+0.75"}, Value{1, "1", "+1"}, Value{2, "2", "+2"},
                         Value{-0.5, "-0.5", "-0.5"}, Value{0.3, "0.3", "+0.3"}}) {
    PixelFontDocument font("A", 5, 7, 1);
    font.rowBoundaryShifts[3] = c.value;
    EXPECT_EQ(gapValueText(c.value), c.gap);
    EXPECT_EQ(boundaryValueText(font, 3), c.shift);
    EXPECT_EQ(boundaryShifted(font, 3), c.value != 0);
  }
  PixelFontDocument font("A", 5, 7, 1);
  EXPECT_EQ(boundaryValueText(font, 8), "0") << "a boundary the list does not reach";
  // The baseline lies above the descender rows: 7 rows less 1 descender row is boundary 6.
  // Boundary 7 equals the height and is the bottom edge.
  EXPECT_EQ(boundaryLabel(font, 6), "Baseline");
  EXPECT_EQ(boundaryLabel(font, 7), "Bottom edge");
}
