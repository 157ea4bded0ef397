#include "model/example_alphabets.h"

#include <gtest/gtest.h>

#include "grid_ops_helpers.h"
#include "pattern_rules.h"

namespace kadrill {
namespace {

using testing::describeGrid;
using testing::PatternRule;

using Rules = std::map<std::string, PatternRule>;

// Characters of a table by row count and descent, then widths; the two combine into the rules.
struct Shape {
  const char* characters;
  std::size_t rows;
  std::int64_t descent;
};
struct Width {
  const char* characters;
  std::size_t width;
};

Rules combine(std::initializer_list<Shape> shapes, std::initializer_list<Width> widths) {
  Rules rules;
  for (const Shape& shape : shapes)
    for (const char* c = shape.characters; *c != '\0'; ++c) rules[std::string(1, *c)] = {shape.rows, 0, 0, shape.descent};
  for (const Width& width : widths)
    for (const char* c = width.characters; *c != '\0'; ++c) {
      PatternRule& rule = rules.at(std::string(1, *c));
      rule.minWidth = rule.maxWidth = width.width;
    }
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
  ASSERT_EQ(rules.size(), 75u);
  testing::expectPatternsFollow(ExampleAlphabets::regularPatterns(), rules);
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
  ASSERT_EQ(rules.size(), 75u);
  testing::expectPatternsFollow(ExampleAlphabets::boldPatterns(), rules);
}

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
  for (auto r = regular.begin(), b = bold.begin(); r != regular.end(); ++r, ++b) EXPECT_EQ(r->first, b->first);
}

TEST(ExamplePatternsTest, BoldStrokesAreTwoCellsWide) {
  // No ink cell of a bold letter or digit stands alone in its row: every run across a row is at
  // least two cells long, except where a stroke turns (the row above or below continues it).
  for (const auto& [character, pattern] : ExampleAlphabets::boldPatterns()) {
    if (!std::isalnum(static_cast<unsigned char>(character[0]))) continue;
    const auto& rows = pattern.rows;
    for (std::size_t y = 0; y < rows.size(); ++y)
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        if (rows[y][x] != 'X') continue;
        auto ink = [&](std::size_t cy, std::size_t cx) { return cy < rows.size() && cx < rows[cy].size() && rows[cy][cx] == 'X'; };
        const bool run = ink(y, x - 1) || ink(y, x + 1);
        const bool carried = (ink(y - 1, x - 1) || ink(y - 1, x + 1) || ink(y + 1, x - 1) || ink(y + 1, x + 1));
        EXPECT_TRUE(run || carried) << character << " has a lone cell at " << x << "," << y;
      }
  }
}

TEST(ExamplePatternsTest, PatternGridPlacesLikeTheStarterTable) {
  const PixelFontDocument grotesk("G", 7, 12, 3);
  const auto& regular = ExampleAlphabets::regularPatterns();
  auto span = [&](const char* character) {
    const auto& pattern = regular.at(character);
    const auto bounds = ExampleAlphabets::patternGrid(pattern.rows, pattern.descent, grotesk).inkBounds();
    return std::pair{bounds->minY, bounds->maxY};
  };
  EXPECT_EQ(span("A"), (std::pair<std::int64_t, std::int64_t>{0, 8}));
  EXPECT_EQ(span("g"), (std::pair<std::int64_t, std::int64_t>{3, 11}));
  EXPECT_EQ(span("j"), (std::pair<std::int64_t, std::int64_t>{1, 11}));

  PixelFontDocument font("F", 7, 12, 3);
  ExampleAlphabets::applyPatterns(regular, font);
  EXPECT_EQ(font.glyphs.size(), 75u);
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
  grid.setStyle(5, 4, 1);  // a middle cell keeps the style it had
  FontAutomation::chamferCorners(grid);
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
  EXPECT_EQ(arm.rows, testing::pictureGrid({"##", ".."}).rows);
}

}  // namespace
}  // namespace kadrill
