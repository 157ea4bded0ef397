// Cuts, shape regions and paths through the command line and the MCP tools.

#include <gtest/gtest.h>

#include "model/glyph_art.h"
#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::callTool;
using testing::runCaptured;

class CutCommand : public testing::ToolTest {};

// The steps share one file and build on each other, so their order matters. The cell's stored byte
// goes 1 (left), 3 (left and top), 2 (top), and then the entry itself disappears. Left counts as
// bit 1 and top as bit 2.
TEST_F(CutCommand, SetsAndClearsTheTwoEdgeBitsOfACell) {
  std::string path = font("cut.json", {{"A", "##\n##"}});
  const std::int64_t key = PixelGrid::cellKey(1, 1);
  struct Step {
    std::vector<std::string> options;
    std::string out;
    // Empty means the map has no entry for the cell. That is not the same as a stored 0, which
    // would fail the last two steps.
    std::optional<std::uint8_t> entry;
  };
  // A step without --edge acts on the left edge. The reading of --at is lenient about blanks,
  // doubled commas and a leading part that is no number: " 1 ,, 1 " and "a,1,1" both come out as
  // 1,1.
  const Step steps[] = {
      {{"--at", "1,1"}, "A: edge left at 1,1 cut open\n", 1},
      {{"--at", " 1 ,, 1 ", "--edge", "top"}, "A: edge top at 1,1 cut open\n", 3},
      {{"--at", "a,1,1", "--off"}, "A: edge left at 1,1 closed\n", 2},
      {{"--at", "1,1", "--edge", "top", "--off"}, "A: edge top at 1,1 closed\n", std::nullopt},
      {{"--at", "1,1", "--off"}, "A: edge left at 1,1 closed\n", std::nullopt},  // nothing to clear
  };
  for (const Step& step : steps) {
    std::vector<std::string> arguments{"cut", path, "A"};
    arguments.insert(arguments.end(), step.options.begin(), step.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, step.out);
    // Held by value so that the iterator from the lookup below still points into a living map
    // after the full expression ends.
    const CellMap cuts = read(path).glyph("A").cuts;
    auto found = cuts.find(key);
    EXPECT_EQ(found != cuts.end() ? std::optional<std::uint8_t>(found->second) : std::nullopt, step.entry) << step.out;
  }
}

// The ink is 0,0 and 1,0 in the upper row, 0,1 and 2,1 in the lower. Each refused cell is picked
// so that one reason applies, or so that the order of the reasons shows.
TEST_F(CutCommand, AnEdgeThatCannotBeCutIsAnErrorAndTheFileStays) {
  std::string path = font("refuse.json", {{"A", "##.\n#.#"}});
  const std::string before = bytes(path);
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  // Cell 2,0 has ink to its left and 1,1 has ink above it, yet both are refused for their own
  // missing ink: an edge needs ink on both sides. The two 64-bit extremes still parse and are
  // refused as outside the grid, while the twenty-digit number does not fit and is a parse error.
  // Unlike "a,1,1", a third number or a semicolon is refused.
  const Case cases[] = {
      {{"--at", "0,0"}, "Error: The left edge of cell 0,0 in A cannot be cut: it is the left border of the grid\n"},
      {{"--at", "1,0", "--edge", "top"}, "Error: The top edge of cell 1,0 in A cannot be cut: it is the top border of the grid\n"},
      {{"--at", "2,0"}, "Error: The left edge of cell 2,0 in A cannot be cut: the cell has no ink\n"},
      {{"--at", "1,1", "--edge", "top"}, "Error: The top edge of cell 1,1 in A cannot be cut: the cell has no ink\n"},
      {{"--at", "2,1", "--edge", "top"}, "Error: The top edge of cell 2,1 in A cannot be cut: the cell above it, 2,0, has no ink\n"},
      {{"--at", "2,1"}, "Error: The left edge of cell 2,1 in A cannot be cut: the cell to its left, 1,1, has no ink\n"},
      {{"--at", "9223372036854775807,-9223372036854775808"},
       "Error: The left edge of cell 9223372036854775807,-9223372036854775808 in A cannot be cut: the cell lies outside the 8\u00D711 "
       "grid\n"},
      {{"--at", "1,0,2"}, "Error: --at erwartet x,y\n"},
      {{"--at", "1;0"}, "Error: --at erwartet x,y\n"},
      {{"--at", "99999999999999999999,0"}, "Error: --at erwartet x,y\n"},
      {{}, "Error: --at x,y is missing\n"},
  };
  // Each refusal leaves standard output empty, so a script reading it sees no report of a cut that
  // was not made.
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"cut", path, "A"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  // A word --edge does not know is a slip in the command line.
  const auto edge = runCaptured({"cut", path, "A", "--at", "1,0", "--edge", "right"});
  // The left edge of 1,0 lies between two ink cells and could be cut, so the refusal comes from
  // the word alone. Its status is 64, where the refusals above give 65.
  EXPECT_EQ(edge.status, 64);
  EXPECT_EQ(edge.err, "Error: --edge is left or top\n");
  // A character with no glyph has no ink to cut, and nothing is stored for it.
  EXPECT_EQ(runCaptured({"cut", path, "B", "--at", "1,0"}).err,
            "Error: The left edge of cell 1,0 in B cannot be cut: the cell has no ink\n");
  EXPECT_EQ(runCaptured({"cut", path}).err, "Error: give a file and a character\n");
  // One comparison covers all the refused runs above, since any write by one of them would still
  // show here.
  EXPECT_EQ(bytes(path), before);
}

