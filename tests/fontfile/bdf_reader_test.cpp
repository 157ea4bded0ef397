#include "fontfile/bdf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "font_build_support.h"
#include "fontfile/bdf_writer.h"
#include "fontfile/true_type_builder.h"
#include "platform/unicode.h"

using namespace kadrill;

namespace {

// One glyph block; `box` is the four BBX numbers, `rows` the bitmap lines.
std::string glyph(const std::string& name, const std::string& encoding, const std::string& advance, const std::string& box,
                  const std::vector<std::string>& rows) {
  std::string text = "STARTCHAR " + name + "\n";
  if (!encoding.empty()) text += "ENCODING " + encoding + "\n";
  text += "SWIDTH 500 0\nDWIDTH " + advance + " 0\nBBX " + box + "\nBITMAP\n";
  for (const std::string& row : rows) text += row + "\n";
  return text + "ENDCHAR\n";
}

std::string font(const std::string& header, const std::string& glyphs) {
  return "STARTFONT 2.1\nFONT -test-\nSIZE 8 75 75\n" + header + "CHARS 1\n" + glyphs + "ENDFONT\n";
}

// The ink of a grid as text, "#" and "." rows joined by line feeds.
std::string art(const PixelGrid& grid) {
  std::string text;
  for (std::int64_t y = 0; y < grid.height; ++y) {
    if (y > 0) text += "\n";
    for (std::int64_t x = 0; x < grid.width; ++x) text += grid.isInk(x, y) ? "#" : ".";
  }
  return text;
}

std::string inkOf(const BDFReader::Result& result, const std::string& key) {
  const auto found = result.document.glyphs.find(key);
  return found == result.document.glyphs.end() ? std::string("(none)") : art(found->second);
}

std::string failureOf(const std::string& text) {
  try {
    BDFReader::read(text, "fallback");
  } catch (const BDFReader::ImportError& error) {
    return error.what();
  }
  return "(read)";
}

const std::string notBDF = "This is not a BDF file (no STARTFONT line).";
const std::string noGlyphsMessage = "The file contains no readable glyphs.";

// A 4 × 4 font with the descent 1 and the letter A.
const std::string smallHeader = "FONT_ASCENT 3\nFONT_DESCENT 1\n";
const std::string bdfLetterA = glyph("A", "65", "4", "4 4 0 -1", {"60", "90", "F0", "90"});

}  // namespace

TEST(BDFReader, DecodesBitmapLinesByCharacterPairs) {
  struct Case {
    std::string line;
    std::int64_t width;
    std::string pixels;
  };
  const std::vector<Case> cases = {
      {"F", 8, "####...."},
      {"F0F", 12, "####....####"},
      {"ff", 8, "########"},
      {"FF", 8, "########"},
      {"FF 00", 16, "########........"},  // the pair " 0" gives no byte, the last 0 stands alone
      {"8 80", 16, "#..............."},   // "8 " gives no byte, so "80" is the first
      {"FFFF", 4, "####"},                // bytes beyond the width are ignored
      {"80", 12, "#..........."},         // pixels past the last byte are off
      {"\uFF26\uFF10", 8, "####...."},    // fullwidth F and 0
      {"\uFF46\uFF46", 8, "########"},    // fullwidth f
      {"G0FF", 16, "########........"},   // "G0" is no byte
      {"", 3, "..."},
  };
  for (const Case& c : cases) {
    const std::vector<bool> pixels = BDFReader::decodeHexRow(c.line, c.width);
    std::string text;
    for (const bool on : pixels) text += on ? "#" : ".";
    EXPECT_EQ(text, c.pixels) << c.line;
  }
  EXPECT_TRUE(BDFReader::decodeHexRow("FF", 0).empty());
  EXPECT_TRUE(BDFReader::decodeHexRow("FF", -5).empty());
}

TEST(BDFReader, PlacesGlyphsOnOneGridUnderTheirCharacters) {
  const BDFReader::Result result = BDFReader::read(font(smallHeader, bdfLetterA + glyph("dot", "46", "4", "1 1 1 0", {"80"})), "fallback");
  const PixelFontDocument& document = result.document;
  EXPECT_EQ(document.name, "fallback");
  EXPECT_EQ(document.gridWidth, 4);
  EXPECT_EQ(document.gridHeight, 4);
  EXPECT_EQ(document.descenderRows, 1);
  EXPECT_TRUE(document.monospaced);
  EXPECT_EQ(document.trackingQuarters, 0);
  EXPECT_EQ(document.tracking, 0);
  EXPECT_TRUE(document.rightBearingQuarters.empty());
  EXPECT_EQ(inkOf(result, "A"), ".##.\n#..#\n####\n#..#");
  // The box's bottom edge on the baseline puts the dot on the row above it.
  EXPECT_EQ(inkOf(result, "."), "....\n....\n.#..\n....");
  EXPECT_TRUE(result.clipped.empty());
  EXPECT_EQ(result.unencoded, 0);
}

