#include "model/font_automation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/glyph_art.h"

namespace kadrill {
namespace {

using FontAutomation::Accent;
using FontAutomation::MarkOffset;

// The fonts below are 8 × 11 with 2 descender rows: row 8 is the last row above the baseline.
constexpr std::int64_t gridWidth = 8;
constexpr std::int64_t gridHeight = 11;

PixelFontDocument font() { return PixelFontDocument("Test", gridWidth, gridHeight, 2); }

// A grid of the test size from art rows, top first; an empty string is an empty row, and rows
// not given are empty.
PixelGrid art(std::initializer_list<std::string> rows) {
  std::string text;
  for (const std::string& row : rows) text += (row.empty() ? "." : row) + "\n";
  return GlyphArt::parse(text, std::nullopt, gridWidth, gridHeight);
}

// A five-column box on rows first…last (columns 1 to 5), the shape of a plain letter.
PixelGrid box(std::int64_t first, std::int64_t last) {
  PixelGrid grid(gridWidth, gridHeight);
  for (std::int64_t y = first; y <= last; ++y) {
    for (std::int64_t x = 1; x <= 5; ++x) grid.setInk(true, x, y);
  }
  return grid;
}

TEST(FontAutomationTest, AccentNamesAndLetters) {
  for (Accent accent : FontAutomation::allAccents) EXPECT_EQ(FontAutomation::accentNamed(FontAutomation::accentName(accent)), accent);
  EXPECT_EQ(FontAutomation::accentNamed("Acute"), std::nullopt);
  EXPECT_EQ(FontAutomation::accentName(Accent::circumflex), "circumflex");

  // The made letters are single composed characters, one per base letter.
  EXPECT_EQ(FontAutomation::accentedLetters(Accent::dieresis),
            (std::pair<std::string, std::string>{"AOUaou", "\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC"}));
  EXPECT_EQ(FontAutomation::accentedLetters(Accent::cedilla), (std::pair<std::string, std::string>{"Cc", "\u00C7\u00E7"}));
  for (Accent accent : FontAutomation::allAccents) {
    const auto [bases, letters] = FontAutomation::accentedLetters(accent);
    EXPECT_EQ(Unicode::scalars(letters).size(), bases.size()) << FontAutomation::accentName(accent);
  }
}

TEST(FontAutomationTest, MarkPixels) {
  using Offsets = std::vector<MarkOffset>;
  struct Case {
    std::int64_t span;
    bool flat;
    Accent accent;
    Offsets expected;
  };
  const std::vector<Case> cases = {
      {4, false, Accent::acute, {{3, 0}, {2, 1}}},
      {4, true, Accent::acute, {{3, 0}}},
      {4, false, Accent::grave, {{1, 0}, {2, 1}}},
      {4, true, Accent::grave, {{1, 0}}},
      {4, false, Accent::circumflex, {{2, 0}, {1, 1}, {3, 1}}},
      {4, false, Accent::dieresis, {{1, 0}, {3, 0}}},
      {4, false, Accent::tilde, {{2, 0}, {3, 0}, {1, 1}}},
      {4, false, Accent::ring, {{2, 0}, {3, 0}, {2, 1}, {3, 1}}},
      {4, true, Accent::ring, {{2, 0}}},
      {4, false, Accent::cedilla, {{2, 0}}},
      {7, false, Accent::dieresis, {{1, 0}, {6, 0}}},
      {6, false, Accent::grave, {{2, 0}, {3, 1}}},
      // Narrow bases: l is 0 below a span of 4, r never passes the span, and coinciding points
      // are listed once.
      {0, false, Accent::dieresis, {{0, 0}}},
      {0, false, Accent::ring, {{0, 0}, {0, 1}}},
      {1, false, Accent::circumflex, {{0, 0}, {0, 1}, {1, 1}}},
      {2, false, Accent::tilde, {{1, 0}, {2, 0}, {0, 1}}},
      // No flat form: the normal mark.
      {4, true, Accent::circumflex, {{2, 0}, {1, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontAutomation::markPixels(c.span, c.flat, c.accent), c.expected)
        << FontAutomation::accentName(c.accent) << " span " << c.span << (c.flat ? " flat" : "");
  }
}

TEST(FontAutomationTest, RemoveDetachedDotClearsOnlyAFloatingTopRow) {
  // The dot of an i goes, with its style and the region on it; its cut bits stay.
  PixelGrid i = art({"", "", ".##.", "", ".##.", ".##."});
  i.setStyle(1, 1, 2);
  i.cuts[PixelGrid::cellKey(2, 2)] = PixelCuts::left.rawValue;
  FontAutomation::removeDetachedDot(i);
  EXPECT_EQ(GlyphArt::inkArt(i), GlyphArt::inkArt(art({"", "", "", "", ".##.", ".##."})));
  EXPECT_TRUE(i.styles.empty());
  EXPECT_EQ(i.cuts.count(PixelGrid::cellKey(2, 2)), 1u);

  PixelGrid dotRegion = art({"", "", ".#", "", ".#"});
  ASSERT_TRUE(dotRegion.addRegion(ShapeRegion{1, 2, 1, 1, PixelStyle(1)}));
  FontAutomation::removeDetachedDot(dotRegion);
  EXPECT_TRUE(dotRegion.regions.empty());
  EXPECT_FALSE(dotRegion.isInk(1, 2));

  const std::vector<PixelGrid> untouched = {
      art({"", "", "..#..", ".#.#.", "#...#"}),             // the top of an A touches the row below
      art({"", "", "###", "", ".#."}),                      // three cells are no dot
      art({"", "", "", "", "", "", "", "", "", "", ".#"}),  // nothing below the last row
      PixelGrid(gridWidth, gridHeight)                      // no ink
  };
  for (const PixelGrid& grid : untouched) {
    PixelGrid copy = grid;
    FontAutomation::removeDetachedDot(copy);
    EXPECT_EQ(copy, grid) << GlyphArt::inkArt(grid);
  }
}

TEST(FontAutomationTest, AcuteSitsAboveTheInkWithOneEmptyRow) {
  const PixelFontDocument document = font();
  const std::optional<PixelGrid> acute = FontAutomation::composeAccented(Accent::acute, box(4, 8), document);
  ASSERT_TRUE(acute);
  PixelGrid expected = box(4, 8);
  expected.setInk(true, 4, 1);
  expected.setInk(true, 3, 2);
  EXPECT_EQ(*acute, expected);
}

TEST(FontAutomationTest, TallLetterGetsTheFlatMarkOrNone) {
  // An A from row 2 down to the baseline: no room for a two-row acute, so the flat one on row 0;
  // no flat circumflex exists, and the letter is never moved for it.
  const PixelFontDocument document = font();
  const PixelGrid a = box(2, 8);
  const std::optional<PixelGrid> acute = FontAutomation::composeAccented(Accent::acute, a, document);
  ASSERT_TRUE(acute);
  PixelGrid expected = a;
  expected.setInk(true, 4, 0);
  EXPECT_EQ(*acute, expected);

  EXPECT_EQ(FontAutomation::composeAccented(Accent::circumflex, a, document), std::nullopt);
  EXPECT_EQ(FontAutomation::composeAccented(Accent::tilde, a, document), std::nullopt);
  ASSERT_TRUE(FontAutomation::composeAccented(Accent::dieresis, a, document));
}

TEST(FontAutomationTest, FloatingLetterMovesDownOnlyAsFarAsNeeded) {
  const PixelFontDocument document = font();
  // Rows 1–5: moved down two rows, the least that makes room for the acute.
  std::optional<PixelGrid> acute = FontAutomation::composeAccented(Accent::acute, box(1, 5), document);
  ASSERT_TRUE(acute);
  PixelGrid expected = box(3, 7);
  expected.setInk(true, 4, 0);
  expected.setInk(true, 3, 1);
  EXPECT_EQ(*acute, expected);

  // Rows 0–6: it may move only two rows before it would pass row 8; that is too little for the
  // normal acute, and the flat one takes the moved letter.
  acute = FontAutomation::composeAccented(Accent::acute, box(0, 6), document);
  ASSERT_TRUE(acute);
  expected = box(2, 8);
  expected.setInk(true, 4, 0);
  EXPECT_EQ(*acute, expected);

  // Styles, colours and paths travel with the letter.
  PixelGrid decorated = box(1, 5);
  decorated.setStyle(2, 1, 1);
  decorated.setColor(3, 5, 5);
  decorated.addPath({{1, 1}, {6, 6}}, false, false);
  acute = FontAutomation::composeAccented(Accent::acute, decorated, document);
  ASSERT_TRUE(acute);
  EXPECT_EQ(acute->styles, (CellMap{{PixelGrid::cellKey(1, 3), 2}}));
  EXPECT_EQ(acute->colors, (CellMap{{PixelGrid::cellKey(5, 7), 3}}));
  ASSERT_EQ(acute->paths.size(), 1u);
  EXPECT_EQ(acute->paths[0].points, (std::vector<GlyphPath::Point>{{1, 3}, {6, 8}}));
}

TEST(FontAutomationTest, DotOfIGivesWayToTheAcute) {
  const PixelFontDocument document = font();
  const PixelGrid i = art({"", "", "..#", "", "..#", "..#", "..#", "..#", "..#"});
  const std::optional<PixelGrid> acute = FontAutomation::composeAccented(Accent::acute, i, document);
  ASSERT_TRUE(acute);
  // Span 0: both mark pixels stand in the stem's column, on rows 1 and 2; row 3 stays empty.
  EXPECT_EQ(GlyphArt::inkArt(*acute), GlyphArt::inkArt(art({"", "..#", "..#", "", "..#", "..#", "..#", "..#", "..#"})));
}

TEST(FontAutomationTest, CedillaNeedsTwoRowsBelowTheInk) {
  const PixelFontDocument document = font();
  // Ink down to row 9 (h − 2): one row below is not enough.
  EXPECT_EQ(FontAutomation::composeAccented(Accent::cedilla, box(4, 9), document), std::nullopt);
  // Ink down to row 8: the cedilla lands on row 10 under the middle column.
  const std::optional<PixelGrid> cedilla = FontAutomation::composeAccented(Accent::cedilla, box(4, 8), document);
  ASSERT_TRUE(cedilla);
  PixelGrid expected = box(4, 8);
  expected.setInk(true, 3, 10);
  EXPECT_EQ(*cedilla, expected);

  // A dot on top stays for the cedilla.
  PixelGrid dotted = box(4, 8);
  dotted.setInk(true, 3, 2);
  const std::optional<PixelGrid> dottedCedilla = FontAutomation::composeAccented(Accent::cedilla, dotted, document);
  ASSERT_TRUE(dottedCedilla);
  EXPECT_TRUE(dottedCedilla->isInk(3, 2));
}

TEST(FontAutomationTest, EmptyBaseComposesNothing) {
  EXPECT_EQ(FontAutomation::composeAccented(Accent::acute, PixelGrid(gridWidth, gridHeight), font()), std::nullopt);
}

TEST(FontAutomationTest, DeriveAccentsReportsEveryLetterInOrder) {
  PixelFontDocument document = font();
  for (const char* letter : {"O", "U", "E", "I", "Y", "N", "C"}) document.setGlyph(box(2, 8), letter);
  for (const char* letter : {"a", "o", "u", "e", "i", "y", "n", "c"}) document.setGlyph(box(4, 8), letter);

  const FontAutomation::AccentReport report = FontAutomation::deriveAccents(
      document, std::vector<Accent>(FontAutomation::allAccents.begin(), FontAutomation::allAccents.end()), true);
  // Without an "A", six letters lack their base, in the order of the accents.
  EXPECT_EQ(report.noBase, (std::vector<std::string>{"\u00C4", "\u00C1", "\u00C0", "\u00C2", "\u00C3", "\u00C5"}));
  // The tall capitals have room for flat marks and the dieresis only.
  EXPECT_EQ(report.noRoom, (std::vector<std::string>{"\u00CA", "\u00CE", "\u00D4", "\u00DB", "\u00D1", "\u00D5"}));
  EXPECT_EQ(report.derived, (std::vector<std::string>{"\u00D6", "\u00DC", "\u00E4", "\u00F6", "\u00FC",            // dieresis
                                                      "\u00C9", "\u00CD", "\u00D3", "\u00DA", "\u00DD",            // acute
                                                      "\u00E1", "\u00E9", "\u00ED", "\u00F3", "\u00FA", "\u00FD",  //
                                                      "\u00C8", "\u00CC", "\u00D2", "\u00D9",                      // grave
                                                      "\u00E0", "\u00E8", "\u00EC", "\u00F2", "\u00F9",            //
                                                      "\u00E2", "\u00EA", "\u00EE", "\u00F4", "\u00FB",            // circumflex
                                                      "\u00E3", "\u00F1", "\u00F5",                                // tilde
                                                      "\u00E5",                                                    // ring
                                                      "\u00C7", "\u00E7"}));                                       // cedilla
  EXPECT_TRUE(report.alreadyDrawn.empty());
  for (const std::string& letter : report.derived) EXPECT_FALSE(document.glyph(letter).isEmpty()) << letter;
  EXPECT_EQ(document.glyphs.count("\u00C2"), 0u);
  // The base letters themselves are unchanged.
  EXPECT_EQ(document.glyph("O"), box(2, 8));
  EXPECT_TRUE(document.italicGlyphs.empty());
}

TEST(FontAutomationTest, OverwriteOffKeepsDrawnLettersAndFillsBlankOnes) {
  PixelFontDocument document = font();
  document.setGlyph(box(4, 8), "a");
  document.setGlyph(box(4, 8), "o");
  const PixelGrid drawn = box(6, 8);
  document.setGlyph(drawn, "\u00E4");
  PixelGrid pathOnly(gridWidth, gridHeight);  // stored, but without ink
  pathOnly.addPath({{0, 0}, {3, 3}}, false, false);
  document.setGlyph(pathOnly, "\u00F6");
  // A decomposed key names the same glyph.
  document.setGlyph(box(4, 8), "e");
  document.setGlyph(drawn, "e\u0301");

  FontAutomation::AccentReport report = FontAutomation::deriveAccents(document, {Accent::acute, Accent::dieresis}, false);
  EXPECT_EQ(report.alreadyDrawn, (std::vector<std::string>{"\u00E9", "\u00E4"}));
  EXPECT_EQ(report.derived, (std::vector<std::string>{"\u00E1", "\u00F3", "\u00F6"}));
  EXPECT_EQ(document.glyph("\u00E4"), drawn);
  EXPECT_EQ(document.glyph("\u00E9"), drawn);
  EXPECT_TRUE(document.glyph("\u00F6").isInk(2, 2) && document.glyph("\u00F6").isInk(4, 2));

  report = FontAutomation::deriveAccents(document, {Accent::dieresis}, true);
  EXPECT_EQ(report.derived, (std::vector<std::string>{"\u00E4", "\u00F6"}));
  EXPECT_NE(document.glyph("\u00E4"), drawn);
}

}  // namespace
}  // namespace kadrill
