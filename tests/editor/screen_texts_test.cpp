// The texts and small rules of the editor's screen around the canvas.

#include <gtest/gtest.h>

#include "editor/screen/editor_screen_texts.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

namespace Text = EditorScreenText;
using test_support::gridFromRows;

// Starts with no glyphs; the offer test counts on that for its first check, so glyphs belong in
// the tests and not here.
PixelFontDocument font(std::int64_t width = 8, std::int64_t height = 12) { return PixelFontDocument("Probe", width, height, 2); }

// Inks the first count cells row by row from the top left. With width 8 and count 20, rows 0 and 1
// are full and row 2 has four cells. Keep count within width times height, or the later cells fall
// below the grid.
PixelGrid withPixels(std::int64_t width, std::int64_t height, int count) {
  PixelGrid grid(width, height);
  for (int i = 0; i < count; ++i) grid.setInk(true, i % width, i / width);
  return grid;
}

TEST(EditorScreenText, GlyphLabelCountsInkedCellsInsideTheWidthOnly) {
  const PixelFontDocument document = font();
  EXPECT_EQ(Text::accessibilitySummary("a", document, withPixels(8, 12, 37)), "Glyph a, 8 by 12 grid, 37 pixels");
  EXPECT_EQ(Text::gridCaption(document, withPixels(8, 12, 20)), "8 \u00D7 12 GRID \u00B7 20 PIXELS");

  // Bits past the width are no pixels; shapes and regions add nothing; a glyph of paths reads 0.
  PixelGrid beyond = withPixels(8, 12, 20);
  // Columns 0 to 7 make up the width, so bits 9 and 63 are set in the stored row but lie outside
  // the glyph. A count over the whole word would give 22 instead of 20.
  beyond.rows[0] |= std::uint64_t{1} << 9 | std::uint64_t{1} << 63;
  beyond.setStyle(1, 0, 0);
  EXPECT_EQ(Text::gridCaption(document, beyond), "8 \u00D7 12 GRID \u00B7 20 PIXELS");
  PixelGrid paths(8, 12);
  paths.addPath({{0, 0}, {4, 4}}, false, false);
  EXPECT_EQ(Text::gridCaption(document, paths), "8 \u00D7 12 GRID \u00B7 0 PIXELS");
  EXPECT_EQ(Text::accessibilitySummary("x", document, PixelGrid(8, 12)), "Glyph x, 8 by 12 grid, 0 pixels");

  // The size is the font's, even while the working grid is still the 1 × 1 grid.
  EXPECT_EQ(Text::gridCaption(document, PixelGrid()), "8 \u00D7 12 GRID \u00B7 0 PIXELS");
}