TEST(BDFReader, LineEndsMayBeLineFeedsCarriageReturnsOrBoth) {
  const std::string text = font(smallHeader, bdfLetterA);
  std::string crlf, cr;
  for (const char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  const BDFReader::Result expected = BDFReader::read(text, "f");
  for (const std::string& variant : {crlf, cr}) {
    const BDFReader::Result result = BDFReader::read(variant, "f");
    EXPECT_EQ(result.document.glyphs, expected.document.glyphs);
    EXPECT_EQ(result.document.descenderRows, 1);
  }
}

TEST(BDFReader, FailsWithItsThreeSentences) {
  EXPECT_EQ(failureOf(bdfLetterA), notBDF);
  EXPECT_EQ(failureOf(""), notBDF);
  EXPECT_EQ(failureOf("startfont 2.1\n" + bdfLetterA), notBDF);
  // Anywhere in the file, even at its very end; blanks before it do not matter.
  EXPECT_EQ(failureOf(bdfLetterA + "STARTFONT"), "(read)");
  EXPECT_EQ(failureOf(bdfLetterA + "\t \u3000STARTFONTX"), "(read)");
  EXPECT_EQ(failureOf("STARTFONT 2.1\nENDFONT\n"), noGlyphsMessage);
  // Only glyphs without a scalar encoding, or without ink.
  EXPECT_EQ(failureOf(font("", glyph("a", "-1", "4", "4 4 0 0", {"F0"}) + glyph("b", "55296", "4", "4 4 0 0", {"F0"}))), noGlyphsMessage);
  EXPECT_EQ(failureOf(font("", glyph("space", "32", "4", "4 1 0 0", {"00"}))), noGlyphsMessage);
  // The widest advance or box decides; 48 fits, 49 does not.
  EXPECT_EQ(failureOf(font("", glyph("a", "65", "48", "1 1 0 0", {"80"}))), "(read)");
  EXPECT_EQ(failureOf(font("", glyph("a", "65", "49", "1 1 0 0", {"80"}))),
            "The grid would be 49 cells wide \u2014 a grid holds at most 48.");
  EXPECT_EQ(failureOf(font("", glyph("a", "65", "8", "9 1 40 0", {"8000"}))),
            "The grid would be 49 cells wide \u2014 a grid holds at most 48.");
  try {
    BDFReader::read(font("", glyph("a", "65", "60", "1 1 0 0", {"80"})), "f");
    FAIL();
  } catch (const BDFReader::ImportError& error) {
    EXPECT_EQ(error.kind(), BDFReader::ImportError::Kind::tooWide);
    EXPECT_EQ(error.width(), 60);
    EXPECT_EQ(error.description(), error.what());
  }
}

TEST(BDFReader, NamesTheFontAfterItsFamilyOrTheFallback) {
  struct Case {
    std::string header;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"FAMILY_NAME \"Fixed\"\n", "Fixed"},
      {"FAMILY_NAME   Misc Fixed \t\n", "Misc Fixed"},
      {"FAMILY_NAME \"Say \"hi\"\"\n", "Say \"hi\""},
      {"FAMILY_NAME \"Say \"\"hi\"\"\"\n", "Say \"hi\""},  // a quote inside is written doubled
      {"FAMILY_NAME\n", ""},
      {"FAMILY_NAME \"One\"\nFAMILY_NAME \"Two\"\n", "Two"},
      {"FAMILY_NAME\t\"Tab\"\n", "fallback"},  // a tab is no separator: the keyword is not recognised
      {"family_name \"x\"\n", "fallback"},
      {"", "fallback"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BDFReader::read(font(c.header, bdfLetterA), "fallback").document.name, c.name) << c.header;
  }
}

TEST(BDFReader, WorksOutTheSharedGridFromFontOrGlyphMetrics) {
  struct Case {
    std::string header;
    std::string glyphs;
    std::int64_t width, height, descenderRows;
  };
  const std::string tall = glyph("a", "97", "8", "8 16 0 -2", std::vector<std::string>(16, "FF"));
  const std::vector<Case> cases = {
      // No font metrics: the glyph boxes decide.
      {"", tall, 8, 16, 2},
      {"FONTBOUNDINGBOX 8 12 0 -3\n", tall, 8, 12, 3},
      {"FONT_ASCENT 10\nFONT_DESCENT 4\nFONTBOUNDINGBOX 8 12 0 -3\n", tall, 8, 14, 4},
      // An unreadable ascent after a good one leaves none, so the box decides.
      {"FONT_ASCENT 12\nFONT_ASCENT twelve\nFONTBOUNDINGBOX 8 12 0 -3\n", tall, 8, 12, 3},
      // Narrow glyphs: the document's smallest grid.
      {"", glyph("i", "105", "2", "2 2 0 0", {"C0", "C0"}), 3, 4, 0},
      // A negative offset does not widen the grid.
      {"", glyph("j", "106", "4", "4 4 -2 0", {"F0", "F0", "F0", "F0"}), 4, 4, 0},
      // A glyph without a bitmap still counts.
      {"", glyph("i", "105", "2", "2 2 0 0", {"C0", "C0"}) + "STARTCHAR wide\nENCODING 66\nDWIDTH 9 0\nBBX 9 1 0 -5\nENDCHAR\n", 9, 7, 5},
  };
  for (const Case& c : cases) {
    const PixelFontDocument document = BDFReader::read(font(c.header, c.glyphs), "f").document;
    EXPECT_EQ(document.gridWidth, c.width) << c.header << c.glyphs;
    EXPECT_EQ(document.gridHeight, c.height) << c.header << c.glyphs;
    EXPECT_EQ(document.descenderRows, c.descenderRows) << c.header << c.glyphs;
  }
}