class RegionCommands : public testing::ToolTest {};

// The font starts without a glyph for A. Each step works on the regions the earlier ones left, so
// a step cannot be moved or dropped without changing the expected lists after it.
TEST_F(RegionCommands, RegionLaysReplacesRemovesAndClears) {
  std::string path = font("region.json");
  struct Step {
    std::vector<std::string> options;
    std::string out;
  };
  // A style is cut to its first character ("1abc" gives 1) and an empty one becomes #. The region
  // 0,0 2×3 covers columns 0 to 1 and rows 0 to 2, so removing at 1,1 takes it and not the later
  // region that starts exactly there. --remove without --at changes nothing and lists, and --clear
  // wins before --at is even parsed.
  const Step steps[] = {
      {{}, "A: no regions\n"},
      {{"--at", "0,0", "--size", "2X3", "--style", "1abc"}, "A: 1 region(s) \u2014 0,0 2\u00D73 1\n"},
      {{"--at", "0,0", "--size", " 2 \u00D7 3 ", "--style", "o"}, "A: 1 region(s) \u2014 0,0 2\u00D73 o\n"},  // same rectangle: replaced
      {{"--at", "1,1", "--size", "2xx2", "--style", ""}, "A: 2 region(s) \u2014 0,0 2\u00D73 o; 1,1 2\u00D72 #\n"},
      {{"--at", "1,1", "--remove"}, "A: 1 region(s) \u2014 1,1 2\u00D72 #\n"},  // the first that covers it
      {{"--remove"}, "A: 1 region(s) \u2014 1,1 2\u00D72 #\n"},
      {{"--clear", "--at", "nonsense"}, "A: no regions\n"},
  };
  for (const Step& step : steps) {
    std::vector<std::string> arguments{"region", path, "A"};
    arguments.insert(arguments.end(), step.options.begin(), step.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, step.out);
  }
  // Cell 1,1 stayed ink while the second region covered it; after --clear the glyph is gone.
  EXPECT_TRUE(read(path).glyphs.empty());

  // A width of 60 comes out as 48 and fits this 48-column grid. This is no clamp to the grid at
  // hand: RegionRefusesBeforeWriting gives the same size on 8 columns and is refused.
  std::string wide = file("wide.json");
  ASSERT_EQ(runCaptured({"new", wide, "--width", "48"}).status, 0);
  EXPECT_EQ(runCaptured({"region", wide, "A", "--at", "0,0", "--size", "60x5"}).out, "A: 1 region(s) \u2014 0,0 48\u00D75 #\n");
}

