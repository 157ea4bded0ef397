/*
 * Checks the regular and bold pattern tables, the placing of patterns on a grid, the chamfering of
 * corners and the twelve finished example fonts. The table tests expand short character lists into
 * one rule per character and hold the tables against them. The font tests read one shared constant
 * list through example(), and for the chamfer, stencil and shadow fonts they rebuild the expected
 * glyphs from Kadrill Classic. Tests that need other documents, for new ids or for dates from a
 * controlled clock, call ExampleAlphabets::fonts() again.
 */
#include "model/example_alphabets.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "grid_ops_helpers.h"
#include "model/document_file.h"
#include "model/font_automation.h"
#include "model_test_support.h"
#include "pattern_rules.h"

namespace kadrill {
namespace {

using testing::describeGrid;
using testing::PatternRule;

using Rules = std::map<std::string, PatternRule>;

// Characters of a table by row count and descent, then widths; the two combine into the rules.
struct Shape {
  // Read byte by byte up to the closing null, so a listed character must be a single byte; a UTF-8
  // umlaut would be split into two keys.
  const char* characters;
  // Counts the whole height, descent included: "g" in the regular table has 9 rows with descent 3,
  // so 6 of them stand above the baseline.
  std::size_t rows;
  std::int64_t descent;
};
struct Width {
  const char* characters;
  std::size_t width;
};

// Shapes must come first because they create the entries; the widths then only complete them. A
// character listed twice takes the values of its last mention, so a slip in the lists shows up as
// a wrong rule or a wrong total in the callers' size check.
Rules combine(std::initializer_list<Shape> shapes, std::initializer_list<Width> widths) {
  Rules rules;
  for (const Shape& shape : shapes)
    for (const char* c = shape.characters; *c != '\0'; ++c) rules[std::string(1, *c)] = {shape.rows, 0, 0, shape.descent};
  for (const Width& width : widths)
    for (const char* c = width.characters; *c != '\0'; ++c) {
      // at() instead of [] makes a width for a character without a shape throw, where [] would
      // quietly add a rule with no rows.
      PatternRule& rule = rules.at(std::string(1, *c));
      // Equal limits demand one exact width. A rule that allows a range would have to set the two
      // apart.
      rule.minWidth = rule.maxWidth = width.width;
    }
  // The shapes leave maxWidth at 0, so a 0 that is still here marks a character that no width list
  // names. EXPECT is used because the ASSERT macros return without a value and cannot stand in a
  // function that returns one.
  for (const auto& [character, rule] : rules) EXPECT_NE(rule.maxWidth, 0u) << character << " has no width rule";
  return rules;
}

TEST(ExamplePatternsTest, RegularTableKeepsItsRules) {
  const Rules rules = combine(
      {
          {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789bdfhklt!'()/?", 9, 0},
          {"acemnorsuvwxz+", 6, 0},
          {"i", 8, 0},
          {"gpqy", 9, 3},
          {"j", 11, 3},
          {",", 3, 2},
          {";", 7, 2},
          {".", 1, 0},
          {"-", 4, 0},
          {":=", 5, 0},
      },
      {
          {"MWmw", 7},
          {"ABCDEFGHKNOPQRSUVXZ23456789", 6},
          {"IJLTY0+/=?abcdeghknopqsuvxyz", 5},
          {"fijlrt1.,:;!-()'", 4},
      });
  // The shape lists add up as 49 + 14 + 1 + 4 + 1 + 1 + 1 + 1 + 1 + 2 = 75. A character dropped
  // from a list, or given twice in place of another, lowers the total and stops the test before
  // the comparison.
  ASSERT_EQ(rules.size(), 75u);
  testing::expectPatternsFollow(ExampleAlphabets::regularPatterns(), rules);
  // The dash is stored with 4 rows and descent 0, so its bar in the top row comes to stand in the
  // fourth row above the baseline. The row count alone would not show where the ink is.
  EXPECT_EQ(ExampleAlphabets::regularPatterns().at("-").rows[0], "XXXX");
}

TEST(ExamplePatternsTest, BoldTableKeepsItsRules) {
  const Rules rules = combine(
      {
          {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789bdfhiklt!'()+/=?", 11, 0},
          {"acemnorsuvwxz.-:", 7, 0},
          {"gjpqy", 11, 4},
          {",;", 7, 2},
      },
      {
          {"mw", 11},
          {"MW", 9},
          {"ABCDEFGHKLNOPQRSTUVXYZ023456789abcdegopq", 8},
          {"IJfhknrstuvxyz1+/=", 7},
          {"?", 6},
          {"ijl.,:;!-()'", 5},
      });
  // Here the shape lists give 52 + 16 + 5 + 2 = 75, the same total as for the regular table.
  ASSERT_EQ(rules.size(), 75u);
  testing::expectPatternsFollow(ExampleAlphabets::boldPatterns(), rules);
}

// The rules fix only sizes and descents, so a few whole pictures are compared as well. Rows run
// from top to bottom, and the number after them is the descent: 3 for the regular "g", 4 for the
// bold one.
TEST(ExamplePatternsTest, TellingRows) {
  using P = ExampleAlphabets::Pattern;
  const auto& regular = ExampleAlphabets::regularPatterns();
  const auto& bold = ExampleAlphabets::boldPatterns();
  EXPECT_EQ(regular.at("A"), (P{{".XXXX.", "X....X", "X....X", "X....X", "XXXXXX", "X....X", "X....X", "X....X", "X....X"}, 0}));
  EXPECT_EQ(regular.at("g"), (P{{".XXXX", "X...X", "X...X", "X...X", "X...X", ".XXXX", "....X", "X...X", ".XXX."}, 3}));
  EXPECT_EQ(regular.at("m"), (P{{"XXXXXX.", "X..X..X", "X..X..X", "X..X..X", "X..X..X", "X..X..X"}, 0}));
  EXPECT_EQ(bold.at("A"), (P{{"..XXXX..", ".XXXXX..", "XXX..XX.", "XX...XX.", "XX...XX.", "XXXXXXX.", "XX...XX.", "XX...XX.", "XX...XX.",
                              "XX...XX.", "XXX.XXXX"},
                             0}));
  EXPECT_EQ(bold.at("g"), (P{{"XXXXXXX.", "XX...XX.", "XX...XX.", "XX...XX.", "XXXXXXX.", ".....XX.", ".....XX.", ".....XX.", ".....XX.",
                              "XXXXXXX.", "XX......"},
                             4}));
  EXPECT_EQ(bold.at("m"),
            (P{{"XX..XX..XX.", "XXXXXXXXXX.", "XX..XX..XX.", "XX..XX..XX.", "XX..XX..XX.", "XX..XX..XX.", ".XX..XX..XX"}, 0}));
  // The same characters in both tables.
  ASSERT_EQ(regular.size(), bold.size());
  // Walks both tables in step but tests only r for the end; the size assertion before it keeps b
  // from running past its own end.
  for (auto r = regular.begin(), b = bold.begin(); r != regular.end(); ++r, ++b) EXPECT_EQ(r->first, b->first);
}

TEST(ExamplePatternsTest, BoldStrokesAreTwoCellsWide) {
  // No ink cell of a bold letter or digit stands alone in its row: every run across a row is at
  // least two cells long, except where a stroke turns (the row above or below continues it).
  for (const auto& [character, pattern] : ExampleAlphabets::boldPatterns()) {
    // Punctuation is left out of the rule. The cast matters because isalnum is undefined for
    // negative values other than EOF, which a plain char can hold.
    if (!std::isalnum(static_cast<unsigned char>(character[0]))) continue;
    const auto& rows = pattern.rows;
    for (std::size_t y = 0; y < rows.size(); ++y)
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        if (rows[y][x] != 'X') continue;
        // The indices are unsigned, so y - 1 at y = 0 wraps to the largest value and fails the
        // range test, which makes cells outside the pattern count as empty. The range tests must
        // stay in front of the indexing.
        auto ink = [&](std::size_t cy, std::size_t cx) { return cy < rows.size() && cx < rows[cy].size() && rows[cy][cx] == 'X'; };
        const bool run = ink(y, x - 1) || ink(y, x + 1);
        // Only the four diagonal neighbours count here. A cell with ink just straight above or
        // below it still fails, which is how a stem one cell wide is caught.
        const bool carried = (ink(y - 1, x - 1) || ink(y - 1, x + 1) || ink(y + 1, x - 1) || ink(y + 1, x + 1));
        EXPECT_TRUE(run || carried) << character << " has a lone cell at " << x << "," << y;
      }
  }
}

TEST(ExamplePatternsTest, PatternGridPlacesLikeTheStarterTable) {
  // With 12 rows and 3 of them below the baseline, row 8 is the last row above it. The spans below
  // follow from that.
  const PixelFontDocument grotesk("G", 7, 12, 3);
  const auto& regular = ExampleAlphabets::regularPatterns();
  auto span = [&](const char* character) {
    const auto& pattern = regular.at(character);
    // The bounds are read without a check, so span() may only be asked for patterns that contain
    // ink.
    const auto bounds = ExampleAlphabets::patternGrid(pattern.rows, pattern.descent, grotesk).inkBounds();
    return std::pair{bounds->minY, bounds->maxY};
  };
  // The lowest pattern row lands on 8 + descent, and the row count gives the top. "A" has 9 rows
  // and descent 0, so it takes rows 0 to 8.
  EXPECT_EQ(span("A"), (std::pair<std::int64_t, std::int64_t>{0, 8}));
  // Descent 3 puts the bottom on row 11, and 9 rows reach up to row 3.
  EXPECT_EQ(span("g"), (std::pair<std::int64_t, std::int64_t>{3, 11}));
  // The same bottom row 11, but 11 rows reach up to row 1.
  EXPECT_EQ(span("j"), (std::pair<std::int64_t, std::int64_t>{1, 11}));

  PixelFontDocument font("F", 7, 12, 3);
  ExampleAlphabets::applyPatterns(regular, font);
  EXPECT_EQ(font.glyphs.size(), 75u);
  // "m" is 7 cells wide, exactly the width of this grid, so there is no spare column that could
  // shift it sideways.
  EXPECT_EQ(font.glyphs.at("m"), ExampleAlphabets::patternGrid(regular.at("m").rows, 0, font));
}

TEST(ChamferCornersTest, OpenCornersChooseTheStyle) {
  // A 2 × 2 block: each cell has one open corner. A one-cell stem: its top has both top corners
  // open, its middle none, its bottom both bottom corners. An isolated cell: all four.
  PixelGrid grid = testing::pictureGrid({
      "##..#.",
      "##..#.",
      "....#.",
      "#...#.",
  });
  // The arguments are style, x, y: style 5 goes to column 4, row 1, the second cell of the stem.
  grid.setStyle(5, 4, 1);  // a middle cell keeps the style it had
  FontAutomation::chamferCorners(grid);
  // The whole map is compared, so a stray entry fails too. The other middle cell of the stem, at
  // column 4, row 2, has no entry because no corner of it is open and it had no style before.
  EXPECT_EQ(grid.styles, (CellMap{{PixelGrid::cellKey(0, 0), 10},
                                  {PixelGrid::cellKey(1, 0), 7},
                                  {PixelGrid::cellKey(0, 1), 9},
                                  {PixelGrid::cellKey(1, 1), 8},
                                  {PixelGrid::cellKey(4, 0), 0x29},
                                  {PixelGrid::cellKey(4, 1), 5},
                                  {PixelGrid::cellKey(4, 3), 0x26},
                                  {PixelGrid::cellKey(0, 3), 2}}))
      << describeGrid(grid);

  // A bar one cell high: each end has its two outer corners open; cells outside the grid count
  // as empty.
  PixelGrid arm = testing::pictureGrid({"##", ".."});
  FontAutomation::chamferCorners(arm);
  EXPECT_EQ(arm.styles, (CellMap{{PixelGrid::cellKey(0, 0), 0x2C}, {PixelGrid::cellKey(1, 0), 0x23}}));
  // Chamfering may change styles only; the ink itself has to stay as it was.
  EXPECT_EQ(arm.rows, testing::pictureGrid({"##", ".."}).rows);
}

// The example fonts, made once for the tests that only read them.
const std::vector<PixelFontDocument>& examples() {
  // Built on the first call and kept until the program ends, so the references that example()
  // hands out stay valid across tests. The list is const because a change made by one test would
  // leak into the next.
  static const std::vector<PixelFontDocument> fonts = ExampleAlphabets::fonts();
  return fonts;
}

// Throws on an unknown name, so a misspelt or renamed font ends the test with that name in the
// message rather than leaving the function without a font to refer to.
const PixelFontDocument& example(const char* name) {
  for (const PixelFontDocument& font : examples())
    if (font.name == name) return font;
  throw std::runtime_error(std::string("no example ") + name);
}

TEST(ExampleFontsTest, NamesSizesAndOrder) {
  struct Expected {
    const char* name;
    std::int64_t width, height, descender;
  };
  const Expected expected[] = {
      {"Kadrill Classic", 8, 11, 2}, {"Kadrill Round", 8, 11, 2},   {"Kadrill Dots", 8, 11, 2},    {"Kadrill Display", 8, 11, 2},
      {"Kadrill Chamfer", 8, 11, 2}, {"Kadrill Block", 8, 11, 2},   {"Kadrill Grotesk", 7, 12, 3}, {"Kadrill Fraktur", 11, 15, 4},
      {"Kadrill Slant", 8, 11, 2},   {"Kadrill Stencil", 8, 11, 2}, {"Kadrill Shadow", 8, 11, 2},  {"Kadrill Diagonal", 11, 15, 3},
  };
  const auto& fonts = examples();
  // Has to be an ASSERT, as the loop below uses the index of one list to read the other.
  ASSERT_EQ(fonts.size(), std::size(expected));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(fonts[i].name, expected[i].name);
    EXPECT_EQ(fonts[i].gridWidth, expected[i].width) << expected[i].name;
    EXPECT_EQ(fonts[i].gridHeight, expected[i].height) << expected[i].name;
    EXPECT_EQ(fonts[i].descenderRows, expected[i].descender) << expected[i].name;
    EXPECT_FALSE(fonts[i].glyphs.empty());
    EXPECT_TRUE(fonts[i].italicGlyphs.empty());
  }
  // Every call makes new documents.
  const auto again = ExampleAlphabets::fonts();
  for (std::size_t i = 0; i < fonts.size(); ++i) EXPECT_NE(again[i].id, fonts[i].id);
  EXPECT_NE(fonts[0].id, fonts[1].id);
}

TEST(ExampleFontsTest, SettingsOfEachFont) {
  // Each font equals a fresh starter font (or new font) with only the named settings changed.
  const PixelFontDocument starter = FontAutomation::starterFont("S");
  // Takes the font by value, so the shared example is untouched. Id, name, glyphs and dates are
  // overwritten with those of the other document, which leaves only the settings to decide the
  // comparison; a setting that differs without being named in the test therefore fails.
  auto settingsOnly = [](PixelFontDocument font, const PixelFontDocument& like) {
    font.id = like.id;
    font.name = like.name;
    font.glyphs = like.glyphs;
    font.createdAt = like.createdAt;
    font.modifiedAt = like.modifiedAt;
    return font;
  };
  struct Case {
    const char* name;
    std::function<void(PixelFontDocument&)> change;
  };
  const Case cases[] = {
      {"Kadrill Classic", [](PixelFontDocument&) {}},
      {"Kadrill Round",
       [](PixelFontDocument& f) {
         f.pixelShape = PixelShapeKind::rounded;
         f.cornerRadius = 0.4;
       }},
      {"Kadrill Dots", [](PixelFontDocument& f) { f.pixelShape = PixelShapeKind::circle; }},
      {"Kadrill Display",
       [](PixelFontDocument& f) {
         f.pixelShape = PixelShapeKind::rounded;
         f.coverageBalance = 0.18;
         f.cornerRadius = 0.07627118644067797;
         // The comparison sees both tracking fields, so both must be set. Wherever a case raises
         // them they keep the ratio of four to one: 8 quarters are 2.
         f.trackingQuarters = 8;
         f.tracking = 2;
       }},
      {"Kadrill Chamfer",
       [](PixelFontDocument& f) {
         f.pixelCoverage = 1.0;
         f.coverageMin = 0.7;
         f.coverageMax = 1.3;
       }},
      {"Kadrill Block",
       [](PixelFontDocument& f) {
         f.pixelCoverage = 1.8;
         f.silhouetteRadius = 1.0;
         f.trackingQuarters = 8;
         f.tracking = 2;
         f.coverageMin = 1.3;
         f.coverageMax = 2.0;
       }},
      {"Kadrill Slant",
       [](PixelFontDocument& f) {
         f.rampRowShifts(0.25);
         f.trackingQuarters = 8;
         f.tracking = 2;
       }},
      {"Kadrill Stencil", [](PixelFontDocument& f) { f.cutWidth = 0.22; }},
      {"Kadrill Shadow",
       [](PixelFontDocument& f) {
         f.palette = {PixelColor{255, 59, 48, 255}};
         f.trackingQuarters = 8;
         f.tracking = 2;
       }},
  };
  for (const Case& c : cases) {
    PixelFontDocument expected = starter;
    // Each case starts from its own copy of the starter, so changes do not add up from one case to
    // the next.
    c.change(expected);
    EXPECT_TRUE(settingsOnly(example(c.name), expected) == expected) << c.name;
  }
  // Eleven rows have twelve boundaries once the top and bottom edges are counted. The first shift
  // is 5 × 0.25 = 1.25.
  EXPECT_EQ(example("Kadrill Slant").rowBoundaryShifts.size(), 12u);
  EXPECT_EQ(example("Kadrill Slant").rowBoundaryShifts.front(), 5 * 0.25);

  // This font and the two after it have grid sizes other than the starter's, so they are compared
  // with a new document of their own size.
  PixelFontDocument grotesk("G", 7, 12, 3);
  grotesk.silhouetteRadius = 0.25;
  grotesk.silhouetteStyle = SilhouetteStyle::chamfer;
  EXPECT_TRUE(settingsOnly(example("Kadrill Grotesk"), grotesk) == grotesk);
  PixelFontDocument fraktur("F", 11, 15, 4);
  fraktur.pixelShape = PixelShapeKind::circle;
  fraktur.pixelCoverage = 0.88;
  fraktur.coverageBalance = -0.14;
  fraktur.coverageMin = 0.6;
  fraktur.coverageMax = 1.1;
  EXPECT_TRUE(settingsOnly(example("Kadrill Fraktur"), fraktur) == fraktur);
  PixelFontDocument diagonal("D", 11, 15, 3);
  diagonal.strokeWidth = 1.0;
  diagonal.cutWidth = 0.4;
  EXPECT_TRUE(settingsOnly(example("Kadrill Diagonal"), diagonal) == diagonal);

  // Fonts 1 to 3, 6 and 9 keep the starter glyphs as made.
  for (const char* name : {"Kadrill Classic", "Kadrill Round", "Kadrill Dots", "Kadrill Block", "Kadrill Slant"})
    EXPECT_EQ(example(name).glyphs, starter.glyphs) << name;
}

TEST(ExampleFontsTest, PatternedFontsHaveUmlautsAndCentredGlyphs) {
  for (const char* name : {"Kadrill Grotesk", "Kadrill Fraktur"}) {
    const PixelFontDocument& font = example(name);
    // The capitals fill the height above the baseline, so only the small letters have room for
    // the marks.
    for (const char* umlaut : {"\u00E4", "\u00F6", "\u00FC"}) EXPECT_EQ(font.glyphs.count(umlaut), 1u) << name << " " << umlaut;
    // The exact total also proves that no capital umlaut was added. In Grotesk 12 − 3 = 9 rows lie
    // above the baseline and the capitals use all 9; in Fraktur it is 15 − 4 = 11 and again all
    // 11.
    EXPECT_EQ(font.glyphs.size(), 75u + 3u) << name;
    for (const auto& [key, grid] : font.glyphs) {
      PixelGrid centred = grid;
      // Centring a copy must change nothing, which shows that the stored glyph is centred already,
      // the added umlauts included.
      centred.centerHorizontal();
      EXPECT_EQ(centred, grid) << name << " " << key;
    }
  }
  // The widest bold letters fill the grid, so centring leaves them where they were.
  const PixelFontDocument& fraktur = example("Kadrill Fraktur");
  // Both letters are 11 cells wide in the bold table and the grid has 11 columns, so the ink must
  // run from column 0 to column 10.
  for (const char* wide : {"m", "w"}) {
    const auto& pattern = ExampleAlphabets::boldPatterns().at(wide);
    EXPECT_EQ(fraktur.glyphs.at(wide), ExampleAlphabets::patternGrid(pattern.rows, pattern.descent, fraktur)) << wide;
    const auto bounds = fraktur.glyphs.at(wide).inkBounds();
    EXPECT_EQ(bounds->minX, 0);
    EXPECT_EQ(bounds->maxX, 10);
  }
}

TEST(ExampleFontsTest, ChamferStyles) {
  const PixelFontDocument& chamfer = example("Kadrill Chamfer");
  const PixelFontDocument& classic = example("Kadrill Classic");
  ASSERT_EQ(chamfer.glyphs.size(), classic.glyphs.size());
  for (const auto& [key, grid] : chamfer.glyphs) {
    // A copy of the classic glyph goes through the same function that ChamferCornersTest checks on
    // small pictures, so this loop tests that the font applies it to every glyph and does nothing
    // else to them.
    PixelGrid expected = classic.glyphs.at(key);
    FontAutomation::chamferCorners(expected);
    EXPECT_EQ(grid, expected) << key;
    EXPECT_EQ(grid.rows, classic.glyphs.at(key).rows) << key;
  }
  // The 2 × 2 period: a triangle in each cell.
  const PixelGrid& period = chamfer.glyphs.at(".");
  const auto p = *period.inkBounds();
  EXPECT_EQ(period.style(p.minX, p.minY).rawValue, 10);
  EXPECT_EQ(period.style(p.maxX, p.minY).rawValue, 7);
  EXPECT_EQ(period.style(p.minX, p.maxY).rawValue, 9);
  EXPECT_EQ(period.style(p.maxX, p.maxY).rawValue, 8);
  // The exclamation mark: stem top 0x29, middle plain, bottom 0x26, the dot chamfered whole.
  const PixelGrid& mark = chamfer.glyphs.at("!");
  const auto m = *mark.inkBounds();
  // The checks below read a single column, which describes the whole mark only if it is one cell
  // wide.
  ASSERT_EQ(m.minX, m.maxX);
  EXPECT_EQ(mark.style(m.minX, m.minY).rawValue, 0x29);
  for (std::int64_t y = m.minY + 1; y < m.maxY - 3; ++y) EXPECT_EQ(mark.style(m.minX, y).rawValue, 0) << y;
  // Counted from the bottom: the dot is on maxY, the empty row on maxY − 1 and the end of the stem
  // on maxY − 2.
  EXPECT_EQ(mark.style(m.minX, m.maxY - 2).rawValue, 0x26);
  EXPECT_FALSE(mark.isInk(m.minX, m.maxY - 1));
  EXPECT_EQ(mark.style(m.minX, m.maxY).rawValue, 2);
}

// The grid has 11 rows with 2 below the baseline, so row 8 is the last one above it and row 6 is
// the row that is cut. A cell there gets a cut only if the cell above it, in row 5, has ink too.
TEST(ExampleFontsTest, StencilCutsTheRowTwoAboveTheBaseline) {
  const PixelFontDocument& stencil = example("Kadrill Stencil");
  const PixelFontDocument& classic = example("Kadrill Classic");
  bool anyCut = false;
  for (const auto& [key, grid] : stencil.glyphs) {
    const PixelGrid& plain = classic.glyphs.at(key);
    // Cuts are kept apart from the ink, so the rows must still equal those of the classic glyph.
    EXPECT_EQ(grid.rows, plain.rows) << key;
    CellMap expected;
    for (std::int64_t x = 0; x < grid.width; ++x)
      if (plain.isInk(x, 6) && plain.isInk(x, 5)) expected[PixelGrid::cellKey(x, 6)] = 2;
    EXPECT_EQ(grid.cuts, expected) << key;
    // Without this the loop would also pass if no glyph had ink in both rows, since every expected
    // map would then be empty.
    anyCut = anyCut || !expected.empty();
  }
  EXPECT_TRUE(anyCut);
  // A row is a bit mask with a bit for each column, so the AND is nonzero exactly when some column
  // has ink in rows 5 and 6. The cuts must be empty just when it is zero.
  EXPECT_TRUE(stencil.glyphs.at("a").cuts.empty() == !(classic.glyphs.at("a").rows[5] & classic.glyphs.at("a").rows[6]));
  EXPECT_EQ(stencil.glyphs.at("H").cuts.size(), 2u);  // both stems, one cut each
  EXPECT_TRUE(stencil.glyphs.at("-").cuts.empty());   // no ink in row 5
}

TEST(ExampleFontsTest, ShadowCellsFallDownRight) {
  const PixelFontDocument& shadow = example("Kadrill Shadow");
  const PixelFontDocument& classic = example("Kadrill Classic");
  ASSERT_EQ(shadow.palette.size(), 1u);
  EXPECT_EQ(shadow.palette[0], (PixelColor{255, 59, 48, 255}));
  for (const auto& [key, grid] : shadow.glyphs) {
    const PixelGrid& letter = classic.glyphs.at(key);
    // Starts as a copy, while the loops test the untouched letter. Were they to read the grid
    // being filled, each new shadow cell would cast another one further down the diagonal.
    PixelGrid expected = letter;
    // Stopping one short of the height and width keeps x + 1 and y + 1 on the grid; ink in the
    // last row or column casts no shadow.
    for (std::int64_t y = 0; y + 1 < letter.height; ++y)
      for (std::int64_t x = 0; x + 1 < letter.width; ++x)
        if (letter.isInk(x, y) && !letter.isInk(x + 1, y + 1)) {
          expected.setInk(true, x + 1, y + 1);
          expected.colors[PixelGrid::cellKey(x + 1, y + 1)] = 1;
        }
    EXPECT_EQ(grid, expected) << key << "\n" << describeGrid(grid);
    // The letter's own cells keep the text colour.
    for (const auto& [cellKey, slot] : grid.colors) {
      // Slot 1 is the only one in use, in line with the single palette entry.
      EXPECT_EQ(slot, 1);
      EXPECT_FALSE(letter.isInkAtKey(cellKey)) << key;
    }
  }
  // Nothing falls off the grid: the underscore on the baseline casts into row 9, not beyond.
  EXPECT_EQ(shadow.glyphs.at("_").colors.size(), 5u);
}

TEST(ExampleFontsTest, DiagonalKeepsEveryStroke) {
  const PixelFontDocument& diagonal = example("Kadrill Diagonal");
  // Same size as the example font, so applyDrawn() works under the same measurements and the
  // glyphs can be matched key by key.
  PixelFontDocument plain("D", 11, 15, 3);
  StarterAlphabet::applyDrawn(plain);
  ASSERT_EQ(diagonal.glyphs.size(), plain.glyphs.size());
  for (const auto& [key, grid] : diagonal.glyphs) {
    // Only the number of strokes is compared, because centring may move their points sideways.
    EXPECT_EQ(grid.paths.size(), plain.glyphs.at(key).paths.size()) << key;
    PixelGrid centred = grid;
    centred.centerHorizontal();
    EXPECT_EQ(centred, grid) << key;
  }
  EXPECT_EQ(diagonal.glyphs.at("a"), diagonal.glyphs.at("A"));
}

// Uses newly made fonts rather than examples(), whose dates may have been taken before the clock
// below was in place.
TEST(ExampleFontsTest, EveryExampleWritesAndReadsBackEqual) {
  test_support::FakeClock clock;  // whole-second dates, as the file keeps them
  for (const PixelFontDocument& font : ExampleAlphabets::fonts()) {
    const std::string text = DocumentFile::encoder().encode(font);
    PixelFontDocument back = DocumentFile::decode(text, "example.json");
    // The modification date is taken out of the comparison, while the id, the creation date and
    // the rest still have to survive the round trip.
    back.modifiedAt = font.modifiedAt;
    EXPECT_TRUE(back == font) << font.name;
    // The check above reports only true or false; this one tells whether the glyphs are what
    // differs.
    EXPECT_EQ(back.glyphs, font.glyphs) << font.name;
  }
}

}  // namespace
}  // namespace kadrill