TEST(BDFReader, ClipsInkOutsideTheGridAndListsTheGlyphs) {
  // Ascent 50 and descent 10: 48 rows with 10 below the baseline; the top 12 rows are lost.
  std::vector<std::string> rows(60, "80");
  const BDFReader::Result tall =
      BDFReader::read(font("FONT_ASCENT 50\nFONT_DESCENT 10\n", glyph("bar", "124", "1", "1 60 0 -10", rows)), "f");
  EXPECT_EQ(tall.document.gridHeight, 48);
  EXPECT_EQ(tall.document.descenderRows, 10);
  EXPECT_EQ(tall.clipped, std::vector<std::string>{"|"});
  const PixelGrid& bar = tall.document.glyphs.at("|");
  for (std::int64_t y = 0; y < 48; ++y) EXPECT_TRUE(bar.isInk(0, y)) << y;

  // Ink above the ascent is lost; blank pixels outside never count. Both glyphs with the
  // encoding 65 are listed, the later one is kept.
  const BDFReader::Result result =
      BDFReader::read(font(smallHeader, glyph("A1", "65", "4", "4 1 0 3", {"F0"}) + glyph("k", "107", "4", "4 2 0 2", {"0F", "30"}) +
                                            glyph("A2", "65", "4", "4 2 0 2", {"F0", "90"})),
                      "f");
  EXPECT_EQ(result.clipped, (std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(inkOf(result, "k"), "..##\n....\n....\n....");
  EXPECT_EQ(inkOf(result, "A"), "#..#\n....\n....\n....");
}

TEST(BDFReader, InkLeftOfTheOriginTakesANegativeLeftBearing) {
  // j hangs 2 pixels left of its origin: its ink moves into the grid's first column and the
  // overhang becomes its left bearing, its advance stays 4 (−2 + 4 + 2). k's box starts left of
  // the origin too, but its ink does not. Such a font is proportional even with one advance.
  const BDFReader::Result overhang = BDFReader::read(
      font(smallHeader, glyph("j", "106", "4", "4 1 -2 0", {"F0"}) + glyph("k", "107", "4", "4 1 -2 0", {"30"}) + bdfLetterA), "f");
  EXPECT_TRUE(overhang.clipped.empty());
  EXPECT_FALSE(overhang.document.monospaced);
  EXPECT_EQ(overhang.document.gridWidth, 4);
  EXPECT_EQ(inkOf(overhang, "j"), "....\n....\n####\n....");
  EXPECT_EQ(inkOf(overhang, "k"), "....\n....\n##..\n....");
  EXPECT_EQ(overhang.document.leftBearingQuarters, (TextKeyedMap<std::int64_t>{{"j", -8}}));
  EXPECT_EQ(overhang.document.leftBearings(), (TextKeyedMap<std::int64_t>{{"j", -2}}));
  EXPECT_EQ(overhang.document.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"j", 8}, {"k", 8}}));

  // 10 pixels left of the origin: 8 cells is the farthest a bearing reaches, the 2 beyond are
  // lost and the glyph is listed.
  const BDFReader::Result far = BDFReader::read(font(smallHeader, glyph("f", "102", "4", "12 1 -10 0", {"FFF0"})), "f");
  EXPECT_EQ(far.clipped, std::vector<std::string>{"f"});
  EXPECT_EQ(far.document.glyphs.at("f").inkBounds()->minX, 0);
  EXPECT_EQ(far.document.glyphs.at("f").inkBounds()->maxX, 9);
  EXPECT_EQ(far.document.leftBearingQuarters, (TextKeyedMap<std::int64_t>{{"f", -32}}));
  EXPECT_EQ(far.document.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"f", 8}}));
}

TEST(BDFReader, ListsGlyphsMovedBecauseTheirPlaceNeedsMoreThanABearingHolds) {
  // A bearing holds 8 cells either way. Ink starting 10 pixels right of the origin starts 8 right
  // of it in a font build, which moves the ink and shortens the advance; an advance 12 pixels past
  // the ink ends 8 past it, which shortens the advance alone. Neither loses ink, so neither is
  // clipped; 8 cells each side is still exact.
  const BDFReader::Result proportional =
      BDFReader::read(font(smallHeader, glyph("far", "97", "12", "2 1 10 0", {"C0"}) + glyph("wide", "98", "14", "2 1 0 0", {"C0"}) +
                                            glyph("edge", "99", "18", "2 1 8 0", {"C0"}) + bdfLetterA),
                      "f");
  EXPECT_TRUE(proportional.clipped.empty());
  EXPECT_EQ(proportional.moved, std::vector<std::string>{"a"});
  EXPECT_EQ(proportional.advanceCut, (std::vector<BDFReader::AdvanceCut>{{"a", 12, 10}, {"b", 14, 10}}));
  EXPECT_EQ(proportional.document.glyphs.at("a").inkBounds()->minX, 10);
  EXPECT_EQ(proportional.document.leftBearingQuarters, (TextKeyedMap<std::int64_t>{{"a", 32}, {"c", 32}}));
  EXPECT_EQ(proportional.document.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"b", 32}, {"c", 32}}));

  // A fixed-width build centres the ink and moves it by a whole-cell shift of at most 8: in a
  // 24-cell font, a bar in column 0 needs 11 and is listed, one in column 3 needs 8.
  const BDFReader::Result mono = BDFReader::read(
      font(smallHeader, glyph("left", "108", "24", "1 1 0 0", {"80"}) + glyph("near", "110", "24", "1 1 3 0", {"80"})), "f");
  ASSERT_TRUE(mono.document.monospaced);
  EXPECT_TRUE(mono.clipped.empty());
  EXPECT_EQ(mono.moved, std::vector<std::string>{"l"});
  EXPECT_TRUE(mono.advanceCut.empty());
  EXPECT_EQ(mono.document.monospaceShifts, (TextKeyedMap<std::int64_t>{{"l", -8}, {"n", -8}}));
}