TEST_F(RegionCommands, RegionRefusesBeforeWriting) {
  std::string path = font("refuse.json");
  // The region covers cells 0 to 1 in both directions. With one in place, the refusal at 5,5 shows
  // that the position is tested, not just whether the glyph has regions.
  ASSERT_EQ(runCaptured({"region", path, "A", "--at", "0,0", "--size", "2x2"}).status, 0);
  const std::string before = bytes(path);
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  // The grid has 8 columns, so a region at 7 that is 2 wide would need column 8 and is refused
  // instead of trimmed. The case with the lowest 64-bit x and the highest width makes sure that
  // extreme numbers end in the same refusal. Style q is tried on the rectangle already there, so
  // replacing is refused as adding is.
  const Case cases[] = {
      {{"--at", "5,5", "--remove"}, "Error: There is no region at 5,5 in A\n"},
      {{"--at", "0,0"}, "Error: --size is missing (for example 3x6)\n"},
      {{"--at", "0,0", "--size", "0x3"}, "Error: --size expects width\u00D7height, for example 3x6\n"},
      {{"--at", "0,0", "--size", "-1x3"}, "Error: --size expects width\u00D7height, for example 3x6\n"},
      {{"--at", "0,0", "--size", "1x2x3"}, "Error: --size expects width\u00D7height, for example 3x6\n"},
      {{"--at", "0,0", "--size", "2x2", "--style", "q"}, "Error: Unknown shape character \u201Cq\u201D\n"},
      {{"--at", "0,0", "--size", "60x5"}, "Error: The region lies outside the grid\n"},
      {{"--at", "-9223372036854775808,0", "--size", "9223372036854775807x1"}, "Error: The region lies outside the grid\n"},
      {{"--at", "7,0", "--size", "2x2"}, "Error: The region lies outside the grid\n"},
      {{"--at", "0"}, "Error: --at erwartet x,y\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"region", path, "A"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(bytes(path), before);
}

// The tool's own rules differ from the command's: a size is not limited first, so the refusal
// repeats the numbers exactly as they were given.
TEST_F(RegionCommands, PlaceRegionChecksTheRectangleAgainstTheGrid) {
  std::string path = font("place.json");
  EXPECT_EQ(
      callTool("place_region", {{"path", path}, {"character", "A"}, {"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}, {"style", "5"}}).text,
      "A: 1 region(s) \u2014 1,2 3\u00D74 5");
  // A mode the tool does not know, here "delete", adds a region like no mode at all. A style that
  // is a number and not a string falls back to #.
  EXPECT_EQ(
      callTool("place_region",
               {{"path", path}, {"character", "A"}, {"mode", "delete"}, {"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"style", 7}})
          .text,
      "A: 2 region(s) \u2014 1,2 3\u00D74 5; 0,0 1\u00D71 #");
  const std::string before = bytes(path);
  struct Case {
    // Holds what differs between the cases; the loop adds the path and the character.
    MCPService::Object arguments;
    std::string text;
  };
  const std::string outside = " lies outside the 8\u00D711 grid of A";
  // Columns 6 to 8 would be needed for x 6 and width 3, one past the last column, 7. With x 1 and
  // the largest 64-bit width, x + width does not fit in 64 signed bits, so the check must not rely
  // on that sum. Numbers too large for a signed 64-bit integer (1e30, 18446744073709551615) count
  // as not given. The case with nothing but a style shows that the style is judged before the
  // missing coordinates.
  const Case cases[] = {
      {{{"x", 6}, {"y", 0}, {"width", 3}, {"height", 1}}, "Error: The region 6,0 3\u00D71" + outside},
      {{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 1}}, "Error: The region 0,0 0\u00D71" + outside},
      {{{"x", 0}, {"y", 0}, {"width", 9223372036854775807}, {"height", -9223372036854775807}},
       "Error: The region 0,0 9223372036854775807\u00D7-9223372036854775807" + outside},
      {{{"x", 1}, {"y", 0}, {"width", 9223372036854775807}, {"height", 1}}, "Error: The region 1,0 9223372036854775807\u00D71" + outside},
      {{{"x", 1e30}, {"y", 0}, {"width", 1}, {"height", 1}}, "Error: \u201Cx\u201D was not given"},
      {{{"x", 18446744073709551615u}, {"y", 0}, {"width", 1}, {"height", 1}}, "Error: \u201Cx\u201D was not given"},
      {{{"style", "q"}}, "Error: Unknown shape character \u201Cq\u201D"},
      {{{"x", 0}, {"y", 0}, {"width", 1}}, "Error: \u201Cheight\u201D was not given"},
      {{{"mode", "remove"}, {"x", 7}, {"y", 7}}, "Error: There is no region at 7,7 in A"},
      {{{"mode", "remove"}, {"x", 1}}, "Error: \u201Cy\u201D was not given"},
  };
  for (const Case& c : cases) {
    MCPService::Object arguments = c.arguments;
    arguments["path"] = path;
    arguments["character"] = "A";
    auto result = callTool("place_region", arguments);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.text, c.text);
  }
  EXPECT_EQ(bytes(path), before);
  // The first region spans columns 1 to 3 and rows 2 to 5, so 2,3 lies inside it without being its
  // corner.
  EXPECT_EQ(callTool("place_region", {{"path", path}, {"character", "A"}, {"mode", "remove"}, {"x", 2}, {"y", 3}}).text,
            "A: 1 region(s) \u2014 0,0 1\u00D71 #");
  EXPECT_EQ(callTool("place_region", {{"path", path}, {"character", "A"}, {"mode", "clear"}}).text, "A: no regions");
  // A glyph left with no content is dropped from the font, not kept as an empty entry.
  EXPECT_TRUE(read(path).glyphs.empty());
}

class PathCommands : public testing::ToolTest {};

TEST_F(PathCommands, PathAddsRemovesListsAndClears) {
  std::string path = font("path.json");
  // Taken before the two listing runs, which must not write: the bytes are compared right after
  // them.
  const std::string before = bytes(path);
  EXPECT_EQ(runCaptured({"path", path, "A"}).out, "A: no paths\n");
  EXPECT_EQ(runCaptured({"path", path, "A", "--from", "1,1"}).out, "A: no paths\n");  // a lone --from is no path
  EXPECT_EQ(bytes(path), before);

  struct Step {
    std::vector<std::string> options;
    std::string out;
  };
  // The first path as the report prints it. It stays in the list through all the steps, so they
  // share this text.
  const std::string open = "0,0 \u2192 4,0 \u2192 4,6";
  // Points are grid corners, not cells: on 8×11 cells x runs from 0 to 8 and y from 0 to 11, which
  // is why 0,11 and 8,0 are valid. The width belongs to the whole font and is clamped to 0.05 to
  // 1, so 2 and inf give 1.0 and 0 gives 0.05. --filled also closes the path, and --remove needs
  // the same flags to find it again.
  const Step steps[] = {
      {{"--points", " 0,0  4,0 4,6 "}, "A: 1 path(s) \u2014 " + open + " (stroke width 0.35 cells)\n"},
      {{"--from", "0,11", "--to", "8,0", "--width", "2"}, "A: 2 path(s) \u2014 " + open + "; 0,11 \u2192 8,0 (stroke width 1.0 cells)\n"},
      {{"--points", "1,1 2,1 2,2", "--filled", "--width", "0"},
       "A: 3 path(s) \u2014 " + open + "; 0,11 \u2192 8,0; 1,1 \u2192 2,1 \u2192 2,2 (closed, filled) (stroke width 0.05 cells)\n"},
      {{"--width", "inf"},
       "A: 3 path(s) \u2014 " + open + "; 0,11 \u2192 8,0; 1,1 \u2192 2,1 \u2192 2,2 (closed, filled) (stroke width 1.0 cells)\n"},
      {{"--points", "1,1 2,1 2,2", "--remove", "--filled", "--width", "0.35"},
       "A: 2 path(s) \u2014 " + open + "; 0,11 \u2192 8,0 (stroke width 0.35 cells)\n"},
  };
  for (const Step& step : steps) {
    std::vector<std::string> arguments{"path", path, "A"};
    arguments.insert(arguments.end(), step.options.begin(), step.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, step.out);
  }
  EXPECT_EQ(read(path).strokeWidth, 0.35);
  // --clear wins over --points, so the malformed "x" is not reported.
  EXPECT_EQ(runCaptured({"path", path, "A", "--clear", "--points", "x"}).out, "A: paths removed\n");
  EXPECT_TRUE(read(path).glyphs.empty());
  // Clearing a character that has no glyph any more succeeds with the same words.
  EXPECT_EQ(runCaptured({"path", path, "A", "--clear"}).out, "A: paths removed\n");
}

TEST_F(PathCommands, PathRefusesWhatIsNotInNormalForm) {
  std::string path = font("refuse.json");
  ASSERT_EQ(runCaptured({"path", path, "A", "--points", "0,0 4,0 4,6"}).status, 0);
  const std::string before = bytes(path);
  const std::string refused = "Error: The path lies outside the grid, has no shape or is already there\n";
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  // One message serves three reasons. The first case is a duplicate, the next three leave the
  // grid, and the rest have no proper shape: a point repeated in a row, a closed path whose last
  // point repeats its first, or a filled path of two points. The stored path is open, so --remove
  // with --closed does not match it. A width of nan is refused even beside --clear, which means it
  // is checked first.
  const Case cases[] = {
      {{"--points", "0,0 4,0 4,6"}, refused},
      {{"--points", "0,0 9,0"}, refused},
      {{"--points", "-1,0 4,0"}, refused},
      {{"--points", "0,0 9223372036854775807,-9223372036854775808"}, refused},
      {{"--points", "0,0 1,1 1,1"}, refused},
      {{"--points", "0,0 1,0 0,0", "--closed"}, refused},
      {{"--points", "2,2 2,2"}, refused},
      {{"--points", "0,0 1,1", "--filled"}, refused},
      {{"--points", "0,0 4,0 4,6", "--remove", "--closed"}, "Error: There is no such path in A\n"},
      {{"--points", "0,0 4"}, "Error: --points erwartet x,y\n"},
      {{"--from", "0,0", "--to", "1"}, "Error: --to erwartet x,y\n"},
      {{"--width", "nan", "--clear"}, "Error: --width expects a number\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"path", path, "A"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(bytes(path), before);
}

TEST_F(PathCommands, SetPathReadsPointsAsPairsAndRangeChecksTheWidth) {
  std::string path = font("tool.json");
  EXPECT_EQ(callTool("set_path", {{"path", path}, {"character", "A"}, {"points", {{0, 1}, {4, 1}, {4, 6}}}}).text,
            "A: 1 path(s), stroke width 0.35 cells");
  // No points are given, so the path is built from "from" and "to". The width applies to the font,
  // and the next call, which gives none, still reports 1.0.
  EXPECT_EQ(
      callTool("set_path", {{"path", path}, {"character", "A"}, {"from", {0, 0}}, {"to", {2, 2}}, {"filled", true}, {"width", 1}}).text,
      "A: 2 path(s), stroke width 1.0 cells");
  // The command closes a filled path and refuses one of two points; the tool stores the flags as
  // they come and accepts it.
  EXPECT_EQ(read(path).glyph("A").paths.back(), (GlyphPath{{{0, 0}, {2, 2}}, false, true}));  // filled but open, as given
  EXPECT_EQ(callTool("set_path", {{"path", path}, {"character", "A"}, {"mode", "foo"}, {"from", {1, 0}}, {"to", {1, 5}}}).text,
            "A: 3 path(s), stroke width 1.0 cells");
  const std::string before = bytes(path);
  struct Case {
    MCPService::Object arguments;
    std::string text;
  };
  // A width of 2 is an error here, where the command clamps it to 1. An empty list of points
  // passes the reading and fails later, as a path without shape or as one not found. A pair must
  // be exactly two whole numbers in range: 1e30, 2.5 and a triple are refused under the name of
  // the argument that holds them.
  const Case cases[] = {
      {{{"from", {0, 0}}, {"to", {2, 2}}, {"width", 2}}, "Error: \u201Cwidth\u201D is 0.05 to 1"},
      {{{"from", {0, 0}}, {"to", {2, 2}}, {"width", "wide"}}, "Error: \u201Cwidth\u201D is missing"},
      {{}, "Error: from expects [x, y]"},
      {{{"from", {0, 0}}}, "Error: to expects [x, y]"},
      {{{"points", MCPService::Object::array()}}, "Error: The path lies outside the grid, has no shape or is already there"},
      {{{"points", MCPService::Object::array()}, {"mode", "remove"}}, "Error: There is no such path in A"},
      {{{"points", {{0, 0}, {1e30, 0}}}}, "Error: points expects [x, y]"},
      {{{"points", {{0, 0}, {1, 2, 3}}}}, "Error: points expects [x, y]"},
      {{{"from", {0, 0}}, {"to", {2.5, 2}}}, "Error: to expects [x, y]"},
  };
  for (const Case& c : cases) {
    MCPService::Object arguments = c.arguments;
    arguments["path"] = path;
    arguments["character"] = "A";
    auto result = callTool("set_path", arguments);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.text, c.text);
  }
  EXPECT_EQ(bytes(path), before);
  // Clearing does not read "from", so the junk is no error, and the font keeps its stroke width.
  EXPECT_EQ(callTool("set_path", {{"path", path}, {"character", "A"}, {"mode", "clear"}, {"from", "junk"}}).text,
            "A: 0 path(s), stroke width 1.0 cells");
  EXPECT_TRUE(read(path).glyphs.empty());
}

}  // namespace
// A font file holds at most 65535 outline points in one glyph, so a path that would take the
// glyph past them is refused with the export's own words: added, it would leave the font unable
// to be exported. A path is measured together with the rest of its glyph.
TEST_F(PathCommands, APathTheFontFileCannotHoldIsRefused) {
  // A zigzag across the grid: some three outline points for each of its points.
  struct Points {
    // The same points twice: as text for the command's --points and as JSON pairs for the tool.
    std::string text;
    MCPService::Object list = MCPService::Object::array();
  };
  // x stays within 0 to 8 and y within 0 to 11, the corners of the grid, and x changes at every
  // step, so no point repeats its neighbour. For i = 2 the point is 2,2, since 14 % 12 is 2. The
  // path is thus valid in every respect but its size.
  const auto zigzag = [](int from, int to) {
    Points points;
    for (int i = from; i < to; ++i) {
      points.text += std::to_string(i % 9) + "," + std::to_string(i * 7 % 12) + " ";
      points.list.push_back({i % 9, i * 7 % 12});
    }
    return points;
  };
  // At about three outline points each, 15000 points make some 45000 and fit under 65535, while
  // 30000 make some 90000 and do not.
  const Points first = zigzag(0, 15000), second = zigzag(15000, 30000), whole = zigzag(0, 30000);
  // The refusal is compared by its beginning and its end; what stands between them, after the
  // bracket, is left open.
  const std::string head = "Error: The glyph \u201CA\u201D has too many outline points for a font file (";
  const std::string tail =
      "). A font file stores at most 65535 points per glyph. Draw that glyph with fewer separate shapes. The path was not added.";
  for (const bool tool : {false, true}) {
    SCOPED_TRACE(tool ? "set_path" : "path");
    // The refusal's text: standard error without its line feed, or the error result.
    const auto add = [&](const std::string& path, const Points& points) -> std::pair<bool, std::string> {
      if (!tool) {
        const auto result = runCaptured({"path", path, "A", "--points", points.text});
        // Passes for status 0 or 65 and fails for any other, so a crash or a usage error is not
        // mistaken for the refusal.
        EXPECT_EQ(result.status == 0 ? 0 : 65, result.status);
        // The test for an empty text comes first because size() - 1 would wrap around on it.
        return {result.status == 0, result.err.empty() ? result.err : result.err.substr(0, result.err.size() - 1)};
      }
      const auto result = callTool("set_path", {{"path", path}, {"character", "A"}, {"points", points.list}});
      return {!result.isError, result.isError ? result.text : ""};
    };
    // Both fonts are made anew for each surface, so the second round does not meet the paths of
    // the first.
    const std::string fresh = font("whole.json", {{"A", "##\n##"}});
    const std::string halves = font("halves.json", {{"A", "##\n##"}});
    // Must succeed: without the first half in place, the second would fit by itself and its
    // refusal below could not be expected.
    ASSERT_TRUE(add(halves, first).first);
    // One path too large on its own, then one that is too large just together with what its glyph
    // already holds.
    for (const auto& [path, points] : {std::pair{fresh, whole}, std::pair{halves, second}}) {
      const std::string before = bytes(path);
      const auto [added, refusal] = add(path, points);
      EXPECT_FALSE(added);
      EXPECT_EQ(refusal.substr(0, head.size()), head);
      // The size is compared first, since the subtraction would wrap on a refusal shorter than the
      // tail.
      EXPECT_TRUE(refusal.size() > tail.size() && refusal.substr(refusal.size() - tail.size()) == tail) << refusal;
      EXPECT_TRUE(bytes(path) == before);
    }
  }
}

}  // namespace kadrill
