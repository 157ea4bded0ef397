/*
 * Checks two built-in alphabets: text patterns placed on a font's baseline, and larger glyphs
 * drawn from blocks, cuts, regions and strokes. A pattern carries its rows and the number of them
 * that hang below the baseline; placing it starts at the left column and clips what does not fit.
 * The starter font is built from these patterns, centred, plus six umlauts. The drawn glyphs come
 * from functions that fill a grid handed to them, where a block is clipped but a stroke that does
 * not fit is dropped whole.
 */
#include "model/starter_alphabet.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "grid_ops_helpers.h"
#include "model/glyph_action.h"
#include "pattern_rules.h"

namespace kadrill {
namespace {

using testing::describeGrid;
using testing::PatternRule;

// The ink rows of a grid as text, "X" ink, one string per row.
std::vector<std::string> inkRows(const PixelGrid& grid) {
  std::vector<std::string> rows;
  for (std::int64_t y = 0; y < grid.height; ++y) {
    std::string row;
    for (std::int64_t x = 0; x < grid.width; ++x) row += grid.isInk(x, y) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The inclusive row span holding ink.
std::pair<std::int64_t, std::int64_t> inkRowSpan(const PixelGrid& grid) {
  const auto bounds = grid.inkBounds();
  // An empty grid gives -1 for both ends, which no real row can match.
  return bounds ? std::pair{bounds->minY, bounds->maxY} : std::pair<std::int64_t, std::int64_t>{-1, -1};
}

TEST(StarterPatternsTest, EveryPatternKeepsItsSizeWidthAndDescent) {
  // The rule numbers are the row count, the smallest and largest width, and the rows below the
  // baseline. The comma shows this: 3 rows, 3 wide, 1 below.
  std::map<std::string, PatternRule> rules;
  auto add = [&](const char* characters, PatternRule rule) {
    for (const char* c = characters; *c != '\0'; ++c) rules[std::string(1, *c)] = rule;
  };
  add("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", {7, 5, 5, 0});
  add("acemnorsuvwxz", {5, 1, 5, 0});
  add("bdfhklt", {7, 1, 5, 0});
  add("i", {7, 1, 5, 0});
  add("gjpqy", {7, 1, 5, 2});
  add(".", {2, 2, 2, 0});
  add(",", {3, 3, 3, 1});
  add("!", {7, 1, 1, 0});
  add("?", {7, 1, 5, 0});
  add("-", {3, 4, 4, 0});
  add(":", {5, 2, 2, 0});
  add(";", {6, 3, 3, 1});
  add("'", {7, 1, 1, 0});
  add("\"", {7, 3, 3, 0});
  add("()", {7, 3, 3, 0});
  add("+", {5, 5, 5, 0});
  add("=", {4, 4, 4, 0});
  add("/", {7, 5, 5, 0});
  add("_", {1, 5, 5, 0});
  // 26 capitals, 26 small letters, 10 digits and 15 signs make 77. A character listed twice would
  // overwrite its first rule, so the count also catches repeats and omissions.
  ASSERT_EQ(rules.size(), 77u);
  testing::expectPatternsFollow(StarterAlphabet::patterns(), rules);

  const auto& table = StarterAlphabet::patterns();
  // The blank rows belong to the hyphen: they hold the bar two rows above the baseline, and
  // without them it would sit on the baseline.
  EXPECT_EQ(table.at("-").rows, (std::vector<std::string>{"XXXX", "....", "...."}));
  EXPECT_EQ(table.at("=").rows[0], "XXXX");
  EXPECT_EQ(table.at("=").rows[2], "XXXX");
  EXPECT_EQ(table.at("'").rows[0], "X");
  EXPECT_EQ(table.at("'").rows[1], "X");
  for (std::size_t r = 2; r < 7; ++r) EXPECT_EQ(table.at("'").rows[r], ".");
}

TEST(StarterPatternsTest, TellingRows) {
  const auto& table = StarterAlphabet::patterns();
  const std::vector<std::pair<const char*, StarterAlphabet::Pattern>> telling = {
      {"A", {{".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}, 0}},
      {"a", {{".XXX.", "....X", ".XXXX", "X...X", ".XXXX"}, 0}},
      {"g", {{".XXXX", "X...X", "X...X", ".XXXX", "....X", "....X", ".XXX."}, 2}},
      {"i", {{"..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."}, 0}},
      {",", {{".XX", ".XX", "X.."}, 1}},
      {"-", {{"XXXX", "....", "...."}, 0}},
      {"_", {{"XXXXX"}, 0}},
  };
  for (const auto& [character, pattern] : telling) EXPECT_EQ(table.at(character), pattern) << character;
}

TEST(StarterPatternsTest, TheDotOfIAndJStandsApartFromTheStem) {
  for (const char* character : {"i", "j"}) {
    const auto& rows = StarterAlphabet::patterns().at(character).rows;
    EXPECT_NE(rows[0].find('X'), std::string::npos) << character;
    EXPECT_EQ(rows[1].find('X'), std::string::npos) << character;
    EXPECT_NE(rows[2].find('X'), std::string::npos) << character;
  }
}

TEST(StarterGlyphTest, PlacesOnTheBaseline) {
  // With 11 rows and 2 for descenders, the baseline is row 11 - 1 - 2 = 8. A pattern of 7 rows
  // with nothing below the baseline therefore fills rows 2 to 8.
  const PixelFontDocument font("F", 8, 11, 2);
  const auto a = StarterAlphabet::glyph("A", font);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->width, 8);
  EXPECT_EQ(a->height, 11);
  std::vector<std::string> expected(11, "........");
  const auto& rows = StarterAlphabet::patterns().at("A").rows;
  // The patterns start at column 0, so the three spare columns of the 8 are all on the right.
  // Centring is a separate step.
  for (std::size_t r = 0; r < rows.size(); ++r) expected[2 + r] = rows[r] + "...";
  EXPECT_EQ(inkRows(*a), expected);
  EXPECT_TRUE(a->styles.empty() && a->cuts.empty() && a->colors.empty() && a->paths.empty() && a->regions.empty());

  EXPECT_EQ(inkRowSpan(*StarterAlphabet::glyph("a", font)), (std::pair<std::int64_t, std::int64_t>{4, 8}));
  // Seven rows with two below the baseline: the last is row 8 + 2 = 10, the first 10 - 6 = 4.
  EXPECT_EQ(inkRowSpan(*StarterAlphabet::glyph("g", font)), (std::pair<std::int64_t, std::int64_t>{4, 10}));
  // The comma hangs one row below the baseline, the hyphen's bar lies two rows above it, the
  // underscore on it.
  EXPECT_EQ(inkRowSpan(*StarterAlphabet::glyph(",", font)), (std::pair<std::int64_t, std::int64_t>{7, 9}));
  EXPECT_EQ(inkRowSpan(*StarterAlphabet::glyph("-", font)), (std::pair<std::int64_t, std::int64_t>{6, 6}));
  EXPECT_EQ(inkRowSpan(*StarterAlphabet::glyph("_", font)), (std::pair<std::int64_t, std::int64_t>{8, 8}));
}

TEST(StarterGlyphTest, DescendersHangNoFurtherThanTheFontAllows) {
  for (std::int64_t descenderRows : {4, 3, 2, 1, 0}) {
    // With d descender rows the baseline is row 10 − d; g hangs min(d, 2) rows below it.
    const PixelFontDocument font("F", 8, 11, descenderRows);
    const std::int64_t baseline = 10 - descenderRows;
    // When the font has too few descender rows, the whole glyph moves up and loses no rows. With 4
    // descender rows g spans rows 2 to 8; with 1 the baseline is row 9, it hangs one row and spans
    // 4 to 10; with 0 it stands on row 10 and spans 4 to 10 again.
    const std::int64_t hang = std::min<std::int64_t>(descenderRows, 2);
    const auto g = StarterAlphabet::glyph("g", font);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(inkRowSpan(*g), (std::pair<std::int64_t, std::int64_t>{baseline + hang - 6, baseline + hang})) << descenderRows;
  }
}

TEST(StarterGlyphTest, ClipsToSmallGrids) {
  const auto& rows = StarterAlphabet::patterns().at("B").rows;
  // Only 5 rows, none below the baseline: the top two pattern rows fall off.
  const auto low = StarterAlphabet::glyph("B", PixelFontDocument("F", 8, 5, 0));
  ASSERT_TRUE(low.has_value());
  // The baseline is row 4, so the 7 rows would start at row -2. Clipping drops them at the top and
  // keeps the foot of the letter.
  for (std::int64_t y = 0; y < 5; ++y) EXPECT_EQ(inkRows(*low)[y], rows[y + 2] + "...") << describeGrid(*low);
  // Only 3 columns: columns 3 and 4 are dropped.
  const auto narrow = StarterAlphabet::glyph("B", PixelFontDocument("F", 3, 11, 2));
  ASSERT_TRUE(narrow.has_value());
  for (std::int64_t y = 0; y < 7; ++y) EXPECT_EQ(inkRows(*narrow)[y + 2], rows[y].substr(0, 3));
  // inkRows reads only columns inside the width, so ink stored past it would go unseen there. This
  // looks at the stored bits themselves.
  EXPECT_EQ(narrow->rows[8] >> 3, 0u);
}

TEST(StarterGlyphTest, OnlyTheTableCharactersByExactText) {
  const PixelFontDocument font("F", 8, 11, 2);
  // Lookup compares the exact text: neither the single-character Ä nor A followed by a combining
  // mark falls back to the plain letter, and the empty text and the space have no glyph.
  for (const char* missing : {"\u00C4", "\u00DF", "AB", "", " ", "A\u0308", "\u00E4"})
    EXPECT_FALSE(StarterAlphabet::glyph(missing, font).has_value()) << missing;
  EXPECT_NE(StarterAlphabet::glyph("a", font), StarterAlphabet::glyph("A", font));
}

TEST(DrawingPrimitivesTest, BlocksClipAndCutsNeedTwoInkCells) {
  PixelGrid grid(4, 4);
  // The arguments are first and last column, then first and last row, both ends included. Columns
  // 2 to 9 and rows -3 to 1 shrink to columns 2 and 3 of rows 0 and 1.
  StarterAlphabet::fillBlock(grid, 2, 9, -3, 1);
  EXPECT_EQ(inkRows(grid), (std::vector<std::string>{"..XX", "..XX", "....", "...."}));

  // A left bit already there stays when the top bit is added, and the reverse.
  grid.cuts[PixelGrid::cellKey(3, 1)] = PixelCuts::left.rawValue;
  // Row 1, columns 0 to 9: only columns 2 and 3 have ink on both sides of the edge. At (3, 1) the
  // top bit 2 joins the left bit 1 already there and gives 3.
  StarterAlphabet::cutTopEdges(grid, 1, 0, 9);
  EXPECT_EQ(grid.cuts, (CellMap{{PixelGrid::cellKey(2, 1), 2}, {PixelGrid::cellKey(3, 1), 3}}));
  // Here the single number is the column and the range is rows, the other way round from
  // cutTopEdges.
  StarterAlphabet::cutLeftEdges(grid, 3, -2, 9);
  EXPECT_EQ(grid.cuts, (CellMap{{PixelGrid::cellKey(2, 1), 2}, {PixelGrid::cellKey(3, 0), 1}, {PixelGrid::cellKey(3, 1), 3}}));

  // No cut in the top row or the first column, none beside an empty cell, none outside.
  PixelGrid other(4, 4);
  StarterAlphabet::fillBlock(other, 0, 1, 0, 3);
  StarterAlphabet::cutTopEdges(other, 0, 0, 3);
  StarterAlphabet::cutLeftEdges(other, 0, 0, 3);
  // Column 1 has ink but column 2 is empty, so there is no joined edge to cut.
  StarterAlphabet::cutLeftEdges(other, 2, 0, 3);
  StarterAlphabet::cutTopEdges(other, 4, 0, 3);
  StarterAlphabet::cutLeftEdges(other, 7, 0, 3);
  EXPECT_TRUE(other.cuts.empty()) << describeGrid(other);

  // A stroke that reaches past the grid is left out.
  PixelGrid small(3, 3);
  StarterAlphabet::addStroke(small, {{0, 0}, {1, 0}, {4, 3}, {3, 3}});
  EXPECT_TRUE(small.paths.empty());
  // Stroke points are corners of cells, not cells, so in a 3 × 3 grid the coordinate 3 is still
  // valid while 4 is not. One point outside drops the whole stroke.
  StarterAlphabet::addStroke(small, {{0, 0}, {1, 0}, {3, 3}, {2, 3}});
  ASSERT_EQ(small.paths.size(), 1u);
  EXPECT_TRUE(small.paths[0].closed && small.paths[0].filled);
}

TEST(StarterFontTest, StarterGlyphsUmlautsAllCentred) {
  const PixelFontDocument font = FontAutomation::starterFont("First");
  const PixelFontDocument fresh("First", 8, 11, 2);
  EXPECT_EQ(font.name, "First");
  EXPECT_EQ(font.gridWidth, 8);
  EXPECT_EQ(font.gridHeight, 11);
  EXPECT_EQ(font.descenderRows, 2);
  // Every setting but the glyphs and the dates is the new font's.
  PixelFontDocument settings = font;
  // The fields that differ by design are copied from the fresh font first, so the comparison that
  // follows covers everything else, including fields added later to the document's equality.
  settings.glyphs = fresh.glyphs;
  settings.id = fresh.id;
  settings.createdAt = fresh.createdAt;
  settings.modifiedAt = fresh.modifiedAt;
  EXPECT_TRUE(settings == fresh);

  std::set<std::string> expected;
  for (const auto& [character, pattern] : StarterAlphabet::patterns()) expected.insert(character);
  // The umlauts are not in the pattern table, so they are added by hand: 77 + 6 = 83 keys.
  for (const char* umlaut : {"\u00C4", "\u00D6", "\u00DC", "\u00E4", "\u00F6", "\u00FC"}) expected.insert(umlaut);
  std::set<std::string> keys;
  for (const auto& [key, grid] : font.glyphs) keys.insert(key);
  EXPECT_EQ(keys, expected);

  for (const auto& [key, grid] : font.glyphs) {
    PixelGrid centred = grid;
    // Centring again must change nothing. This avoids fixing the columns by hand: A is 5 wide in 8
    // columns, so the 3 spare ones cannot be split evenly.
    centred.centerHorizontal();
    EXPECT_EQ(centred, grid) << key << " is not centred\n" << describeGrid(grid);
  }
  // Centring moves a pattern sideways only.
  PixelGrid a = *StarterAlphabet::glyph("A", font);
  a.centerHorizontal();
  EXPECT_EQ(font.glyphs.at("A"), a);
  // The umlaut sits over its letter: the letter's rows are all there below the marks.
  const PixelGrid& umlaut = font.glyphs.at("\u00E4");
  const PixelGrid& plain = font.glyphs.at("a");
  // Rows 4 to 8 are the five rows of a small letter above the baseline. Comparing whole rows also
  // shows that the marks have not shifted the letter sideways.
  for (std::int64_t y = 4; y <= 8; ++y) EXPECT_EQ(umlaut.rows[y], plain.rows[y]) << describeGrid(umlaut);
  EXPECT_GT(std::popcount(umlaut.rows[0] | umlaut.rows[1] | umlaut.rows[2] | umlaut.rows[3]), 0);
}

// Runs one drawing on an empty grid of the given size. The character must be in the drawers table,
// since at() throws for an unknown key.
PixelGrid drawn(const char* character, std::int64_t width, std::int64_t height) {
  PixelGrid grid(width, height);
  StarterAlphabet::drawers().at(character)(grid);
  return grid;
}

TEST(DrawnAlphabetTest, TheDrawnA) {
  const PixelGrid a = drawn("A", 11, 15);
  std::vector<std::string> expected(15, "...........");
  // The bar covers columns 2 to 7 of rows 7 and 8. The legs are strokes and leave no ink in the
  // cells.
  expected[7] = expected[8] = "..XXXXXX...";
  EXPECT_EQ(inkRows(a), expected);
  // The keys are plain numbers here, not built with cellKey, so this also fails if the numbering
  // of cells changes.
  EXPECT_EQ(a.cuts, (CellMap{{453, 1}, {517, 1}}));
  ASSERT_EQ(a.paths.size(), 2u);
  EXPECT_EQ(a.paths[0].points, (std::vector<GlyphPath::Point>{{0, 12}, {2, 12}, {6, 0}, {4, 0}}));
  // The second leg mirrors the first about x = 5: each x becomes 10 - x, so 0, 2, 6, 4 turn into
  // 10, 8, 4, 6.
  EXPECT_EQ(a.paths[1].points, (std::vector<GlyphPath::Point>{{10, 12}, {8, 12}, {4, 0}, {6, 0}}));
  EXPECT_TRUE(a.regions.empty());
}

TEST(DrawnAlphabetTest, TheDrawnO) {
  const PixelGrid o = drawn("O", 11, 15);
  int ink = 0;
  for (std::int64_t y = 0; y < o.height; ++y)
    for (std::int64_t x = 0; x < o.width; ++x) ink += o.isInk(x, y) ? 1 : 0;
  // Four full rows of 10 make 40, and the eight rows between them have two cells on each side, 8 *
  // 4 = 32.
  EXPECT_EQ(ink, 72);
  EXPECT_EQ(o.regions, (std::vector<ShapeRegion>{{0, 0, 2, 12, PixelStyle(18)}, {8, 0, 2, 12, PixelStyle(16)}}));
  EXPECT_EQ(
      o.cuts,
      (CellMap{
          {PixelGrid::cellKey(0, 5), 2}, {PixelGrid::cellKey(1, 5), 2}, {PixelGrid::cellKey(8, 6), 2}, {PixelGrid::cellKey(9, 6), 2}}));
  EXPECT_TRUE(o.paths.empty());
  for (std::int64_t y : {0, 1, 10, 11}) EXPECT_EQ(inkRows(o)[y], "XXXXXXXXXX.");
}

TEST(DrawnAlphabetTest, StrokesThatDoNotFitAreLeftOut) {
  // In a grid 10 wide the tail of Q (reaching x = 11) is missing and the rest is the O.
  EXPECT_EQ(drawn("Q", 10, 15), drawn("O", 10, 15));
  EXPECT_EQ(drawn("Q", 11, 15).paths.size(), 1u);
  // A grid too short for the legs of A keeps only the crossbar and its cut.
  const PixelGrid shortA = drawn("A", 11, 10);
  EXPECT_TRUE(shortA.paths.empty());
  EXPECT_EQ(shortA.cuts.size(), 2u);

  // In 11 × 15 every stroke is added: count the strokes each drawing makes.
  const std::map<std::string, std::size_t> strokes = {{"A", 2}, {"K", 2}, {"M", 2}, {"N", 1}, {"Q", 1}, {"R", 1}, {"V", 2}, {"W", 4},
                                                      {"X", 2}, {"Y", 2}, {"Z", 1}, {"0", 1}, {"1", 1}, {"2", 1}, {"4", 1}, {"7", 1}};
  for (const auto& [character, drawing] : StarterAlphabet::drawers()) {
    const auto found = strokes.find(character);
    // A drawing absent from the map must add no stroke, so a new drawing with strokes needs an
    // entry there.
    EXPECT_EQ(drawn(character.c_str(), 11, 15).paths.size(), found == strokes.end() ? 0u : found->second) << character;
  }
}

TEST(DrawnAlphabetTest, ApplyDrawnStoresCapitalsTwice) {
  PixelFontDocument font("D", 11, 15, 3);
  StarterAlphabet::applyDrawn(font);
  // There are 26 letters, 10 digits and 7 signs, with no drawings of their own for small letters.
  // Storing each letter under two keys gives 69 glyphs.
  EXPECT_EQ(StarterAlphabet::drawers().size(), 43u);
  std::set<std::string> expected;
  for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;!-?"; *c != '\0'; ++c)
    expected.insert(std::string(1, *c));
  std::set<std::string> keys;
  for (const auto& [key, grid] : font.glyphs) keys.insert(key);
  EXPECT_EQ(keys, expected);
  for (char c = 'A'; c <= 'Z'; ++c)
    EXPECT_EQ(font.glyphs.at(std::string(1, c)), font.glyphs.at(std::string(1, static_cast<char>(c - 'A' + 'a')))) << c;
  // The glyph equals the bare drawing at the font's grid size, so applyDrawn does not centre or
  // move it.
  EXPECT_EQ(font.glyphs.at("A"), drawn("A", 11, 15));
}

}  // namespace
}  // namespace kadrill