// A glyph hanging one pixel left of its origin is written with its box at x offset −1 and its
// advance, and reads back the same.
TEST(BDFReader, AnOverhangRoundTripsThroughTheWriter) {
  const BDFReader::Result first = BDFReader::read(
      font(smallHeader, glyph("j", "106", "4", "3 2 -1 -1", {"20", "E0"}) + bdfLetterA + glyph("sp", "32", "4", "0 0 0 0", {})), "f");
  ASSERT_TRUE(first.clipped.empty());
  const BDFWriter::Output written = BDFWriter::write(first.document);
  EXPECT_NE(written.text.find("ENCODING 106\nSWIDTH 1000 0\nDWIDTH 4 0\nBBX 3 2 -1 -1\nBITMAP\n20\nE0\nENDCHAR\n"), std::string::npos)
      << written.text;
  const BDFReader::Result again = BDFReader::read(written.text, "f");
  EXPECT_TRUE(again.clipped.empty());
  const PixelFontDocument& before = first.document;
  const PixelFontDocument& after = again.document;
  EXPECT_EQ(after.glyphs, before.glyphs);
  EXPECT_EQ(after.monospaced, before.monospaced);
  EXPECT_EQ(after.leftBearingQuarters, before.leftBearingQuarters);
  EXPECT_EQ(after.rightBearingQuarters, before.rightBearingQuarters);
  EXPECT_EQ(after.spaceWidth, before.spaceWidth);
  EXPECT_EQ(BDFWriter::write(after).text, written.text);
}

TEST(BDFReader, BitmapLinesAreCountedByTheBoxHeight) {
  // Too few lines: ENDCHAR is read as a bitmap line (its pair "DC" is a byte), the next ENDCHAR
  // finishes the glyph.
  const std::string shortThenFinished = "STARTCHAR a\nENCODING 97\nDWIDTH 4 0\nBBX 4 2 0 0\nBITMAP\nF0\nENDCHAR\nENDCHAR\n";
  EXPECT_EQ(inkOf(BDFReader::read(font(smallHeader, shortThenFinished), "f"), "a"), "....\n####\n##.#\n....");
  // Too few lines and a later STARTCHAR read as a keyword: the first glyph is dropped.
  const std::string shortThenDropped =
      "STARTCHAR a\nENCODING 97\nDWIDTH 4 0\nBBX 4 2 0 0\nBITMAP\nF0\nENDCHAR\n" + glyph("b", "98", "4", "4 1 0 0", {"90"});
  const BDFReader::Result dropped = BDFReader::read(font(smallHeader, shortThenDropped), "f");
  EXPECT_FALSE(dropped.document.glyphs.count("a"));
  EXPECT_EQ(inkOf(dropped, "b"), "....\n....\n#..#\n....");
  // An empty line is a blank bitmap line; extra lines are keyword lines and ignored.
  const BDFReader::Result blank = BDFReader::read(font(smallHeader, glyph("c", "99", "4", "4 3 0 0", {"F0", "", "F0", "F0", "F0"})), "f");
  EXPECT_EQ(inkOf(blank, "c"), "####\n....\n####\n....");
  // A BITMAP before the BBX reads no lines: "F0" is ignored as a keyword line, and the glyph has
  // no ink: a blank character with its advance.
  const std::string bitmapFirst = "STARTCHAR d\nENCODING 100\nBITMAP\nF0\nBBX 4 1 0 0\nDWIDTH 4 0\nENDCHAR\n" + bdfLetterA;
  const BDFReader::Result early = BDFReader::read(font(smallHeader, bitmapFirst), "f");
  ASSERT_TRUE(early.document.glyphs.count("d"));
  EXPECT_TRUE(early.document.glyphs.at("d").isEmpty());
  // Keywords inside a bitmap are bitmap lines.
  const BDFReader::Result swallowed = BDFReader::read(font(smallHeader, glyph("e", "101", "4", "4 2 0 0", {"ENCODING 102", "F0"})), "f");
  EXPECT_EQ(inkOf(swallowed, "e"), "....\n....\n####\n....");
}

TEST(BDFReader, CountsGlyphsWithoutAScalarEncoding) {
  const std::string glyphs = glyph("minus", "-1", "4", "4 1 0 0", {"F0"}) + glyph("none", "", "4", "4 1 0 0", {"F0"}) +
                             glyph("surrogate", "55296", "4", "4 1 0 0", {"F0"}) + glyph("beyond", "1114112", "4", "4 1 0 0", {"F0"}) +
                             glyph("huge", "99999999999999999999", "4", "4 1 0 0", {"F0"}) + glyph("tab", "\t66", "4", "4 1 0 0", {"F0"}) +
                             glyph("nul", "0", "4", "4 1 0 0", {"90"}) + glyph("two", "67 12", "4", "4 1 0 0", {"60"}) +
                             glyph("last", "1114111", "4", "4 1 0 0", {"F0"});
  const BDFReader::Result result = BDFReader::read(font(smallHeader, glyphs), "f");
  EXPECT_EQ(result.unencoded, 6);
  EXPECT_EQ(inkOf(result, std::string(1, '\0')), "....\n....\n#..#\n....");
  EXPECT_EQ(inkOf(result, "C"), "....\n....\n.##.\n....");
  EXPECT_TRUE(result.document.glyphs.count(Unicode::fromScalar(0x10FFFF)));
  EXPECT_EQ(result.document.glyphs.size(), 3u);
}

