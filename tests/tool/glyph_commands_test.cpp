// Creating, reading, drawing and transforming through both surfaces: the command line as run by
// runCommand (output, errors and status captured) and the MCP tools through the message handler.

#include <gtest/gtest.h>

#include <functional>

#include "model/glyph_art.h"
#include "model/starter_alphabet.h"
#include "platform/file_io.h"
#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::callTool;
using testing::json;
using testing::runCaptured;

// The ink per row adds up as 3 + 2 + 2 + 5 + 2. The art is 5 by 5, smaller than the default 8×11
// grid, so it also shows that short art lands at the top left and the rest stays blank.
const std::string fiveRowA = ".###.\n#...#\n#...#\n#####\n#...#\n";  // 14 ink cells

class GlyphCommands : public testing::ToolTest {};

// Out-of-range numbers are pulled to the nearest limit instead of being refused. The rows show a
// width of 3 to 48, a height of at least 4 and descenders from 0 up to two less than the height:
// height 8 gives 6, and the default height 11 gives 9. The last row uses both ends of the signed
// 64-bit range, where careless arithmetic would overflow.
TEST_F(GlyphCommands, NewClampsItsNumbersAndReportsOneLine) {
  struct Case {
    std::vector<std::string> options;
    std::int64_t width, height, descenders;
  };
  const Case cases[] = {
      {{}, 8, 11, 2},
      {{"--width", "2"}, 3, 11, 2},
      {{"--width", "100", "--height", "3"}, 48, 4, 2},
      {{"--height", "8", "--descenders", "9"}, 8, 8, 6},
      {{"--descenders", "-4"}, 8, 11, 0},
      {{"--width", "-9223372036854775808", "--descenders", "9223372036854775807"}, 3, 11, 9},
  };
  for (const Case& c : cases) {
    std::string path = file("new.json");
    std::vector<std::string> arguments{"new", path, "--replace"};  // one path for every case
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              path + ": \u201CNew pixel font\u201D, " + std::to_string(c.width) + "\u00D7" + std::to_string(c.height) + ", 0 glyphs\n");
    EXPECT_EQ(result.err, "");
    // The file is read back because the printed line does not show the descender rows, and a clamp
    // applied only to the message would go unnoticed.
    PixelFontDocument document = read(path);
    EXPECT_EQ(document.gridWidth, c.width);
    EXPECT_EQ(document.gridHeight, c.height);
    EXPECT_EQ(document.descenderRows, c.descenders);
    EXPECT_TRUE(document.glyphs.empty());
  }
}

