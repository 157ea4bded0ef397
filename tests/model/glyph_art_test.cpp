#include "model/glyph_art.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kadrill {
namespace {

using GlyphArt::ArtError;

// Runs the parse and hands back the error it throws; fails the test when it throws none.
ArtError parseError(std::string_view ink, std::optional<std::string_view> style, std::int64_t width, std::int64_t height) {
  try {
    GlyphArt::parse(ink, style, width, height);
  } catch (const ArtError& error) {
    return error;
  }
  ADD_FAILURE() << "no error for " << ink;
  return ArtError::empty();
}

TEST(GlyphArtTest, InkArtWritesRowsJoinedByLineFeeds) {
  PixelGrid grid(3, 2);
  grid.setInk(true, 0, 0);
  grid.setInk(true, 2, 1);
  EXPECT_EQ(GlyphArt::inkArt(grid), "#..\n..#");
}

TEST(GlyphArtTest, StyleArtWritesLegendCharactersAndMarksCornerForms) {
  PixelGrid grid(6, 1);
  for (int x = 0; x < 5; ++x) grid.setInk(true, x, 0);
  grid.setStyle(1, 1, 0);                        // round
  grid.setStyle(0x33, 2, 0);                     // rounded NE and SE corners: no legend character
  grid.styles[PixelGrid::cellKey(3, 0)] = 0x3F;  // a corner mask of 15 reads as full
  grid.styles[PixelGrid::cellKey(4, 0)] = 19;    // no valid code
  grid.styles[PixelGrid::cellKey(5, 0)] = 2;     // on an empty cell
  EXPECT_EQ(GlyphArt::styleArt(grid), "#o?##.");
}

TEST(GlyphArtTest, HasShapesLooksOnlyAtInkCells) {
  PixelGrid grid(4, 4);
  grid.setInk(true, 0, 0);
  grid.styles[PixelGrid::cellKey(2, 2)] = 1;  // a stale style on an empty cell
  grid.styles[PixelGrid::cellKey(0, 0)] = 0x3F;
  EXPECT_FALSE(GlyphArt::hasShapes(grid));
  grid.setStyle(0x21, 0, 0);
  EXPECT_TRUE(GlyphArt::hasShapes(grid));
  grid.setStyle(18, 0, 0);
  EXPECT_TRUE(GlyphArt::hasShapes(grid));
}

TEST(GlyphArtTest, RegionAndPathTexts) {
  EXPECT_EQ(GlyphArt::regionText(ShapeRegion{2, 3, 4, 5, PixelStyle(1)}), "2,3 4\u00D75 o");
  EXPECT_EQ(GlyphArt::regionText(ShapeRegion{0, 0, 1, 1, PixelStyle(0)}), "0,0 1\u00D71 #");
  EXPECT_EQ(GlyphArt::regionText(ShapeRegion{0, 0, 1, 1, PixelStyle(12)}), "0,0 1\u00D71 j");
  EXPECT_EQ(GlyphArt::regionText(ShapeRegion{0, 0, 1, 1, PixelStyle(0x23)}), "0,0 1\u00D71 ?");

  EXPECT_EQ(GlyphArt::pathText(GlyphPath{{{0, 0}, {3, 4}}, false, false}), "0,0 \u2192 3,4");
  EXPECT_EQ(GlyphArt::pathText(GlyphPath{{{0, 0}, {3, 4}}, false, true}), "0,0 \u2192 3,4");
  EXPECT_EQ(GlyphArt::pathText(GlyphPath{{{0, 0}, {3, 4}, {0, 4}}, true, false}), "0,0 \u2192 3,4 \u2192 0,4 (closed)");
  EXPECT_EQ(GlyphArt::pathText(GlyphPath{{{0, 0}, {3, 4}, {0, 4}}, true, true}), "0,0 \u2192 3,4 \u2192 0,4 (closed, filled)");
}

TEST(GlyphArtTest, LegendHasNineteenEntries) {
  const auto& legend = GlyphArt::buildStyleByCharacter();
  EXPECT_EQ(legend.size(), 19u);
  EXPECT_EQ(legend.at("#"), 0);
  EXPECT_EQ(legend.at("1"), 7);
  EXPECT_EQ(legend.at("5"), 3);
  EXPECT_EQ(legend.at("l"), 14);
  EXPECT_EQ(legend.at("w"), 18);
}

TEST(GlyphArtTest, LinesDropBlankLinesAndKeepTheRestUntrimmed) {
  EXPECT_EQ(GlyphArt::lines("#\n\n  #  \n\t \u3000\n."), (std::vector<std::string>{"#", "  #  ", "."}));
  EXPECT_TRUE(GlyphArt::lines("").empty());
  EXPECT_TRUE(GlyphArt::lines("\n \n\t\n").empty());
}

TEST(GlyphArtTest, CarriageReturnsEndLinesLikeLineFeeds) {
  const std::vector<std::string> expected = {"#.", ".#"};
  EXPECT_EQ(GlyphArt::lines("#.\r\n.#\r\n"), expected);
  EXPECT_EQ(GlyphArt::lines("#.\r.#"), expected);
  EXPECT_EQ(GlyphArt::lines("#.\r\n\r\n.#"), expected);

  const PixelGrid fromLineFeeds = GlyphArt::parse("#..\n.#.\n..#", std::string_view("o..\n.x.\n..#"), 3, 3);
  EXPECT_EQ(GlyphArt::parse("#..\r\n.#.\r\n..#\r\n", std::string_view("o..\r\n.x.\r\n..#\r\n"), 3, 3), fromLineFeeds);
  EXPECT_EQ(GlyphArt::parse("#..\r.#.\r..#", std::string_view("o..\r.x.\r..#"), 3, 3), fromLineFeeds);
}

TEST(GlyphArtTest, ParseReadsInkByCharacterPosition) {
  // Blank lines drop out; leading spaces count as columns.
  PixelGrid grid = GlyphArt::parse("#\n\n  #", std::nullopt, 4, 3);
  EXPECT_EQ(grid.width, 4);
  EXPECT_EQ(grid.height, 3);
  EXPECT_EQ(grid.rows, (std::vector<std::uint64_t>{0b1, 0b100, 0}));

  // Any character but "#" is empty, and a combining mark makes one character with its base:
  // "é" (e + U+0301) and "#" + U+0301 each take one column and ink nothing.
  grid = GlyphArt::parse("e\u0301#?#\u0301#", std::nullopt, 5, 1);
  EXPECT_EQ(grid.rows[0], 0b10010u);
}

TEST(GlyphArtTest, ParseClampsTheGridAndIgnoresInkBeyondIt) {
  // A width above 48 admits "#" at any column below it, but the grid holds only 48.
  const PixelGrid grid = GlyphArt::parse(std::string(49, '#'), std::nullopt, 60, 2);
  EXPECT_EQ(grid.width, 48);
  EXPECT_EQ(grid.rows[0], grid.rowMask());
}

TEST(GlyphArtTest, ParseReadsStylesOnInkCellsOnly) {
  const PixelGrid grid = GlyphArt::parse("#...\n###", std::string_view("o?.?\n#123"), 3, 2);
  // "?" over empty cells and "3" beyond the width are ignored; "#" leaves a cell plain.
  EXPECT_EQ(grid.styles, (CellMap{{PixelGrid::cellKey(0, 0), 1}, {PixelGrid::cellKey(1, 1), 7}, {PixelGrid::cellKey(2, 1), 8}}));
}

TEST(GlyphArtTest, ParseErrorsCarryTheirSentences) {
  struct Case {
    std::string ink;
    std::optional<std::string> style;
    std::int64_t width;
    std::int64_t height;
    ArtError::Kind kind;
    std::string message;
  };
  std::string twelveRows;
  for (int i = 0; i < 12; ++i) twelveRows += "#\n";
  const std::vector<Case> cases = {
      {"", std::nullopt, 4, 4, ArtError::Kind::empty, ArtError::empty().message},
      {" \n\t\n", std::nullopt, 4, 4, ArtError::Kind::empty, ArtError::empty().message},
      {twelveRows, std::nullopt, 8, 11, ArtError::Kind::tooManyRows, "The art has 12 rows, the grid only 11"},
      {"....\n....#", std::nullopt, 4, 4, ArtError::Kind::rowTooWide, "Row 2 is wider than the grid (4)"},
      {"\n\n#.\n\n..#", std::nullopt, 2, 4, ArtError::Kind::rowTooWide, "Row 2 is wider than the grid (2)"},
      {"#", std::string("?"), 4, 4, ArtError::Kind::unknownStyle, "Unknown shape character \u201C?\u201D"},
      {"#", std::string("o\u0301"), 4, 4, ArtError::Kind::unknownStyle, "Unknown shape character \u201Co\u0301\u201D"},
      {"#\n#\n#", std::string("#\n#"), 4, 4, ArtError::Kind::sizeMismatch, "Ink and shapes have different sizes"},
      // The first failing step wins: too many rows before a row too wide.
      {"#####\n#\n#", std::nullopt, 4, 2, ArtError::Kind::tooManyRows, "The art has 3 rows, the grid only 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ink);
    const std::optional<std::string_view> style = c.style ? std::optional<std::string_view>(*c.style) : std::nullopt;
    const ArtError error = parseError(c.ink, style, c.width, c.height);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.message, c.message);
    EXPECT_STREQ(error.what(), c.message.c_str());
  }
  EXPECT_FALSE(ArtError::empty().message.empty());

  // A row of five "." is no wider than the grid: only "#" is tested against the width.
  EXPECT_NO_THROW(GlyphArt::parse(".....", std::nullopt, 4, 4));
  // The errors reach the tool's handlers as CLIErrors.
  EXPECT_THROW(GlyphArt::parse("", std::nullopt, 4, 4), CLIError);
}

TEST(GlyphArtTest, PrintedArtParsesBackToTheSameInkAndStyles) {
  PixelGrid grid(19, 5);
  for (std::uint8_t code = 0; code <= 18; ++code) {
    grid.setInk(true, code, 1);
    grid.setStyle(code, code, 1);
    grid.setInk(true, 18 - code, 3);
    grid.setStyle(code, 18 - code, 3);
  }
  grid.setInk(true, 4, 4);
  const PixelGrid parsed = GlyphArt::parse(GlyphArt::inkArt(grid), std::string_view(GlyphArt::styleArt(grid)), grid.width, grid.height);
  EXPECT_EQ(parsed.rows, grid.rows);
  EXPECT_EQ(parsed.styles, grid.styles);
  EXPECT_EQ(parsed, grid);
}

}  // namespace
}  // namespace kadrill