TEST(BDFReader, KeepsEachGlyphsPlaceAsBearingsOrAsAShift) {
  // Every advance 4 and the grid 4 wide: monospaced, no bearings. A fixed-width build centres the
  // ink, so a glyph off the centre keeps its place as a shift in whole cells.
  const BDFReader::Result mono = BDFReader::read(
      font(smallHeader, bdfLetterA + glyph("i", "105", "4", "1 3 1 0", {"80", "80", "80"}) +
                            glyph("l", "108", "4", "1 3 0 0", {"80", "80", "80"}) + glyph("r", "114", "4", "2 3 2 0", {"C0", "C0", "C0"})),
      "f");
  EXPECT_TRUE(mono.document.monospaced);
  EXPECT_TRUE(mono.document.leftBearingQuarters.empty());
  EXPECT_TRUE(mono.document.rightBearingQuarters.empty());
  EXPECT_EQ(mono.document.monospaceShifts, (TextKeyedMap<std::int64_t>{{"l", -1}, {"r", 1}}));

  // A proportional build sets the ink after the left bearing and adds the right one, so both
  // come from the box: advance 6 and ink in columns 1 to 4 give 1 cell each side; a glyph as wide
  // as its advance gets none; a glyph wider than its advance a negative right bearing. The ink
  // keeps its place in the grid.
  const BDFReader::Result proportional =
      BDFReader::read(font(smallHeader, glyph("a", "97", "6", "4 1 1 0", {"F0"}) + glyph("b", "98", "3", "3 1 0 0", {"E0"}) +
                                            glyph("c", "99", "2", "5 1 0 0", {"F8"}) + glyph("d", "100", "5", "4 1 0 0", {"70"})),
                      "f");
  const PixelFontDocument& document = proportional.document;
  EXPECT_FALSE(document.monospaced);
  EXPECT_EQ(document.gridWidth, 6);
  EXPECT_EQ(document.leftBearingQuarters, (TextKeyedMap<std::int64_t>{{"a", 4}, {"d", 4}}));
  EXPECT_EQ(document.leftBearings(), (TextKeyedMap<std::int64_t>{{"a", 1}, {"d", 1}}));
  EXPECT_EQ(document.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"a", 4}, {"c", -12}, {"d", 4}}));
  EXPECT_EQ(document.rightBearings(), (TextKeyedMap<std::int64_t>{{"a", 1}, {"c", -3}, {"d", 1}}));
  EXPECT_TRUE(document.monospaceShifts.empty());
  EXPECT_EQ(inkOf(proportional, "a"), "......\n......\n.####.\n......");

  // A 2-pixel font with advance 2 lands on a 3-cell grid and is not monospaced.
  EXPECT_FALSE(BDFReader::read(font("", glyph("i", "105", "2", "2 2 0 0", {"C0", "C0"})), "f").document.monospaced);
}

TEST(BDFReader, AGlyphUnderItsOwnCharacterWinsOverALookAlike) {
  // The Kelvin sign normalises to K. In either order K is kept, with its ink, bearings and
  // shift; a later glyph without ink replaces nothing. The build still shows K for the sign.
  const std::string letterK = glyph("K", "75", "6", "2 1 0 0", {"C0"});
  const std::string kelvin = glyph("kelvin", "8490", "6", "2 1 3 0", {"C0"});
  const std::string blankK = glyph("blank", "75", "6", "0 0 0 0", {});
  for (const std::string& pair : {letterK + kelvin, kelvin + letterK}) {
    const BDFReader::Result proportional =
        BDFReader::read(font(smallHeader, pair + blankK + glyph("x", "120", "5", "1 1 0 0", {"80"})), "f");
    EXPECT_EQ(inkOf(proportional, "K"), "......\n......\n##....\n......");
    EXPECT_EQ(proportional.folded, std::vector<std::string>{"\u212A"});  // reported, whichever order
    EXPECT_TRUE(proportional.document.leftBearingQuarters.empty());
    EXPECT_EQ(proportional.document.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"K", 16}, {"x", 16}}));
    const TrueTypeBuilder::GlyphSet set = test::builderFor(proportional.document, false).buildGlyphs();
    const auto glyphOf = [&](char32_t scalar) {
      for (const TrueTypeBuilder::CharacterMapEntry& entry : set.characterMap) {
        if (entry.scalar == scalar) return entry.glyphID;
      }
      return std::int64_t{-1};
    };
    EXPECT_NE(glyphOf(U'K'), -1);
    EXPECT_EQ(glyphOf(U'\u212A'), glyphOf(U'K'));

    const PixelFontDocument mono = BDFReader::read(font(smallHeader, pair + blankK), "f").document;
    ASSERT_TRUE(mono.monospaced);
    EXPECT_EQ(mono.monospaceShifts, (TextKeyedMap<std::int64_t>{{"K", -2}}));
    // The same character placed again at the centre takes its shift away.
    EXPECT_TRUE(BDFReader::read(font(smallHeader, pair + glyph("K", "75", "6", "2 1 2 0", {"C0"})), "f").document.monospaceShifts.empty());
  }
  // Without K the sign is stored under it.
  EXPECT_EQ(inkOf(BDFReader::read(font(smallHeader, kelvin), "f"), "K"), "......\n......\n...##.\n......");

  // The grave accent and the Greek varia, drawn apart: the grave is kept in both orders.
  const std::string grave = glyph("grave", "96", "4", "2 2 0 1", {"80", "40"});
  const std::string varia = glyph("varia", "8175", "4", "2 2 1 1", {"40", "80"});
  for (const std::string& pair : {grave + varia, varia + grave}) {
    EXPECT_EQ(inkOf(BDFReader::read(font(smallHeader, pair), "f"), "`"), "#...\n.#..\n....\n....");
  }
}

