/*
 * Checks the BDF text that BDFWriter makes from font documents built in memory. A glyph is drawn
 * as rows of characters, turned into a PixelGrid, stored in a PixelFontDocument under its
 * character and passed to BDFWriter::write. One test compares the whole output; the others cut a
 * single glyph block or property line out of it, or call the naming and bitmap helpers directly.
 * Besides the text, the output lists the glyphs whose shapes, cuts or paths were lost. Some tests
 * also feed the text to BDFReader, so both sides must agree on quoting, metrics and ink.
 */
#include "fontfile/bdf_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontfile/bdf_reader.h"

using namespace kadrill;

namespace {

// A grid drawn as text, "#" for ink.
PixelGrid gridFrom(const std::vector<std::string>& lines) {
  // The first line sets the width, so there must be at least one line and no line should be longer
  // than the first.
  PixelGrid grid(static_cast<std::int64_t>(lines[0].size()), static_cast<std::int64_t>(lines.size()));
  for (std::size_t y = 0; y < lines.size(); ++y) {
    for (std::size_t x = 0; x < lines[y].size(); ++x)
      grid.setInk(lines[y][x] == '#', static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
  }
  return grid;
}

// The lines of one glyph block, from STARTCHAR to ENDCHAR, of the glyph with the encoding.
std::string blockOf(const std::string& text, std::int64_t encoding) {
  // The line breaks on both sides make the number match whole, so 3 does not find the block of 32.
  const std::size_t at = text.find("\nENCODING " + std::to_string(encoding) + "\n");
  if (at == std::string::npos) return "(none)";
  const std::size_t start = text.rfind("STARTCHAR", at);
  // 8 is the length of "ENDCHAR" with its line break, so the block ends after that break.
  const std::size_t end = text.find("ENDCHAR\n", at) + 8;
  return text.substr(start, end - start);
}

// Returns the first line that begins with the prefix, without its line break, or "(none)". The
// search needs a line break before the prefix, so the very first line of the file is never found.
// Callers end a prefix with a space where a longer keyword starts the same way, such as "FONT "
// beside FONT_ASCENT.
std::string lineStarting(const std::string& text, const std::string& prefix) {
  const std::size_t at = text.find("\n" + prefix);
  if (at == std::string::npos) return "(none)";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

}  // namespace

TEST(BDFWriter, WritesTheWholeFile) {
  PixelFontDocument document("Pixel-Sans", 5, 6, 1);
  document.designer = "Ann";
  // Both hard cases for a quoted value: the quotes must come out doubled and the line break as a
  // space.
  document.copyrightNotice = "(c) 2026 \"Ann\"\nline2";
  document.setGlyph(gridFrom({".##..", "#..#.", "####.", "#..#.", "#..#.", "....."}), "A");
  document.setGlyph(gridFrom({".....", ".....", ".....", ".....", ".....", "####."}), "_");
  // Two quarters are half a cell, which rounds up to the x offset 1 in the box of "_" and raises
  // its advance to 6.
  document.leftBearingQuarters["_"] = 2;

  // Worked numbers: SWIDTH is the advance in thousandths of the 6 pixel height, so 5 gives 833.
  // AVERAGE_WIDTH is ten times the mean advance, (3 + 5 + 6) / 3 = 4.67, so 47. The hyphen of the
  // family becomes a space in the FONT line, where hyphens separate the fields, but stays in
  // FAMILY_NAME. The space was not drawn, yet the writer adds it, which makes three glyphs.
  const std::string expected = R"(STARTFONT 2.1
FONT -KadrillLab-Pixel Sans-Medium-R-Normal--6-60-75-75-P-47-ISO10646-1
SIZE 6 75 75
FONTBOUNDINGBOX 5 6 0 -1
STARTPROPERTIES 17
FAMILY_NAME "Pixel-Sans"
WEIGHT_NAME "Medium"
SLANT "R"
SETWIDTH_NAME "Normal"
SPACING "P"
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
PIXEL_SIZE 6
POINT_SIZE 60
RESOLUTION_X 75
RESOLUTION_Y 75
AVERAGE_WIDTH 47
FONT_ASCENT 5
FONT_DESCENT 1
DEFAULT_CHAR 32
COPYRIGHT "(c) 2026 ""Ann"" line2"
FOUNDRY "Ann"
ENDPROPERTIES
CHARS 3
STARTCHAR uni0020
ENCODING 32
SWIDTH 500 0
DWIDTH 3 0
BBX 1 1 0 5
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 833 0
DWIDTH 5 0
BBX 4 5 0 0
BITMAP
60
90
F0
90
90
ENDCHAR
STARTCHAR uni005F
ENCODING 95
SWIDTH 1000 0
DWIDTH 6 0
BBX 4 1 1 -1
BITMAP
F0
ENDCHAR
ENDFONT
)";
  const BDFWriter::Output output = BDFWriter::write(document);
  EXPECT_EQ(output.text, expected);
  EXPECT_TRUE(output.shapesLost.empty() && output.cutsLost.empty() && output.pathsLost.empty());
}

TEST(BDFWriter, AnEmptyFontHoldsOnlyTheSpace) {
  PixelFontDocument document("", 8, 11, 2);
  const std::string text = BDFWriter::write(document).text;
  EXPECT_EQ(lineStarting(text, "CHARS "), "CHARS 1");
  // An advance of 3 on 11 rows gives 3000 / 11 = 272.7, written as 273. The blank box is one pixel
  // whose offset 9 is the ascent, 11 rows less 2 below the baseline.
  EXPECT_EQ(blockOf(text, 32), "STARTCHAR uni0020\nENCODING 32\nSWIDTH 273 0\nDWIDTH 3 0\nBBX 1 1 0 9\nBITMAP\n00\nENDCHAR\n");
  EXPECT_EQ(lineStarting(text, "FAMILY_NAME"), "FAMILY_NAME \"Kadrill\"");
  EXPECT_EQ(lineStarting(text, "FONT "), "FONT -KadrillLab-Kadrill-Medium-R-Normal--11-110-75-75-P-30-ISO10646-1");
  EXPECT_EQ(lineStarting(text, "STARTPROPERTIES"), "STARTPROPERTIES 15");
  EXPECT_EQ(lineStarting(text, "COPYRIGHT"), "(none)");

  // A drawn space is written as drawn and no second one is added.
  document.setGlyph(gridFrom({"........", "........", "........", "........", "........", "........", "........", "........", "#.......",
                              "........", "........"}),
                    " ");
  const std::string drawn = BDFWriter::write(document).text;
  EXPECT_EQ(lineStarting(drawn, "CHARS "), "CHARS 1");
  // The ink is in row 8, the last one above the two descender rows, so its y offset is 0. The
  // advance now follows the ink instead of the space width.
  EXPECT_EQ(blockOf(drawn, 32), "STARTCHAR uni0020\nENCODING 32\nSWIDTH 182 0\nDWIDTH 2 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n");
}

TEST(BDFWriter, NamesGlyphsAndWritesBitmapRows) {
  struct Name {
    std::string key;
    char32_t codePoint;
    std::string name;
  };
  // ASCII letters and digits name themselves; other code points become "uni" and at least four hex
  // digits. The name follows the code point and not the key: the Kelvin sign passed with U'K' is
  // called "K".
  for (const Name& c : std::vector<Name>{{"A", U'A', "A"},
                                         {"z", U'z', "z"},
                                         {"7", U'7', "7"},
                                         {"\u00E9", U'\u00E9', "uni00E9"},
                                         {"_", U'_', "uni005F"},
                                         {"\u212A", U'K', "K"},
                                         {"\U0001F600", U'\U0001F600', "uni1F600"},
                                         {"\U0010FFFF", U'\U0010FFFF', "uni10FFFF"}}) {
    EXPECT_EQ(BDFWriter::glyphName(c.key, c.codePoint), c.name);
  }

  const PixelGrid grid = gridFrom({"#########.", "#.#.#.#.#."});
  // The arguments after the grid are the row, the first column and the number of columns. Bits
  // fill each byte from the high end and the last byte is padded with zeros, so nine set pixels
  // give FF 80.
  EXPECT_EQ(BDFWriter::bitmapRow(grid, 0, 0, 9), "FF80");
  EXPECT_EQ(BDFWriter::bitmapRow(grid, 1, 0, 10), "AA80");
  // Columns 1 to 3 of the second row are ".#.", which is 010 and, padded to a byte, 40.
  EXPECT_EQ(BDFWriter::bitmapRow(grid, 1, 1, 3), "40");
  // Cells outside the grid are off.
  EXPECT_EQ(BDFWriter::bitmapRow(grid, 0, -2, 4), "30");
  EXPECT_EQ(BDFWriter::bitmapRow(grid, 5, 0, 8), "00");
  // Column 8 is the last one with ink. It becomes the top bit, and the columns past the edge fill
  // the rest of the two bytes with zeros.
  EXPECT_EQ(BDFWriter::bitmapRow(grid, 0, 8, 16), "8000");
}

TEST(BDFWriter, BoxesTheInkAboveAndBelowTheBaseline) {
  // Ink in columns 1 to 4 and rows 2 to 8 of 9 rows with 2 below the baseline.
  PixelFontDocument document("Box", 6, 9, 2);
  // The box drops the blank column at the left, so ".####." becomes F0 and "....#." becomes 10.
  // Its seven rows reach down to row 8, two below the baseline, hence the y offset -2.
  document.setGlyph(gridFrom({"......", "......", ".####.", ".#..#.", ".#..#.", ".####.", "....#.", "....#.", ".###.."}), "g");
  const std::string block = blockOf(BDFWriter::write(document).text, 'g');
  EXPECT_NE(block.find("\nBBX 4 7 0 -2\nBITMAP\nF0\n90\n90\nF0\n10\n10\nE0\nENDCHAR\n"), std::string::npos) << block;

  // Nine columns of ink need two bytes a row; the second holds the ninth pixel alone.
  PixelFontDocument wide("Wide", 10, 4, 0);
  wide.setGlyph(gridFrom({"#########.", "..........", "..........", "........#."}), "W");
  EXPECT_NE(blockOf(BDFWriter::write(wide).text, 'W').find("\nBBX 9 4 0 0\nBITMAP\nFF80\n0000\n0000\n0080\n"), std::string::npos);
}

TEST(BDFWriter, AdvancesFollowSpacingTrackingAndBearings) {
  struct Case {
    bool monospaced;
    std::int64_t trackingQuarters, leftQuarters, rightQuarters;
    std::string dwidthAndBox;
  };
  // The glyph: ink in columns 1 to 4 of a grid 6 wide, 16 rows.
  const std::vector<Case> cases = {
      {false, 0, 0, 2, "SWIDTH 313 0\nDWIDTH 5 0\nBBX 4 1 0 1"},  // 4.5 rounds away from zero
      {false, 0, 2, 0, "SWIDTH 313 0\nDWIDTH 5 0\nBBX 4 1 1 1"},  // the left bearing moves the box
      {false, 4, 0, 0, "SWIDTH 313 0\nDWIDTH 5 0\nBBX 4 1 0 1"}, {false, -40, 0, 0, "SWIDTH 63 0\nDWIDTH 1 0\nBBX 4 1 0 1"},  // at least 1
      {true, 0, 8, 8, "SWIDTH 375 0\nDWIDTH 6 0\nBBX 4 1 1 1"},   // the grid width; x offset = first ink column
      {true, 6, 0, 0, "SWIDTH 500 0\nDWIDTH 8 0\nBBX 4 1 1 1"},   // 6 + 1.5 rounded
      {true, -2, 0, 0, "SWIDTH 313 0\nDWIDTH 5 0\nBBX 4 1 1 1"},  // 6 − 0.5 rounded away from zero
      {true, -40, 0, 0, "SWIDTH 0 0\nDWIDTH 0 0\nBBX 4 1 1 1"},   // never below 0
  };
  for (const Case& c : cases) {
    PixelFontDocument document("Spacing", 6, 16, 2);
    document.monospaced = c.monospaced;
    document.trackingQuarters = c.trackingQuarters;
    std::vector<std::string> rows(16, "......");
    // With two rows below the baseline, row 13 has y offset 0 and this row has 1.
    rows[12] = ".####.";
    document.setGlyph(gridFrom(rows), "o");
    if (c.leftQuarters) document.leftBearingQuarters["o"] = c.leftQuarters;
    if (c.rightQuarters) document.rightBearingQuarters["o"] = c.rightQuarters;
    const std::string text = BDFWriter::write(document).text;
    EXPECT_NE(blockOf(text, 'o').find(c.dwidthAndBox), std::string::npos) << blockOf(text, 'o');
    const std::string spacing = c.monospaced ? "C" : "P";
    EXPECT_EQ(lineStarting(text, "SPACING"), "SPACING \"" + spacing + "\"");
    EXPECT_NE(lineStarting(text, "FONT ").find("-75-75-" + spacing + "-"), std::string::npos);
  }
}

TEST(BDFWriter, ListsWhatBitmapsCannotHold) {
  PixelFontDocument document("Losses", 5, 6, 1);
  // The style sits on the first ink cell and the cut on the second, so "a" must appear in both
  // lists.
  PixelGrid shapedAndCut = gridFrom({"##...", ".....", ".....", ".....", ".....", "....."});
  shapedAndCut.setStyle(1, 0, 0);
  shapedAndCut.cuts[PixelGrid::cellKey(1, 0)] = PixelCuts::left.rawValue;
  document.setGlyph(shapedAndCut, "a");
  PixelGrid region = gridFrom({".....", ".....", ".....", ".....", ".....", "....."});
  ASSERT_TRUE(region.addRegion(ShapeRegion{0, 0, 2, 2, PixelStyle(1)}));
  document.setGlyph(region, "b");
  // A colour is put on "c", which none of the three lists may name.
  PixelGrid coloured = gridFrom({"#....", ".....", ".....", ".....", ".....", "....."});
  coloured.setColor(2, 0, 0);
  document.setGlyph(coloured, "c");
  PixelGrid pathOnly(5, 6);
  pathOnly.addPath({{1, 1}, {3, 5}}, false, false);
  ASSERT_EQ(pathOnly.paths.size(), 1u);
  document.setGlyph(pathOnly, "d");
  // A style left on a cell without ink is no loss.
  PixelGrid stray = gridFrom({"#....", ".....", ".....", ".....", ".....", "....."});
  stray.styles[PixelGrid::cellKey(3, 3)] = 1;
  document.setGlyph(stray, "e");

  const BDFWriter::Output output = BDFWriter::write(document);
  // The lists hold the glyph keys, and a glyph with a shaped region counts like one with a styled
  // cell.
  EXPECT_EQ(output.shapesLost, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(output.cutsLost, (std::vector<std::string>{"a"}));
  EXPECT_EQ(output.pathsLost, (std::vector<std::string>{"d"}));
  // The path's bounds make the box; its rows are blank.
  EXPECT_NE(blockOf(output.text, 'd').find("\nBBX 3 5 0 -1\nBITMAP\n00\n00\n00\n00\n00\nENDCHAR\n"), std::string::npos)
      << blockOf(output.text, 'd');
}

TEST(BDFWriter, KeepsNamesOnOneLine) {
  // The line break and the tab each become one space, also at the end, where the space is kept.
  PixelFontDocument document("Two\nLines-\"Quoted\"\t", 5, 6, 1);
  // The carriage return and the line feed are replaced one by one, which leaves two spaces between
  // the names.
  document.designer = "Bob\r\nSmith\u2028";
  document.copyrightNotice = "\x7F";
  document.setGlyph(gridFrom({"#....", ".....", ".....", ".....", ".....", "....."}), "i");
  const std::string text = BDFWriter::write(document).text;
  EXPECT_EQ(lineStarting(text, "FAMILY_NAME"), "FAMILY_NAME \"Two Lines-\"\"Quoted\"\" \"");
  // The FONT line is not quoted, so the quotes stay single here; only the hyphen is taken out. The
  // average is that of the advances 3 and 2, hence 25.
  EXPECT_EQ(lineStarting(text, "FONT "), "FONT -KadrillLab-Two Lines \"Quoted\" -Medium-R-Normal--6-60-75-75-P-25-ISO10646-1");
  EXPECT_EQ(lineStarting(text, "FOUNDRY"), "FOUNDRY \"Bob  Smith \"");
  EXPECT_EQ(lineStarting(text, "COPYRIGHT"), "COPYRIGHT \" \"");
  EXPECT_EQ(lineStarting(text, "STARTPROPERTIES"), "STARTPROPERTIES 17");
  // The file still reads: the family comes back without its line break.
  EXPECT_EQ(BDFReader::read(text, "x").document.name, "Two Lines-\"Quoted\" ");
}

TEST(BDFWriter, ReadsBackAsTheSameInk) {
  PixelFontDocument document("Round", 7, 9, 2);
  // Monospaced boxes keep the first ink column as x offset, so the blank columns at the left
  // survive. In a proportional font the ink would move to the origin.
  document.monospaced = true;
  // Without tracking each advance is the grid width, so 7 can be read back from it.
  document.trackingQuarters = 0;
  document.setGlyph(gridFrom({".......", "..###..", ".#...#.", ".#...#.", ".#####.", ".#...#.", ".#...#.", ".......", "......."}), "A");
  document.setGlyph(gridFrom({".......", ".......", ".......", "..###..", ".#...#.", ".#...#.", "..####.", ".....#.", "..###.."}), "g");
  document.setGlyph(gridFrom({".......", ".......", ".......", ".......", ".......", ".......", "...#...", ".......", "......."}), ".");
  const BDFReader::Result result = BDFReader::read(BDFWriter::write(document).text, "x");
  EXPECT_EQ(result.document.gridWidth, 7);
  EXPECT_EQ(result.document.gridHeight, 9);
  EXPECT_EQ(result.document.descenderRows, 2);
  EXPECT_TRUE(result.document.monospaced);
  // The file also holds the blank space the writer added; it must not come back as a drawn glyph.
  EXPECT_EQ(result.document.glyphs, document.glyphs);
}

// The texts a BDF file carries come back from it as they went in: the family, the copyright and
// the licence (NOTICE), quotes included, which BDF writes doubled inside a quoted value. A text
// left empty writes no property.
TEST(BDFWriter, PropertiesRoundTripThroughTheReader) {
  struct Case {
    std::string family, copyright, license;
    std::vector<std::string> lines;  // property lines the file holds
  };
  const std::vector<Case> cases = {
      {"Halle",
       "Copyright 2024 Ann",
       "SIL Open Font License 1.1",
       {"FAMILY_NAME \"Halle\"", "COPYRIGHT \"Copyright 2024 Ann\"", "NOTICE \"SIL Open Font License 1.1\""}},
      {"My \"Big\" Font", "", "", {"FAMILY_NAME \"My \"\"Big\"\" Font\""}},
      {"\"Quoted\"",
       "\u00A9 \"Pixel\" Ann",
       "Say \"yes\"",
       {"FAMILY_NAME \"\"\"Quoted\"\"\"", "COPYRIGHT \"\u00A9 \"\"Pixel\"\" Ann\"", "NOTICE \"Say \"\"yes\"\"\""}},
      {"It's", "", "Free, \"as is\".", {"FAMILY_NAME \"It's\"", "NOTICE \"Free, \"\"as is\"\".\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    PixelFontDocument document(c.family, 5, 6, 1);
    document.copyrightNotice = c.copyright;
    document.license = c.license;
    document.setGlyph(gridFrom({"#....", ".....", ".....", ".....", ".....", "....."}), "i");
    const std::string text = BDFWriter::write(document).text;
    // The line breaks around the text make sure that the whole line matches, not just a part of a
    // longer one.
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    if (c.copyright.empty()) EXPECT_EQ(lineStarting(text, "COPYRIGHT"), "(none)");
    if (c.license.empty()) EXPECT_EQ(lineStarting(text, "NOTICE"), "(none)");
    // Each of the two texts adds one to the 15 fixed properties. No designer is set, so there is
    // no FOUNDRY line to count.
    EXPECT_EQ(lineStarting(text, "STARTPROPERTIES"), "STARTPROPERTIES " + std::to_string(15 + !c.copyright.empty() + !c.license.empty()));
    const PixelFontDocument back = BDFReader::read(text, "fallback").document;
    EXPECT_EQ(back.name, c.family);
    EXPECT_EQ(back.copyrightNotice, c.copyright);
    EXPECT_EQ(back.license, c.license);
  }
}