TEST_F(GlyphCommands, NewFontReadsPathAndNameAndTakesWholeNumbersOnly) {
  EXPECT_EQ(callTool("new_font", json(R"({"path":"x.json"})")).text, "Error: \u201Cname\u201D is missing");
  EXPECT_EQ(callTool("new_font", json(R"({"name":"x"})")).text, "Error: \u201Cpath\u201D is missing");
  struct Case {
    const char* numbers;
    std::int64_t width, height;
  };
  // The numbers are kept as JSON text so that their exact spelling reaches the parser. 6.0 has no
  // fraction and counts as whole, while 2.5 does not. 18446744073709551615 is 2^64 − 1, too large
  // for a signed 64-bit value, yet it must end at 48 and not wrap round to a negative number and
  // so to 3.
  const Case cases[] = {
      {R"("width":5,"height":7)", 5, 7},
      {R"("width":2.5,"height":"7")", 8, 11},       // not whole, not a number: defaults
      {R"("width":1e300,"height":-1e300)", 48, 4},  // whole but beyond 64 bits: still clamped
      {R"("width":18446744073709551615,"height":6.0)", 48, 6},
      {R"("width":true)", 8, 11},
  };
  for (const Case& c : cases) {
    std::string path = file("tool.json");
    auto result =
        callTool("new_font", json((std::string(R"({"path":")") + path + R"(","name":"Halle","replace":true,)" + c.numbers + "}").c_str()));
    EXPECT_FALSE(result.isError) << result.text;
    // The tool's text is the command's line without the final newline.
    EXPECT_EQ(result.text, path + ": \u201CHalle\u201D, " + std::to_string(c.width) + "\u00D7" + std::to_string(c.height) + ", 0 glyphs")
        << c.numbers;
  }
}

TEST_F(GlyphCommands, NewRefusesWithoutAFile) {
  auto result = runCaptured({"new"});
  // A missing argument gives 65 here, whereas a key that is not a single character gives 64 in the
  // tests below.
  EXPECT_EQ(result.status, 65);
  EXPECT_EQ(result.err, "Error: no target file given\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(GlyphCommands, TheStarterAlphabetFillsTheGridItFits) {
  std::string path = file("starter.json");
  auto result = runCaptured({"new", path, "--starter"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::size_t all = StarterAlphabet::patterns().size();
  EXPECT_EQ(result.out, path + ": \u201CNew pixel font\u201D, 8\u00D711, " + std::to_string(all) + " glyphs\n");
  PixelFontDocument document = read(path);
  EXPECT_EQ(document.glyphs.size(), all);
  // The expected glyph is built for the document just read, since the pattern's result depends on
  // the grid it is fitted to.
  EXPECT_EQ(document.glyph("A"), *StarterAlphabet::glyph("A", document));

  // On a 3-wide grid the letters are cut at the right edge; the tool takes the JSON true only.
  auto narrow =
      callTool("new_font", {{"path", path}, {"name", "Narrow"}, {"width", 3}, {"height", 4}, {"starter", true}, {"replace", true}});
  // The glyph count comes from the file and not from the pattern count, so the test does not
  // assume that every letter keeps some ink after the cut.
  document = read(path);
  EXPECT_EQ(narrow.text, path + ": \u201CNarrow\u201D, 3\u00D74, " + std::to_string(document.glyphs.size()) + " glyphs");
  EXPECT_GT(document.glyphs.size(), 0u);
  for (const auto& [key, grid] : document.glyphs) EXPECT_EQ(grid, *StarterAlphabet::glyph(key, document)) << key;
  // The string "true" is not the JSON value true, so no starter glyphs are added. The grid is 8×11
  // again although the replaced file was 3×4: nothing carries over from the old document.
  EXPECT_EQ(callTool("new_font", {{"path", path}, {"name", "N"}, {"starter", "true"}, {"replace", true}}).text,
            path + ": \u201CN\u201D, 8\u00D711, 0 glyphs");
}

TEST_F(GlyphCommands, InfoAndDescribeFontSummariseTheDrawnGlyphsInCodePointOrder) {
  PixelFontDocument document("Halle", 8, 11, 2);
  // The keys are added out of order on purpose. By code point they sort as 1 (0x31), B (0x42), a
  // (0x61), which is the order expected in the Characters line.
  for (const char* key : {"a", "B", "1"}) document.setGlyph(GlyphArt::parse("#", std::nullopt, 8, 11), key);
  document.setGlyph(GlyphArt::parse("#", std::nullopt, 8, 11), "ff");  // two scalars: not addressable
  PixelGrid beyond(8, 11);
  beyond.rows[0] = std::uint64_t{1} << 9;  // ink only beyond the width: not drawn
  // This goes straight into the map, past setGlyph. The document now holds five entries, but "ff"
  // and "C" must not be counted or listed, which leaves 3.
  document.glyphs["C"] = beyond;
  std::string path = file("info.json");
  DocumentFile::write(document, path);

  auto result = runCaptured({"info", path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Name:       Halle\nGrid:       8\u00D711, 2 descender rows\nGlyphs:     3\nAdvance:    proportional\n"
            "Characters: 1 B a\n");

  document.monospaced = true;
  document.designer = "Ada";
  document.license = "OFL";
  KerningGroup group;
  group.name = "diagonal";
  group.members = "AVW";
  group.side = KerningSide::left;
  document.kerningGroups.push_back(group);
  DocumentFile::write(document, path);
  // Designer and License appear only now that they are set. The kerning group is saved too, but
  // info does not print it; describe_font below does.
  result = runCaptured({"info", path});
  EXPECT_EQ(result.out,
            "Name:       Halle\nGrid:       8\u00D711, 2 descender rows\nGlyphs:     3\nAdvance:    fixed\nDesigner:   Ada\n"
            "License:    OFL\nCharacters: 1 B a\n");
  EXPECT_EQ(callTool("describe_font", {{"path", path}}).text,
            "Name: Halle\nGrid: 8\u00D711, 2 descender rows\nGlyphs: 3\nAdvance: fixed\nDesigner: Ada\nLicense: OFL\n"
            "Group @diagonal (left): AVW\nCharacters: 1 B a");
}

// With no drawn glyphs the Characters line is left out altogether, not printed empty.
TEST_F(GlyphCommands, AnEmptyFontShowsFourLines) {
  std::string path = font("empty.json");
  EXPECT_EQ(runCaptured({"info", path}).out,
            "Name:       Test\nGrid:       8\u00D711, 2 descender rows\nGlyphs:     0\nAdvance:    proportional\n");
  EXPECT_EQ(callTool("describe_font", {{"path", path}}).text,
            "Name: Test\nGrid: 8\u00D711, 2 descender rows\nGlyphs: 0\nAdvance: proportional");
}

TEST_F(GlyphCommands, GetAndReadGlyphShowTheBlocksThatApply) {
  PixelFontDocument document("Test", 4, 4, 1);
  // The first text gives the ink and the second the cell shapes, with the same rows and columns.
  // Here only the top left cell has a shape of its own, which is enough to make the separate
  // shapes block appear.
  PixelGrid grid = GlyphArt::parse("##\n##", std::string_view("o#\n##"), 4, 4);
  // Path points are grid intersections, not cells, so on a 4-wide grid they run from 0 to 4 and
  // the point 4,4 is the bottom right corner.
  grid.addPath({{0, 0}, {4, 0}, {4, 4}}, true, false);
  grid.addRegion(ShapeRegion{2, 2, 2, 2, PixelStyle(7)});
  document.setGlyph(grid, "A");
  std::string path = file("get.json");
  DocumentFile::write(document, path);

  auto result = runCaptured({"get", path, "A"});
  EXPECT_EQ(result.status, 0);
  // The blocks are ink, shapes, paths and regions, with a blank line between them. The region at
  // 2,2 fills the "..##" cells in both pictures. The path adds no cells to them: the triangle
  // passes over the third cell of row one, which still prints as a dot.
  EXPECT_EQ(result.out,
            "##..\n##..\n..##\n..##\n\no#..\n##..\n..##\n..##\n\n"
            "A: 1 path(s) \u2014 0,0 \u2192 4,0 \u2192 4,4 (closed) (stroke width 0.35 cells)\n\nA: 1 region(s) \u2014 2,2 2\u00D72 1\n");
  // The tool prints the same two pictures but explains the coordinates in its headings, leaves out
  // the stroke width and ends without a newline.
  EXPECT_EQ(
      callTool("read_glyph", {{"path", path}, {"character", "A"}}).text,
      "##..\n##..\n..##\n..##\n\no#..\n##..\n..##\n..##\n\nPaths (intersections, y=0 at the top): 0,0 \u2192 4,0 \u2192 4,4 (closed)\n\n"
      "Regions (x,y width\u00D7height shape): 2,2 2\u00D72 1");

  // A character without a glyph is an empty grid, not an error; a note says the font lacks it.
  const auto lacking = runCaptured({"get", path, "Z"});
  EXPECT_EQ(lacking.status, 0);
  // The empty picture goes to standard output and the note to standard error, so a script that
  // reads the picture never finds the note mixed into it.
  EXPECT_EQ(lacking.out, "....\n....\n....\n....\n");
  EXPECT_EQ(lacking.err, "\u201CZ\u201D is not in the font.\n");
  // A control character is named by its code point, because printing the raw escape byte could
  // change the state of the terminal.
  EXPECT_EQ(runCaptured({"get", path, "\u001B"}).err, "\u201CU+001B\u201D is not in the font.\n");
  EXPECT_EQ(runCaptured({"get", path, "A"}).err, "");
  // The space is in every font, a blank character in the font that keeps it.
  EXPECT_EQ(runCaptured({"get", path, " "}).err, "");
  // A blank glyph has no ink but is stored all the same, so get prints the same empty grid as for
  // "Z" and yet adds no note.
  document.setBlankGlyph("\u3000");
  DocumentFile::write(document, path);
  const auto blank = runCaptured({"get", path, "\u3000"});
  EXPECT_EQ(blank.out, "....\n....\n....\n....\n");
  EXPECT_EQ(blank.err, "");
  EXPECT_EQ(runCaptured({"get", path}).err, "Error: give a file and a character\n");
  // The tool reads the document before it looks for the character.
  EXPECT_EQ(callTool("read_glyph", {{"path", file("missing.json")}}).text,
            "Error: \u201C" + file("missing.json") + "\u201D could not be read: No such file or directory.");
  EXPECT_EQ(callTool("read_glyph", {{"path", path}}).text, "Error: \u201Ccharacter\u201D is missing");
}

TEST_F(GlyphCommands, SetDrawsFromStandardInputAFileOrTheToolsArgument) {
  std::string path = font("set.json");
  // The second argument of runCaptured is the standard input, which set reads when no --art is
  // given.
  auto result = runCaptured({"set", path, "A"}, fiveRowA);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "A: 14 pixels set\n");
  // Each row of the 8-wide grid takes 9 characters with its newline, so four rows without the last
  // newline make 4 × 9 − 1 = 35. The three dots at the end of each row are the padding from 5
  // columns to 8.
  EXPECT_EQ(GlyphArt::inkArt(read(path).glyph("A")).substr(0, 35), ".###....\n#...#...\n#...#...\n#####...");

  std::string artFile = file("art.txt");
  FileIO::writeAtomically(artFile, "#\n");
  EXPECT_EQ(runCaptured({"set", path, "B", "--art", artFile}).out, "B: 1 pixels set\n");
  // For --art a "-" means standard input. For --styles it is an ordinary file name, as a case in
  // ArtFailuresLeaveTheFileAsItWas shows.
  EXPECT_EQ(runCaptured({"set", path, "C", "--art", "-"}, "##\n").out, "C: 2 pixels set\n");

  auto tool = callTool("set_glyph", {{"path", path}, {"character", "D"}, {"ink", fiveRowA}});
  EXPECT_EQ(tool.text, "D: 14 pixels");
  EXPECT_EQ(read(path).glyph("D"), read(path).glyph("A"));
}

TEST_F(GlyphCommands, CarriageReturnLineEndsFromAClientDrawTheSameGlyph) {
  std::string path = font("crlf.json");
  std::string crlf = ".###.\r\n#...#\r\n#...#\r\n#####\r\n#...#\r\n";
  EXPECT_EQ(callTool("set_glyph", {{"path", path}, {"character", "A"}, {"ink", fiveRowA}}).text, "A: 14 pixels");
  // Ink and styles must have the same size, so the carriage returns have to be dropped from both.
  // In the first row the "o" in the second column falls on ink and gives that cell a shape. The
  // "o" in the fifth column falls on a blank cell and must add no ink, so the count stays 14.
  EXPECT_EQ(callTool("set_glyph",
                     {{"path", path}, {"character", "B"}, {"ink", crlf}, {"styles", ".o..o\r\n.....\r\n.....\r\n.....\r\n.....\r\n"}})
                .text,
            "B: 14 pixels");
  PixelFontDocument document = read(path);
  // Only the ink is compared, as B carries a shape that A lacks.
  EXPECT_EQ(GlyphArt::inkArt(document.glyph("B")), GlyphArt::inkArt(document.glyph("A")));
  EXPECT_TRUE(GlyphArt::hasShapes(document.glyph("B")));
}

TEST_F(GlyphCommands, ADecomposedCharacterEditsTheComposedGlyph) {
  std::string path = font("accent.json");
  const std::string decomposed = "e\u0301", composed = "\u00E9";
  // The reply repeats the key as it was typed, in its decomposed form, while the glyph is stored
  // under the composed one. A test that looked only at the output would miss a second entry.
  EXPECT_EQ(runCaptured({"set", path, decomposed}, "##\n").out, decomposed + ": 2 pixels set\n");
  PixelFontDocument document = read(path);
  ASSERT_EQ(document.glyphs.size(), 1u);
  EXPECT_EQ(document.glyphs.begin()->first, composed);
  EXPECT_EQ(runCaptured({"transform", path, "invert", "--char", decomposed}).out, "invert on " + decomposed + "\n");
  // The first row held "##" and six blanks, so inverting it gives two blanks and six ink cells.
  EXPECT_EQ(GlyphArt::inkArt(read(path).glyph(composed)).substr(0, 8), "..######");
  EXPECT_EQ(runCaptured({"region", path, decomposed, "--at", "0,3", "--size", "2x2"}).out,
            decomposed + ": 1 region(s) \u2014 0,3 2\u00D72 #\n");
  // The 15 bytes after the character are ": 1 path(s) ", which is 12, and the dash, which takes 3
  // bytes in UTF-8. The points that follow are not compared.
  EXPECT_EQ(runCaptured({"path", path, decomposed, "--from", "0,0", "--to", "8,11"}).out.substr(0, decomposed.size() + 15),
            decomposed + ": 1 path(s) \u2014");
  // One glyph with one region and one path proves that every edit found the same entry, even
  // though each command was given the decomposed spelling.
  document = read(path);
  ASSERT_EQ(document.glyphs.size(), 1u);
  EXPECT_EQ(document.glyph(composed).regions.size(), 1u);
  EXPECT_EQ(document.glyph(composed).paths.size(), 1u);
}

TEST_F(GlyphCommands, ArtFailuresLeaveTheFileAsItWas) {
  std::string path = font("fail.json", {{"A", "#"}});
  const std::string before = bytes(path);
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string err;
  };
  // The status tells the failures apart: 65 for bad art, missing arguments or a font that cannot
  // be read, 70 for an art or styles file that cannot be read, and 64 for a key that is not one
  // character. An empty err means that the message is not compared.
  const Case cases[] = {
      {{"set", path, "A"},
       std::string(12, '#').substr(0, 1) + "\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n",
       65,
       "Error: The art has 12 rows, the grid only 11\n"},
      {{"set", path, "A"}, "........#\n", 65, "Error: Row 1 is wider than the grid (8)\n"},
      {{"set", path}, "#\n", 65, "Error: give a file and a character\n"},
      {{"set", file("none.json"), "A"},
       "#\n",
       65,
       "Error: \u201C" + file("none.json") + "\u201D could not be read: No such file or directory.\n"},
      {{"set", path, "A", "--styles", "-"}, "#\n", 70, ""},  // "-" names a file here
      {{"set", path, "A", "--art", file("none.txt")}, "", 70, ""},
      // A glyph is kept under one character: under two it would never be counted or exported.
      {{"set", path, "AB"},
       "#\n",
       64,
       "Error: \u201CAB\u201D is not one character: a glyph is drawn for a single character, such as \u201CA\u201D.\n"},
  };
  for (const Case& c : cases) {
    auto result = runCaptured(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(result.out, "");
    // The whole file is compared byte by byte, so even a rewrite with the same glyphs but a
    // different layout would fail.
    EXPECT_EQ(bytes(path), before);
  }
  // Standard input that is not UTF-8 counts as empty text, which holds no ink row.
  auto result = runCaptured({"set", path, "A"}, "#\xFF\n");
  EXPECT_EQ(result.status, 65);
  EXPECT_EQ(result.err, std::string("Error: ") + GlyphArt::ArtError::empty().message + "\n");
  // Styles given as empty text are not the same as styles left out: they are compared with the ink
  // and do not match its size.
  EXPECT_EQ(callTool("set_glyph", {{"path", path}, {"character", "A"}, {"ink", "#"}, {"styles", ""}}).text,
            "Error: Ink and shapes have different sizes");
  EXPECT_EQ(callTool("set_glyph", {{"path", path}, {"character", "A"}}).text, "Error: \u201Cink\u201D is missing");
  // The second key is a flag, one picture on screen but two code points. In the third, the letter
  // and the first accent compose to one character and the second accent is left over, so it still
  // counts as two.
  for (const std::string key : {"AB", "\U0001F1E9\U0001F1EA", "A\u0301\u0301"}) {
    EXPECT_EQ(callTool("set_glyph", {{"path", path}, {"character", key}, {"ink", "#"}}).text,
              "Error: \u201C" + key + "\u201D is not one character: a glyph is drawn for a single character, such as \u201CA\u201D.");
  }
  EXPECT_EQ(bytes(path), before);
}

TEST_F(GlyphCommands, EmptyArtRemovesTheGlyphAndReplacesPathsAndRegions) {
  std::string path = font("replace.json", {{"A", "##\n##"}});
  EXPECT_EQ(runCaptured({"path", path, "A", "--points", "0,0 4,4"}).status, 0);
  // set replaces the whole glyph and does not draw over it. The path is gone, and of the four old
  // ink cells only the first remains because the new art has it.
  EXPECT_EQ(runCaptured({"set", path, "A"}, "#.\n").out, "A: 1 pixels set\n");
  PixelGrid grid = read(path).glyph("A");
  EXPECT_TRUE(grid.paths.empty());
  EXPECT_EQ(GlyphArt::inkArt(grid).substr(0, 8), "#.......");
  // Art with rows but no ink is valid and removes the glyph. It differs from text with no rows at
  // all, which is refused as empty art.
  EXPECT_EQ(runCaptured({"set", path, "A"}, "....\n").out, "A: 0 pixels set\n");
  EXPECT_TRUE(read(path).glyphs.empty());
}

TEST_F(GlyphCommands, TransformReportsTheActionAndTheDrawnGlyphs) {
  std::string path = font("transform.json", {{"A", "#"}, {"B", ".#"}});
  // Without --char the action applies to every drawn glyph and the reply gives a count; with a
  // character the reply names it instead.
  EXPECT_EQ(runCaptured({"transform", path, "embolden"}).out, "embolden on 2 glyphs\n");
  EXPECT_EQ(callTool("transform_glyphs", {{"path", path}, {"action", "invert"}, {"character", "A"}}).text, "invert on A");
  EXPECT_EQ(callTool("transform_glyphs", {{"path", path}, {"action", "flipHorizontal"}}).text, "flipHorizontal on 2 glyphs");
  EXPECT_EQ(runCaptured({"transform", path, "clear", "--char", "A"}).out, "clear on A\n");
  EXPECT_EQ(read(path).glyphs.size(), 1u);
  // The count is taken after the action. B was still there before this call, yet the reply says 0
  // because clearing has removed it.
  EXPECT_EQ(runCaptured({"transform", path, "clear"}).out, "clear on 0 glyphs\n");
  EXPECT_TRUE(read(path).glyphs.empty());
  EXPECT_EQ(runCaptured({"transform", path, "embolden"}).out, "embolden on 0 glyphs\n");

  // The order is part of the expected text. The names must match in case too, as "Embolden" is
  // refused below. A new action changes this list and the count of 17 in the ToolTable test at the
  // end.
  const std::string list =
      "embolden, thin, outline, dilate, erode, slantRight, slantLeft, flipHorizontal, flipVertical, shiftUp, shiftDown, "
      "shiftLeft, shiftRight, centerHorizontal, removeIsolated, invert, clear";
  EXPECT_EQ(runCaptured({"transform", path, "Embolden"}).err, "Error: Unknown action \u201CEmbolden\u201D. Available: " + list + "\n");
  EXPECT_EQ(runCaptured({"transform", path}).err, "Error: give a file and an action. Available: " + list + "\n");
  // The tool words its refusal differently and does not list the actions; its schema carries them
  // as an enum.
  EXPECT_EQ(callTool("transform_glyphs", {{"path", path}, {"action", "Embolden"}}).text, "Error: Unknown transform \u201CEmbolden\u201D");
}

TEST_F(GlyphCommands, TransformPrintsNothingWhenTheWriteFails) {
  std::string path = font("unwritable.json", {{"A", "#"}});
  // The failure is set to hit the rename step of the next write. It is state outside this test, so
  // it is switched off again straight after the run; otherwise a failure that was not used up
  // could strike a later test.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  auto result = runCaptured({"transform", path, "embolden"});
  FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
  EXPECT_EQ(result.status, 70);
  // The success line must come only after the write has worked, or a script would take the failed
  // change for done.
  EXPECT_EQ(result.out, "");
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // "Error: ".
  EXPECT_EQ(result.err.rfind("Error: ", 0), 0u);
}

// A document its owner made read-only (0444, in a folder anyone may write) is refused by every
// command and tool that changes a document, as a write into a read-only folder is: status 70, the
// file unchanged. 0444 has no write bit at all, so this holds for root as well.
TEST_F(GlyphCommands, AReadOnlyDocumentIsRefusedByEveryChangeAndStaysAsItWas) {
  const std::string path = font("locked.json", {{"A", "##"}});
  // The mode can change only after font has written the file. Reading stays allowed under 0444, so
  // bytes still works here and after each command.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string before = bytes(path);
  const std::string refusal = "Error: \u201C" + path + "\u201D is read-only; nothing was written.";
  const std::vector<std::vector<std::string>> commands = {
      {"set", path, "B"},
      {"transform", path, "invert"},
      {"kern", path, "--pair", "AV", "--quarters", "2"},
      {"group", path, "--name", "round", "--members", "O"},
      {"cut", path, "A", "--at", "1,0"},
      {"region", path, "A", "--at", "0,0", "--size", "2x2"},
      {"path", path, "A", "--points", "0,0 4,4"},
  };
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments.front());
    // The input is there for set, which has no --art and so reads its art from standard input.
    // Without valid art it could fail for another reason and never reach the read-only check.
    const auto result = runCaptured(arguments, "#\n");
    EXPECT_EQ(result.status, 70);
    EXPECT_EQ(result.err, refusal + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(bytes(path), before);
  }
  const auto tool = callTool("set_glyph", {{"path", path}, {"character", "B"}, {"ink", "#"}});
  EXPECT_TRUE(tool.isError);
  // The tool returns the same sentence as the command line, without the newline.
  EXPECT_EQ(tool.text, refusal);
  EXPECT_EQ(bytes(path), before);
}

// Every command and tool that takes a character refuses a key that is not one: a glyph stored
// under "AB" is counted, listed and exported under no character at all. A key that normalises
// to one character (a letter and its combining accent) is one.
TEST_F(GlyphCommands, EveryCommandThatTakesACharacterRefusesAKeyThatIsNotOne) {
  const std::string path = font("keys.json", {{"A", "##\n##"}});
  const std::string before = bytes(path);
  // "Ab" stands beside "AB" so that a mix of upper and lower case is covered, not just two
  // capitals.
  const std::vector<std::string> keys = {"AB", "\U0001F1E9\U0001F1EA", "A\u0301\u0301", "Ab"};
  const auto refusal = [](const std::string& key) {
    return "\u201C" + key + "\u201D is not one character: a glyph is drawn for a single character, such as \u201CA\u201D.";
  };
  using Command = std::function<std::vector<std::string>(const std::string& key)>;
  using Tool = std::function<std::pair<std::string, MCPService::Object>(const std::string& key)>;
  // Each entry builds its arguments from a key, so one table serves both the keys that must be
  // refused and the single character that must be accepted at the end.
  const std::vector<std::pair<std::string, Command>> commands = {
      {"get", [&](const std::string& key) { return std::vector<std::string>{"get", path, key}; }},
      {"set", [&](const std::string& key) { return std::vector<std::string>{"set", path, key, "--art", "-"}; }},
      {"cut", [&](const std::string& key) { return std::vector<std::string>{"cut", path, key, "--at", "1,0"}; }},
      {"region", [&](const std::string& key) { return std::vector<std::string>{"region", path, key, "--at", "0,0", "--size", "1x1"}; }},
      {"path", [&](const std::string& key) { return std::vector<std::string>{"path", path, key, "--from", "0,0", "--to", "1,1"}; }},
      {"transform", [&](const std::string& key) { return std::vector<std::string>{"transform", path, "invert", "--char", key}; }},
  };
  const std::vector<std::pair<std::string, Tool>> tools = {
      {"read_glyph", [&](const std::string& key) { return std::pair{std::string("read_glyph"), MCPService::Object{{"path", path}, {"character", key}}}; }},
      {"set_glyph",
       [&](const std::string& key) {
         return std::pair{std::string("set_glyph"), MCPService::Object{{"path", path}, {"character", key}, {"ink", "#"}}};
       }},
      {"set_path",
       [&](const std::string& key) {
         return std::pair{std::string("set_path"), MCPService::Object{{"path", path}, {"character", key}, {"from", {0, 0}}, {"to", {1, 1}}}};
       }},
      {"place_region",
       [&](const std::string& key) {
         return std::pair{std::string("place_region"),
                          MCPService::Object{{"path", path}, {"character", key}, {"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}};
       }},
      {"transform_glyphs",
       [&](const std::string& key) {
         return std::pair{std::string("transform_glyphs"), MCPService::Object{{"path", path}, {"action", "invert"}, {"character", key}}};
       }},
  };
  for (const std::string& key : keys) {
    for (const auto& [name, arguments] : commands) {
      // Only the key may be at fault here. The art is valid and the other arguments are well
      // formed, so the refusal cannot come from anything else.
      const auto result = runCaptured(arguments(key), "#\n");
      EXPECT_EQ(result.status, 64) << name << " " << key;
      EXPECT_EQ(result.err, "Error: " + refusal(key) + "\n") << name << " " << key;
      EXPECT_EQ(result.out, "") << name << " " << key;
    }
    for (const auto& [name, arguments] : tools) {
      const auto [tool, object] = arguments(key);
      const auto result = callTool(tool, object);
      EXPECT_TRUE(result.isError) << name << " " << key;
      EXPECT_EQ(result.text, "Error: " + refusal(key)) << name << " " << key;
    }
  }
  // This has to stand before the loops below, which do change the file.
  EXPECT_EQ(bytes(path), before);

  // One character, however it is spelt, is taken everywhere.
  for (const auto& [name, arguments] : commands) EXPECT_EQ(runCaptured(arguments("A\u0301"), "##\n##\n").status, 0) << name;
  // The commands were given the letter and its accent as two code points, the tools get the
  // composed U+00C1. Both name one glyph, separate from the plain "A" in the font. In the table
  // set comes before cut, so the cut at 1,0 works on the 2 by 2 block just drawn.
  for (const auto& [name, arguments] : tools) {
    const auto [tool, object] = arguments("\u00C1");
    EXPECT_FALSE(callTool(tool, object).isError) << name;
  }
}

// Only a key left out means every glyph. An empty key (a shell variable never set) or one that is
// no text is a usage error that changes nothing, in every command and tool that takes a key.
TEST_F(GlyphCommands, AnEmptyOrMalformedKeyActsOnNoGlyph) {
  const std::string path = font("empty.json", {{"A", "##\n##"}, {"B", "#"}});
  const std::string before = bytes(path);
  const std::string notOne = "Error: \u201C\u201D is not one character: a glyph is drawn for a single character, such as \u201CA\u201D.\n";
  // clear is the action to test with, since an empty key taken for "every glyph" would wipe both A
  // and B and show up in the byte comparison. Only transform may go without a key, so it alone
  // explains that choice; the others give the usual refusal.
  const std::pair<std::vector<std::string>, std::string> commands[] = {
      {{"transform", path, "clear", "--char", ""},
       "Error: --char is empty: give one character, such as \u201CA\u201D, or leave --char out to apply clear to every glyph.\n"},
      {{"get", path, ""}, notOne},
      {{"set", path, "", "--art", "-"}, notOne},
      {{"cut", path, "", "--at", "1,0"}, notOne},
      {{"region", path, "", "--at", "0,0", "--size", "1x1"}, notOne},
      {{"path", path, "", "--from", "0,0", "--to", "1,1"}, notOne},
  };
  for (const auto& [arguments, err] : commands) {
    const auto result = runCaptured(arguments, "#\n");
    EXPECT_EQ(result.status, 64) << arguments[0];
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.out, "");
  }
  const std::string transformRefusal =
      "Error: \u201Ccharacter\u201D is empty or not text: give one character, such as \"A\", or leave \u201Ccharacter\u201D out to "
      "apply clear to every glyph.";
  // For transform_glyphs the key may be empty text, null, a number or a list. The number 65 is not
  // taken as the code of "A", nor is the "A" inside the list picked out: a key that is present but
  // not text is never treated as left out.
  const std::pair<std::string, MCPService::Object> tools[] = {
      {"transform_glyphs", {{"path", path}, {"action", "clear"}, {"character", ""}}},
      {"transform_glyphs", {{"path", path}, {"action", "clear"}, {"character", nullptr}}},
      {"transform_glyphs", {{"path", path}, {"action", "clear"}, {"character", 65}}},
      {"transform_glyphs", {{"path", path}, {"action", "clear"}, {"character", {"A"}}}},
      {"read_glyph", {{"path", path}, {"character", ""}}},
      {"set_glyph", {{"path", path}, {"character", ""}, {"ink", "#"}}},
      {"set_path", {{"path", path}, {"character", ""}, {"from", {0, 0}}, {"to", {1, 1}}}},
      {"place_region", {{"path", path}, {"character", ""}, {"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}},
  };
  for (const auto& [tool, arguments] : tools) {
    const auto result = callTool(tool, arguments);
    EXPECT_TRUE(result.isError) << arguments.dump();
    // The other tools need a character, so for them an empty one is reported as missing, with the
    // same words as when it is not given.
    EXPECT_EQ(result.text, tool == "transform_glyphs" ? transformRefusal : "Error: \u201Ccharacter\u201D is missing") << arguments.dump();
  }
  EXPECT_EQ(bytes(path), before);
}

TEST(ToolTable, TheTransformEnumIsTheActionList) {
  const auto& tools = MCPService::tools();
  auto found = std::find_if(tools.begin(), tools.end(), [](const MCPService::Tool& tool) { return tool.name == "transform_glyphs"; });
  // This must stop the test, because the next line reads through the iterator and the end must not
  // be dereferenced.
  ASSERT_NE(found, tools.end());
  const auto& names = found->properties["action"]["enum"];
  // The size is checked first so that front and back are never called on an empty list. Only the
  // count and the two ends are compared here; the full order is pinned by the command's error text
  // in the transform test.
  ASSERT_EQ(names.size(), 17u);
  EXPECT_EQ(names.front(), "embolden");
  EXPECT_EQ(names.back(), "clear");
}

}  // namespace
}  // namespace kadrill