TEST(BDFReader, TakesTheSpaceWidthFromTheSpaceGlyph) {
  EXPECT_EQ(BDFReader::read(font(smallHeader, bdfLetterA + glyph("space", "32", "5", "0 0 0 0", {})), "f").document.spaceWidth, 5);
  EXPECT_EQ(BDFReader::read(font(smallHeader, bdfLetterA + glyph("space", "32", "-2", "0 0 0 0", {})), "f").document.spaceWidth, 0);
  // Without a space glyph the document keeps its own.
  EXPECT_EQ(BDFReader::read(font(smallHeader, bdfLetterA), "f").document.spaceWidth, PixelFontDocument("f", 4, 4, 1).spaceWidth);
}

// The font build puts every imported glyph where the BDF has it: the leftmost ink column and
// the advance of each built glyph, in cells, are those of the BDF box, in a fixed-width and in
// a proportional font, for glyphs left of, at and right of the cell's centre.
TEST(BDFReader, ImportedGlyphsBuildAtTheirPlaceAndAdvance) {
  struct Expected {
    char32_t character;
    std::int64_t inkLeft;
    std::int64_t advance;
  };
  const std::string fixedGlyphs = glyph("l", "108", "6", "1 3 0 0", {"80", "80", "80"}) +
                                  glyph("i", "105", "6", "2 3 2 0", {"C0", "C0", "C0"}) +
                                  glyph("r", "114", "6", "2 3 4 0", {"C0", "C0", "C0"}) + glyph("m", "109", "6", "6 1 0 0", {"FC"}) +
                                  glyph("space", "32", "6", "0 0 0 0", {});
  const std::string proportionalGlyphs = glyph("l", "108", "3", "1 3 1 0", {"80", "80", "80"}) +
                                         glyph("i", "105", "4", "2 3 2 0", {"C0", "C0", "C0"}) + glyph("m", "109", "7", "6 1 0 0", {"FC"}) +
                                         glyph("c", "99", "2", "3 1 0 0", {"E0"}) + glyph("j", "106", "4", "3 1 -1 0", {"E0"}) +
                                         glyph("space", "32", "4", "0 0 0 0", {});
  const std::vector<std::pair<std::string, std::vector<Expected>>> fonts = {
      {fixedGlyphs, {{U'l', 0, 6}, {U'i', 2, 6}, {U'r', 4, 6}, {U'm', 0, 6}, {U' ', 0, 6}}},
      {proportionalGlyphs, {{U'l', 1, 3}, {U'i', 2, 4}, {U'm', 0, 7}, {U'c', 0, 2}, {U'j', -1, 4}, {U' ', 0, 4}}},
  };
  for (const auto& [glyphs, expected] : fonts) {
    const PixelFontDocument document = BDFReader::read(font(smallHeader, glyphs), "f").document;
    const TrueTypeBuilder builder = test::builderFor(document, false);
    const std::int64_t unit = builder.unitsPerCell();
    const TrueTypeBuilder::GlyphSet set = builder.buildGlyphs();
    for (const Expected& want : expected) {
      SCOPED_TRACE(Unicode::fromScalar(want.character) + (document.monospaced ? " fixed" : " proportional"));
      const auto entry = std::find_if(set.characterMap.begin(), set.characterMap.end(),
                                      [&](const TrueTypeBuilder::CharacterMapEntry& e) { return e.scalar == want.character; });
      ASSERT_NE(entry, set.characterMap.end());
      const TrueTypeBuilder::BuiltGlyph& built = set.glyphs[static_cast<std::size_t>(entry->glyphID)];
      EXPECT_EQ(built.advance, want.advance * unit);
      const auto bounds = TrueTypeBuilder::contourBounds(built);
      ASSERT_EQ(bounds.has_value(), want.character != U' ');
      if (bounds) {
        EXPECT_EQ(bounds->xMin, want.inkLeft * unit);
      }
    }
  }
}

TEST(BDFReader, ClampsNumbersBeforeUsingThem) {
  // Huge or unreadable numbers never overflow: a box of 10^15 rows is 192 rows, an overflowing
  // width reads as 0, counts and scalable widths are ignored.
  const std::string huge =
      "STARTFONT 2.1\nCHARS 99999999999999999999\nFONT_ASCENT 1000000000\nFONT_DESCENT -1000000000\n"
      "STARTCHAR a\nENCODING 97\nSWIDTH 99999999999999999999 0\nDWIDTH -99999999999999999999 0\n"
      "BBX 4 1000000000000000 0 -9223372036854775808\nENDCHAR\n" +
      bdfLetterA;
  const BDFReader::Result result = BDFReader::read(huge, "f");
  EXPECT_EQ(result.document.gridHeight, 48);
  EXPECT_EQ(result.document.descenderRows, 0);
  EXPECT_EQ(failureOf("STARTFONT\nSTARTCHAR a\nENCODING 97\nDWIDTH 4 0\nBBX 100000000000 1 0 0\nBITMAP\nFF\nENDCHAR\n"),
            "The grid would be 192 cells wide \u2014 a grid holds at most 48.");
  // An unreadable width is 0: the line gives no pixels.
  EXPECT_EQ(failureOf("STARTFONT\nSTARTCHAR a\nENCODING 97\nDWIDTH 4 0\nBBX 99999999999999999999 1 0 0\nBITMAP\nFF\nENDCHAR\n"),
            noGlyphsMessage);
  // A bitmap line far longer than the box: only the bytes the box needs are read.
  const std::string longRow = std::string(100000, 'F');
  EXPECT_EQ(inkOf(BDFReader::read(font(smallHeader, glyph("a", "97", "4", "4 1 0 0", {longRow})), "f"), "a"), "....\n....\n####\n....");
  // A signed and a bare sign.
  EXPECT_EQ(BDFReader::read(font("FONT_ASCENT +3\nFONT_DESCENT -\n", bdfLetterA), "f").document.gridHeight, 4);
}