TEST(EditorScreenText, SelectionSummaries) {
  // Only six rows are given for a grid twelve high. The cases with an area at row 8 need the rows
  // from there down to stay empty.
  PixelGrid grid = gridFromRows(8, 12, {"###.....", "###.....", "........", "........", "........", "......#."});
  // A region is given as column, row, width, height: the next one, 4, 1, 1, 4, is one cell wide
  // and four high and reads "1×4 cells".
  grid.addRegion(ShapeRegion{6, 5, 1, 1, PixelStyle(1)});
  grid.addRegion(ShapeRegion{4, 1, 1, 4, PixelStyle(2)});
  grid.addPath({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false, false);
  const GlyphSelection path = GlyphSelection::path(0);

  // An expected value of nullopt means that no summary is shown at all, which is not the same as
  // an empty text.
  struct Case {
    std::optional<CellRect> area;
    std::optional<GlyphSelection> selection;
    std::optional<std::string> expected;
  };
  // The third case is the subtle one: the path alone would give a text, but an area that is set
  // and holds nothing does not fall back to the selection.
  const std::vector<Case> cases = {
      {CellRect{0, 0, 3, 2}, std::nullopt, "3\u00D72 area"},
      {CellRect{0, 0, 3, 2}, path, "3\u00D72 area"},  // an area wins over a selection
      {CellRect{0, 8, 3, 2}, path, std::nullopt},     // an area of empty cells says nothing
      {std::nullopt, GlyphSelection::shape(ShapeRegion{6, 5, 1, 1, PixelStyle(1)}), "One cell"},
      {std::nullopt, GlyphSelection::shape(ShapeRegion{4, 1, 1, 4, PixelStyle(2)}), "1\u00D74 cells"},
      {std::nullopt, path, "Path \u00B7 4 points"},
      {std::nullopt, GlyphSelection::path(3), std::nullopt},  // gone from the grid
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Text::selectionSummary(c.area, c.selection, grid), c.expected);

  EXPECT_TRUE(Text::hasArea(CellRect{1, 1, 1, 1}, grid));
  EXPECT_FALSE(Text::hasArea(CellRect{0, 8, 3, 2}, grid));
  EXPECT_FALSE(Text::hasArea(std::nullopt, grid));
  // A path inside an otherwise empty area counts.
  PixelGrid onlyPath(8, 12);
  // No cell is inked here, so the path from 1,1 to 2,2 is the one thing that can make the area
  // count.
  onlyPath.addPath({{1, 1}, {2, 2}}, false, false);
  EXPECT_TRUE(Text::hasArea(CellRect{0, 0, 4, 4}, onlyPath));
}

TEST(EditorScreenText, ZoomStepsAndThresholds) {
  std::vector<std::string> in;
  double m = 1.0;
  // The text is taken before each step, so the list starts at 100 %. Each step multiplies by 1.5:
  // 2.25 becomes 3.375, shown rounded as 338 %. From 7.59 the next step would pass 11 and stops at
  // 8. The seventh step starts at 8 already and must leave it there.
  for (int i = 0; i < 7; ++i) {
    in.push_back(Text::Zoom::percentText(m));
    m = Text::Zoom::zoomedIn(m);
  }
  EXPECT_EQ(in, (std::vector<std::string>{"100 %", "150 %", "225 %", "338 %", "506 %", "759 %", "800 %"}));
  EXPECT_EQ(m, 8.0);
  EXPECT_FALSE(Text::Zoom::canZoomIn(8.0));

  std::vector<std::string> out;
  m = 8.0;
  // Here the step comes first and the text after it, so 800 % is not in the list. Each step goes
  // down to two thirds: 8 becomes 5.33, and the sixth would take 1.05 to about 0.70 but stops at
  // 1.
  for (int i = 0; i < 6; ++i) {
    m = Text::Zoom::zoomedOut(m);
    out.push_back(Text::Zoom::percentText(m));
  }
  EXPECT_EQ(out, (std::vector<std::string>{"533 %", "356 %", "237 %", "158 %", "105 %", "100 %"}));
  EXPECT_EQ(m, 1.0);
  EXPECT_EQ(Text::Zoom::zoomedOut(1.5), 1.0);  // just below 1 before the clamp

  // A pinch can leave values near the ends: the thresholds are 1.001 and 7.999.
  EXPECT_EQ(Text::Zoom::percentText(1.0005), "100 %");
  // 1.0005 is above 1 but under the threshold of 1.001, so zooming out is not offered while the
  // text already reads 100 %. Without that margin the button would stay active with nothing
  // visible to do.
  EXPECT_FALSE(Text::Zoom::canZoomOut(1.0005));
  EXPECT_TRUE(Text::Zoom::canZoomIn(1.0005));
  EXPECT_EQ(Text::Zoom::percentText(7.9995), "800 %");
  EXPECT_FALSE(Text::Zoom::canZoomIn(7.9995));
  EXPECT_TRUE(Text::Zoom::canZoomOut(1.002));
}

TEST(EditorScreenText, DockHelpTexts) {
  // The shown names differ from the enumerators (toggle is "Square", stroke is "Path"), so a
  // renamed enumerator must not change these texts. The part after the dot is a digit for some
  // tools and a letter for others.
  EXPECT_EQ(Text::toolHelp(EditorTool::toggle), "Square \u00B7 1");
  EXPECT_EQ(Text::toolHelp(EditorTool::inverted), "Concave \u00B7 7");
  EXPECT_EQ(Text::toolHelp(EditorTool::half), "Half circle \u00B7 6");
  EXPECT_EQ(Text::toolHelp(EditorTool::line), "Line \u00B7 l");
  EXPECT_EQ(Text::toolHelp(EditorTool::stroke), "Path \u00B7 d");
  EXPECT_EQ(Text::toolHelp(EditorTool::raster), "Stretch grid \u00B7 r");

  // Number 0 is the text colour and has no palette entry, so colour n is entry n - 1: colour 3 is
  // the last one here. The 9 checks that single digits are padded to 09, and the 0x80 that an
  // alpha is added as a fourth pair.
  const std::vector<PixelColor> palette = {PixelColor(9, 0, 255), PixelColor(1, 2, 3), PixelColor(0xFF, 0x3B, 0x30, 0x80)};
  EXPECT_EQ(Text::colourHelp(0, palette), "Text colour");
  EXPECT_EQ(Text::colourHelp(1, palette), "Colour 1 \u00B7 #0900FF");
  EXPECT_EQ(Text::colourHelp(3, palette), "Colour 3 \u00B7 #FF3B3080");
  EXPECT_EQ(Text::colourAccessibilityLabel(0), "Text colour");
  EXPECT_EQ(Text::colourAccessibilityLabel(2), "Colour 2");

  // The argument tells whether the proof line is showing now. The help names what a click will do,
  // the value names the present state, so the two read as opposites.
  EXPECT_EQ(Text::proofToggleHelp(false), "Show the glyph in words");
  EXPECT_EQ(Text::proofToggleHelp(true), "Hide the proof line");
  EXPECT_EQ(Text::proofToggleValue(false), "Hidden");
  EXPECT_EQ(Text::proofToggleValue(true), "Shown");
}

TEST(EditorScreenText, OfferToStartFromAnotherLetter) {
  PixelFontDocument document = font();
  const PixelGrid empty(8, 12);
  EXPECT_FALSE(Text::offersStartFromLetter(empty, false, document, "a"));  // nothing drawn anywhere

  // Only a blank grid stored elsewhere, or a drawing of this glyph itself, or an italic: no offer.
  PixelGrid blank(8, 12);
  // This grid is stored yet has no ink inside the width, so having an entry in the document is not
  // enough to count as a drawing.
  blank.rows[0] = std::uint64_t{1} << 10;  // ink past the width
  blank.setStyle(1, 0, 0);
  document.setGlyph(blank, "b");
  document.setGlyph(withPixels(8, 12, 3), "a");
  document.setItalicGlyph(withPixels(8, 12, 3), "c");
  EXPECT_FALSE(Text::offersStartFromLetter(empty, false, document, "a"));

  // One more glyph turns the answer around with everything else unchanged, which shows that the
  // refusal above came from b, a and c not counting.
  document.setGlyph(withPixels(8, 12, 5), "o");
  EXPECT_TRUE(Text::offersStartFromLetter(empty, false, document, "a"));
  EXPECT_TRUE(Text::offersStartFromLetter(blank, false, document, "a"));  // ink beyond the width is no ink
  // The same empty grid and document gave an offer with false, so the flag alone withholds it.
  EXPECT_FALSE(Text::offersStartFromLetter(empty, true, document, "a"));
  EXPECT_FALSE(Text::offersStartFromLetter(withPixels(8, 12, 1), false, document, "a"));
  PixelGrid paths(8, 12);
  // A path counts as something drawn here, although the grid caption reports 0 pixels for it.
  paths.addPath({{0, 0}, {3, 3}}, false, false);
  EXPECT_FALSE(Text::offersStartFromLetter(paths, false, document, "a"));
}

TEST(EditorScreenText, ProofModesAndLines) {
  EXPECT_EQ(Text::proofMode("spacing"), Text::ProofMode::spacing);
  // The match is exact: a capital letter, a trailing space or an unknown name all fall back to
  // word.
  for (const char* other : {"word", "", "Spacing", "spacing ", "glyph"}) EXPECT_EQ(Text::proofMode(other), Text::ProofMode::word) << other;

  PixelFontDocument document = font();
  document.setGlyph(withPixels(8, 12, 4), "H");
  document.setGlyph(withPixels(8, 12, 4), "n");
  document.setGlyph(withPixels(8, 12, 4), "o");
  // The spacing line is built around the glyph's name and needs no proof text. The word line is
  // the document's proof text with the blanks around it removed, and nothing when only blanks are
  // left.
  EXPECT_EQ(Text::proofLineText(Text::ProofMode::spacing, document, "o"), "HHoHH  nnonn");
  EXPECT_EQ(Text::proofLineText(Text::ProofMode::word, document, "o"), std::nullopt);
  document.proofText = "   ";
  EXPECT_EQ(Text::proofLineText(Text::ProofMode::word, document, "o"), std::nullopt);
  document.proofText = " Hamburg \n";
  EXPECT_EQ(Text::proofLineText(Text::ProofMode::word, document, "o"), "Hamburg");
}

TEST(EditorScreenText, ProofTextKeepsTwoHundredUserPerceivedCharacters) {
  EXPECT_EQ(Text::limitedProofText("Hamburg"), "Hamburg");
  const std::string twoHundred(200, 'x');
  EXPECT_EQ(Text::limitedProofText(twoHundred), twoHundred);
  EXPECT_EQ(Text::limitedProofText(twoHundred + "yz"), twoHundred);
  // An e with a combining acute is one character and is never cut in two.
  std::string decomposed;
  // Each character is three bytes, one for the e and two for the accent, so 201 of them take 603
  // bytes and 600 must remain. A limit counted in bytes would stop after 66 characters, one
  // counted in code points after 100.
  for (int i = 0; i < 201; ++i) decomposed += "e\u0301";
  const std::string kept = Text::limitedProofText(decomposed);
  EXPECT_EQ(kept.size(), decomposed.size() - std::string("e\u0301").size());
  EXPECT_EQ(kept.substr(kept.size() - 3), "e\u0301");
}

// The three values fit the argument plus 28, but at least 76: 48 is where both agree, and 200
// gives 228.
TEST(EditorScreenText, RoomBelowTheCanvas) {
  EXPECT_EQ(Text::canvasBottomPadding(0), 76);
  EXPECT_EQ(Text::canvasBottomPadding(48), 76);
  EXPECT_EQ(Text::canvasBottomPadding(200), 228);
}

}  // namespace
}  // namespace kadrill