TEST(BDFReader, TrimsTabsAndSpaceSeparatorsButSplitsAtSpacesOnly) {
  // Leading and trailing tabs, no-break and ideographic spaces go; a keyword line split by a tab
  // is no keyword line.
  const std::string text =
      "\u00A0STARTFONT 2.1\n\tFONT_ASCENT 3 \u3000\nFONT_DESCENT 1\n"
      "STARTCHAR A\n ENCODING 65\nDWIDTH 4 0\n\tBBX 4 2 0 0\u2003\nBITMAP\n\t 60 \n\u3000F0\nENDCHAR\n"
      "STARTCHAR B\nENCODING\t66\nDWIDTH 4 0\nBBX 4 1 0 0\nBITMAP\nF0\nENDCHAR\n";
  const BDFReader::Result result = BDFReader::read(text, "f");
  EXPECT_EQ(inkOf(result, "A"), "....\n.##.\n####\n....");
  EXPECT_EQ(result.unencoded, 1);
}

TEST(BDFReader, ReadsFilesThatAreNotUtf8AsLatin1) {
  // A real-world shape: CR LF line ends and a Latin-1 copyright sign and family name.
  std::ifstream in(KADRILL_FIXTURES "/bdf/latin1-crlf.bdf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  const std::string text = BDFReader::textOfFile(bytes);
  EXPECT_NE(text.find("\u00A9"), std::string::npos);
  const BDFReader::Result result = BDFReader::read(text, "latin1-crlf");
  EXPECT_EQ(result.document.name, "Gr\u00FCn");
  EXPECT_EQ(result.document.glyphs.size(), 2u);
  EXPECT_EQ(inkOf(result, "\u00E9"), "..#..\n.#...\n###..\n#....\n.##..\n.....");
  // The reader itself does the same with bytes it is handed directly.
  EXPECT_EQ(BDFReader::read(bytes, "x").document.name, "Gr\u00FCn");

  // Valid UTF-8 stays as it is, a lone continuation byte or an overlong form does not.
  EXPECT_EQ(BDFReader::textOfFile("\u00E9t\u00E9"), "\u00E9t\u00E9");
  EXPECT_EQ(BDFReader::textOfFile("\xE9t\xE9"), "\u00E9t\u00E9");
  EXPECT_EQ(BDFReader::textOfFile("\xC0\xAF"), "\u00C0\u00AF");
  EXPECT_EQ(BDFReader::textOfFile("\xED\xA0\x80"), "\u00ED\u00A0\u0080");
}

// The terms of the font and its blank characters come in, and the blank characters go out again
// with their advances, so a font read back from the writer keeps them.
TEST(BDFReader, TermsAndBlankCharactersComeInAndBlankCharactersRoundTrip) {
  std::ifstream in(KADRILL_FIXTURES "/bdf/blank-and-notice.bdf", std::ios::binary);
  const BDFReader::Result first = BDFReader::read(std::string((std::istreambuf_iterator<char>(in)), {}), "f");
  EXPECT_EQ(first.document.copyrightNotice, "Copyright 2024 Ann \"Pixel\" Example");
  EXPECT_EQ(first.document.license, "Licensed under the SIL Open Font License 1.1.");
  EXPECT_TRUE(first.clipped.empty());
  EXPECT_TRUE(first.moved.empty());
  EXPECT_EQ(first.advanceCut, (std::vector<BDFReader::AdvanceCut>{{"\u3001", 16, 12}}));
  EXPECT_EQ(first.blankLeftOut, std::vector<std::string>{"\u00A0"});
  EXPECT_EQ(first.folded, std::vector<std::string>{"\u2000"});
  const BDFWriter::Output written = BDFWriter::write(first.document);
  EXPECT_NE(written.text.find("ENCODING 12288\nSWIDTH 1200 0\nDWIDTH 12 0\n"), std::string::npos) << written.text;
  const BDFReader::Result again = BDFReader::read(written.text, "f");
  // The grid is narrower without the 20-pixel space left out; the same characters, blank or drawn.
  const auto blankness = [](const PixelFontDocument& d) {
    std::vector<std::pair<std::string, bool>> keys;
    for (const auto& [key, grid] : d.glyphs) keys.emplace_back(key, grid.isEmpty());
    return keys;
  };
  EXPECT_EQ(blankness(again.document), blankness(first.document));
  EXPECT_EQ(again.document.spaceWidth, first.document.spaceWidth);
  for (const std::string key : {"\u3000", "\u2002"}) {
    SCOPED_TRACE(key);
    const auto sum = [&key](const PixelFontDocument& d) {
      const auto quarters = [&key](const TextKeyedMap<std::int64_t>& map) { return map.contains(key) ? map.at(key) : 0; };
      return quarters(d.leftBearingQuarters) + quarters(d.rightBearingQuarters);
    };
    EXPECT_EQ(sum(again.document), sum(first.document));
  }

  // Quotes inside a quoted property are written doubled; a value without quotes is taken whole.
  const std::string header = "STARTFONT 2.1\nCOPYRIGHT \"a \"\"b\"\" \"\"\"\nNOTICE plain text\n";
  const BDFReader::Result quoted = BDFReader::read(header + bdfLetterA, "f");
  EXPECT_EQ(quoted.document.copyrightNotice, "a \"b\" \"");
  EXPECT_EQ(quoted.document.license, "plain text");
}

TEST(BDFReader, MangledFilesEndInAResultOrOneOfTheSentences) {
  // Lines of a small font, shuffled, dropped, doubled and spliced with hostile pieces; every read
  // either gives a document on a legal grid or one of the reader's own errors.
  const std::vector<std::string> pieces = {"STARTFONT 2.1",
                                           "FONT_ASCENT 99999999999999999999",
                                           "FONT_DESCENT -9223372036854775808",
                                           "FONTBOUNDINGBOX 1 -192 0 192",
                                           "STARTCHAR x",
                                           "ENCODING 1114111",
                                           "ENCODING -9223372036854775808",
                                           "DWIDTH 48 0",
                                           "DWIDTH -5 0",
                                           "BBX 192 192 -192 -192",
                                           "BBX 8 3 47 -10",
                                           "BITMAP",
                                           "ENDCHAR",
                                           "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                                           "",
                                           "\uFF26\uFF26",
                                           "e\u0301e\u0301",
                                           "\r",
                                           "\t",
                                           "FAMILY_NAME \"\"\"",
                                           "CHARS 99999999999999999999999"};
  std::vector<std::string> lines;
  std::string base = font(smallHeader, bdfLetterA + glyph("b", "98", "4", "4 2 0 0", {"F0", "90"}));
  for (std::size_t start = 0, end; (end = base.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(base.substr(start, end - start));

  std::mt19937 random(20260512);
  int imported = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> mangled = lines;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int edit = 0; edit < edits; ++edit) {
      const std::size_t at = random() % (mangled.size() + 1);
      switch (random() % 4) {
        case 0:
          mangled.insert(mangled.begin() + static_cast<std::ptrdiff_t>(at), pieces[random() % pieces.size()]);
          break;
        case 1:
          if (at < mangled.size()) mangled.erase(mangled.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 2:
          if (at < mangled.size()) mangled.insert(mangled.begin() + static_cast<std::ptrdiff_t>(at), mangled[at]);
          break;
        default:
          if (at < mangled.size()) mangled[at] += pieces[random() % pieces.size()];
          break;
      }
    }
    std::string text;
    for (const std::string& line : mangled) text += line + "\n";
    try {
      const BDFReader::Result result = BDFReader::read(text, "f");
      const PixelFontDocument& document = result.document;
      ASSERT_TRUE(document.gridWidth >= 3 && document.gridWidth <= 48 && document.gridHeight >= 4 && document.gridHeight <= 48) << text;
      ASSERT_FALSE(document.glyphs.empty());
      for (const auto& [key, grid] : document.glyphs) ASSERT_TRUE(grid.width == document.gridWidth && grid.height == document.gridHeight);
      ++imported;
    } catch (const BDFReader::ImportError&) {
      ++refused;
    }
  }
  EXPECT_GT(imported, 300);
  EXPECT_GT(refused, 300);
}

TEST(BDFReader, PlacesEveryLineOfATallBitmap) {
  // 192 lines, far more than a grid holds: the top 144 fall above it, the others land in order.
  std::vector<std::string> rows(192, "00");
  rows[0] = "80";
  rows[1] = "40";
  rows[150] = "FF";
  rows[151] = "";
  rows[152] = "81";
  rows[191] = "01";
  const BDFReader::Result result =
      BDFReader::read(font("FONT_ASCENT 48\nFONT_DESCENT 0\n", glyph("t", "116", "8", "8 192 0 0", rows)), "f");
  EXPECT_EQ(result.clipped, std::vector<std::string>{"t"});
  const PixelGrid& grid = result.document.glyphs.at("t");
  std::string ink;
  for (std::int64_t y = 0; y < 48; ++y) {
    for (std::int64_t x = 0; x < 8; ++x) {
      if (grid.isInk(x, y)) ink += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  EXPECT_EQ(ink, "(0,6)(1,6)(2,6)(3,6)(4,6)(5,6)(6,6)(7,6)(0,8)(7,8)(7,47)");
}

// A blank character the import leaves out (its advance is more than two bearings hold) leaves no
// trace: the grid is as wide as what was kept needs, and a blank far wider than any grid does not
// stop the import. The report names it.
TEST(BDFReader, ABlankCharacterLeftOutDoesNotWidenTheGrid) {
  const std::string letter = glyph("A", "65", "6", "4 4 0 -1", {"60", "90", "F0", "90"});
  struct Case {
    std::string advance;
    std::int64_t width;
    std::vector<std::string> leftOut;
  };
  const std::vector<Case> cases = {
      {"16", 16, {}},  // two bearings of 8 cells hold it: kept, and the grid takes it
      {"17", 6, {"\u2003"}}, {"40", 6, {"\u2003"}}, {"60", 6, {"\u2003"}}, {"-1", 6, {"\u2003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.advance);
    const std::string blank = glyph("emspace", "8195", c.advance, "1 1 0 0", {"00"});
    const BDFReader::Result result = BDFReader::read(font(smallHeader, letter + blank), "f");
    EXPECT_EQ(result.document.gridWidth, c.width);
    EXPECT_EQ(result.blankLeftOut, c.leftOut);
    EXPECT_EQ(result.document.glyphs.find("\u2003") != result.document.glyphs.end(), c.leftOut.empty());
    if (c.width == 6) EXPECT_EQ(inkOf(result, "A"), ".##...\n#..#..\n####..\n#..#..");
  }
}
