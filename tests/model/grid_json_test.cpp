/*
 * Tests the conversion between PixelGrid and JSON text in both directions. Text goes through the
 * JSON parser and a reader into the grid decoder, and a grid goes through the encoder to text that
 * is compared character by character. Decoding has two outcomes, kept in separate tests: numbers
 * out of range may be clamped, masked or dropped, while a wrong type, a missing key or a number
 * that cannot be represented raises an error with a kind and a path. The last test ties both
 * directions together by writing grids, reading them back and comparing value, hash and text.
 */
#include "model/grid_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "../support/test_grids.h"

using namespace kadrill;
using Json::ErrorKind;
using kadrill::testing::gridFrom;
using kadrill::testing::key;

namespace {

// Parses and decodes in one go. Errors pass straight through, so failureOf can catch them and an
// unexpected one fails the calling test.
PixelGrid read(const std::string& text) { return GridJson::decodeGrid(Json::Reader(Json::parse(text))); }

std::string written(const PixelGrid& grid) { return Json::write(GridJson::encodeGrid(grid)); }

// Returns a copy of the error, so it can be inspected after the handler ends. Only DecodeError is
// caught; an exception of another type goes on to the test framework.
Json::DecodeError failureOf(const std::string& text) {
  try {
    read(text);
  } catch (const Json::DecodeError& e) {
    return e;
  }
  // ADD_FAILURE records the failure without returning, which a function with a return value needs.
  // The error returned below only lets the caller go on; the test has failed by then.
  ADD_FAILURE() << "read without error: " << text;
  return Json::DecodeError(ErrorKind::dataCorrupted, {}, "");
}

}  // namespace

TEST(GridJson, WritesKeysInOrderAndLeavesOutEmptyListsAndFalseFlags) {
  // The three cell maps are written even when empty, while empty paths and regions leave out their
  // keys altogether.
  EXPECT_EQ(written(PixelGrid(8, 11)), R"({"width":8,"height":11,"rows":[0,0,0,0,0,0,0,0,0,0,0],"styles":{},"cuts":{},"colors":{}})");

  // Bit 0 of a row is the leftmost column, so "##.." is written as 1 + 2 = 3.
  PixelGrid grid = gridFrom({"##..", "##..", "...."});
  // Map keys are y * 64 + x, whatever the grid's width: cell (1, 1) becomes "65" and cell (0, 1)
  // becomes "64". The value 0x3E appears as decimal 62.
  grid.setStyle(0x3E, 1, 1);
  grid.setColor(7, 0, 1);
  grid.cuts[key(1, 1)] = 3;
  // The three paths cover the flags: closed alone, neither, and both. A false flag leaves no key
  // in the text.
  grid.paths = {GlyphPath{{{0, 0}, {4, 3}}, true, false}, GlyphPath{{{1, 1}, {2, 2}}, false, false},
                GlyphPath{{{0, 0}, {1, 0}, {1, 1}}, true, true}};
  // Assigned directly instead of through addRegion, so the region stays on cells without ink and
  // the text shows just what the grid holds.
  grid.regions = {ShapeRegion{2, 0, 2, 2, 9}};
  EXPECT_EQ(written(grid), R"({"width":4,"height":3,"rows":[3,3,0],"styles":{"65":62},"cuts":{"65":3},"colors":{"64":7},)"
                           R"("paths":[{"points":[{"x":0,"y":0},{"x":4,"y":3}],"closed":true},{"points":[{"x":1,"y":1},{"x":2,"y":2}]},)"
                           R"({"points":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}],"closed":true,"filled":true}],)"
                           R"("regions":[{"x":2,"y":0,"width":2,"height":2,"style":9}]})");
}

TEST(GridJson, ReadingClampsMasksAndFilters) {
  struct Case {
    const char* name;
    const char* json;
    // Each case brings its own assertions, so it can look at the one part of the grid that its
    // JSON affects.
    std::function<void(const PixelGrid&)> check;
  };
  const Case cases[] = {
      {"sizes clamp, rows fit the height and mask to the width", R"({"width":0,"height":60,"rows":[3,2,255]})",
       [](const PixelGrid& g) {
         // Width 0 rises to 1 and height 60 falls to 48. Rows are then masked with the clamped
         // width, here a single bit: 3 gives 1, 2 gives 0 and 255 gives 1. Missing rows are filled
         // with 0.
         EXPECT_EQ(g.width, 1);
         EXPECT_EQ(g.height, 48);
         // Guards the index 47 below. A failed ASSERT inside the lambda leaves only the lambda, so
         // the remaining cases still run.
         ASSERT_EQ(g.rows.size(), 48u);
         EXPECT_EQ(g.rows[0], 1u);
         EXPECT_EQ(g.rows[1], 0u);
         EXPECT_EQ(g.rows[2], 1u);
         EXPECT_EQ(g.rows[47], 0u);
       }},
      {"extra rows are dropped", R"({"width":4,"height":2,"rows":[1,2,4,8]})",
       [](const PixelGrid& g) {
         EXPECT_EQ(g.rows, (std::vector<std::uint64_t>{1, 2}));
       }},
      {"a row beyond the width", R"({"width":4,"height":1,"rows":[255]})",
       [](const PixelGrid& g) { EXPECT_EQ(g.rows, (std::vector<std::uint64_t>{15})); }},
      {"the largest row", R"({"width":48,"height":1,"rows":[18446744073709551615]})",
       [](const PixelGrid& g) { EXPECT_EQ(g.rows, (std::vector<std::uint64_t>{(std::uint64_t{1} << 48) - 1})); }},
      {"map keys outside the grid are dropped", R"({"width":5,"height":1,"rows":[0],"styles":{"70":1,"64":2,"-1":3,"4":4,"+2":5}})",
       [](const PixelGrid& g) {
         // With 5 columns and 1 row, 70 is cell (6, 1) and 64 is cell (0, 1), both outside, and -1
         // is no cell. "+2" shows that a leading plus sign is accepted and read as 2.
         EXPECT_EQ(g.styles, (CellMap{{4, 4}, {2, 5}}));
       }},
      {"map values are kept as read, also on empty cells", R"({"width":5,"height":2,"rows":[0,0],"styles":{"1":47},"colors":{"65":0}})",
       [](const PixelGrid& g) {
         // The stored byte and the style in effect differ: 47 stays in the map, yet style()
         // answers 0 for that cell. Colour 0 keeps its entry too.
         EXPECT_EQ(g.styles, (CellMap{{1, 0x2F}}));
         EXPECT_EQ(g.style(1, 0), PixelStyle(0));
         EXPECT_EQ(g.colors, (CellMap{{65, 0}}));
       }},
      {"null maps read as empty", R"({"width":2,"height":1,"rows":[1],"styles":null,"cuts":null,"colors":null,"paths":null})",
       [](const PixelGrid& g) { EXPECT_EQ(g, gridFrom({"#."})); }},
      {"strokes stand in for absent paths", R"({"width":4,"height":4,"rows":[],"strokes":[{"x0":1,"y0":2,"x1":3,"y1":4}]})",
       [](const PixelGrid& g) {
         // A stroke becomes an open, unfilled path of two points, from (x0, y0) to (x1, y1).
         EXPECT_EQ(g.paths, (std::vector<GlyphPath>{{{{1, 2}, {3, 4}}, false, false}}));
       }},
      {"strokes are ignored beside paths",
       R"({"width":4,"height":4,"rows":[],"paths":[{"points":[]}],"strokes":[{"x0":1,"y0":2,"x1":3,"y1":4}]})",
       [](const PixelGrid& g) { EXPECT_EQ(g.paths, (std::vector<GlyphPath>{GlyphPath{}})); }},
      {"legacy equal points are kept", R"({"width":4,"height":4,"rows":[],"paths":[{"x0":1,"y0":1,"x1":1,"y1":1,"closed":true}]})",
       [](const PixelGrid& g) {
         // In the x0/y0/x1/y1 form the "closed" key has no effect: the JSON says true and the path
         // is still open.
         EXPECT_EQ(g.paths, (std::vector<GlyphPath>{{{{1, 1}, {1, 1}}, false, false}}));
       }},
      {"paths are taken as read within the coordinate bounds",
       R"({"width":4,"height":4,"rows":[],"paths":[{"points":[{"x":-3,"y":9},{"x":-3,"y":9}],"filled":true}]})",
       [](const PixelGrid& g) {
         // The points lie outside the 4 × 4 grid and coincide, and both are kept. The grid's size
         // does not limit path points.
         EXPECT_EQ(g.paths, (std::vector<GlyphPath>{{{{-3, 9}, {-3, 9}}, false, true}}));
       }},
      {"regions that do not fit are dropped",
       R"({"width":4,"height":4,"rows":[15,15,0,0],"regions":[{"x":3,"y":0,"width":2,"height":2},{"x":2,"y":0,"width":2,"height":2,"style":2},)"
       R"({"x":-100,"y":0,"width":1,"height":1},{"x":0,"y":1,"width":0,"height":-7,"style":47},{"x":0,"y":0,"width":2,"height":2,"style":2},)"
       R"({"x":1,"y":1,"width":3,"height":3,"style":62}]})",
       [](const PixelGrid& g) {
         // Clamping comes before the fit test. The first region ends at column 5 and x = -100 is
         // still negative after clamping, so both go. Size 0 by -7 becomes 1 × 1 and fits, with
         // its style 47 turned into 0. Overlapping regions and regions over empty rows stay.
         EXPECT_EQ(g.regions, (std::vector<ShapeRegion>{{2, 0, 2, 2, 2}, {0, 1, 1, 1, 0}, {0, 0, 2, 2, 2}, {1, 1, 3, 3, 0x3E}}));
       }},
      {"unknown keys are ignored", R"({"width":1,"height":1,"rows":[1],"colour":"red"})",
       [](const PixelGrid& g) { EXPECT_EQ(g, gridFrom({"#"})); }},
  };
  for (const Case& c : cases) {
    // Puts the case name into failures raised inside the lambda, which would otherwise show only
    // their own position.
    SCOPED_TRACE(c.name);
    c.check(read(c.json));
  }
}

// Calls decodeRegion directly, because decodeGrid would drop the regions that lie outside the grid
// and hide their clamped values. Positions end up in -48 to 48 and sizes in 1 to 48.
TEST(GridJson, RegionStylesAndPositionsClampOnReading) {
  struct Case {
    const char* json;
    ShapeRegion region;
  };
  // Styles 18 and 33 are kept, while 19, 48 and 63 become 0, as does a null or absent style. The
  // last row uses the limits of a signed 64-bit integer, which must clamp like smaller numbers.
  const Case cases[] = {
      {R"({"x":1,"y":2,"width":3,"height":4})", {1, 2, 3, 4, 0}},
      {R"({"x":-100,"y":100,"width":0,"height":99,"style":18})", {-48, 48, 1, 48, 18}},
      {R"({"x":-47,"y":47,"width":1,"height":48,"style":19})", {-47, 47, 1, 48, 0}},
      {R"({"x":0,"y":0,"width":1,"height":1,"style":33})", {0, 0, 1, 1, 0x21}},
      {R"({"x":0,"y":0,"width":1,"height":1,"style":48})", {0, 0, 1, 1, 0}},
      {R"({"x":0,"y":0,"width":1,"height":1,"style":63})", {0, 0, 1, 1, 0}},
      {R"({"x":0,"y":0,"width":1,"height":1,"style":null})", {0, 0, 1, 1, 0}},
      {R"({"x":-9223372036854775808,"y":9223372036854775807,"width":-9223372036854775808,"height":9223372036854775807})",
       {-48, 48, 1, 48, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(GridJson::decodeRegion(Json::Reader(Json::parse(c.json))), c.region) << c.json;
}

TEST(GridJson, ReadingFailsWithTheRightKindAtTheRightPath) {
  struct Case {
    const char* json;
    ErrorKind kind;
    // A missing key is reported at the path of the object that lacks it, so an absent "width"
    // gives an empty path. A bad value is reported at its own path, with list positions spelled
    // "Index n".
    Json::CodingPath path;
  };
  // Map entries are checked before they are filtered: key 900 lies outside the 1 × 1 grid, yet its
  // value 256 still fails because it does not fit a byte. A key that is no 64-bit integer is a
  // type mismatch, whether it has a leading space, two signs or too many digits.
  const Case cases[] = {
      {R"({"height":1,"rows":[]})", ErrorKind::keyNotFound, {}},
      {R"({"width":"8","height":1,"rows":[]})", ErrorKind::typeMismatch, {"width"}},
      {R"({"width":1,"height":null,"rows":[]})", ErrorKind::valueNotFound, {"height"}},
      {R"({"width":1,"height":1})", ErrorKind::keyNotFound, {}},
      {R"({"width":1,"height":1,"rows":{}})", ErrorKind::typeMismatch, {"rows"}},
      {R"({"width":1,"height":1,"rows":[0,-1]})", ErrorKind::dataCorrupted, {"rows", "Index 1"}},
      {R"({"width":1,"height":1,"rows":[18446744073709551616]})", ErrorKind::dataCorrupted, {"rows", "Index 0"}},
      {R"({"width":1,"height":1,"rows":[1.5]})", ErrorKind::dataCorrupted, {"rows", "Index 0"}},
      {R"({"width":1,"height":1,"rows":[],"styles":[]})", ErrorKind::typeMismatch, {"styles"}},
      {R"({"width":1,"height":1,"rows":[],"cuts":{"a":1}})", ErrorKind::typeMismatch, {"cuts", "a"}},
      {R"({"width":1,"height":1,"rows":[],"cuts":{" 1":1}})", ErrorKind::typeMismatch, {"cuts", " 1"}},
      {R"({"width":1,"height":1,"rows":[],"cuts":{"+-1":1}})", ErrorKind::typeMismatch, {"cuts", "+-1"}},
      {R"({"width":1,"height":1,"rows":[],"cuts":{"99999999999999999999":1}})", ErrorKind::typeMismatch, {"cuts", "99999999999999999999"}},
      {R"({"width":1,"height":1,"rows":[],"colors":{"900":256}})", ErrorKind::dataCorrupted, {"colors", "900"}},
      {R"({"width":1,"height":1,"rows":[],"colors":{"0":-1}})", ErrorKind::dataCorrupted, {"colors", "0"}},
      {R"({"width":1,"height":1,"rows":[],"paths":{}})", ErrorKind::typeMismatch, {"paths"}},
      {R"({"width":1,"height":1,"rows":[],"strokes":[1]})", ErrorKind::typeMismatch, {"strokes", "Index 0"}},
      {R"({"width":1,"height":1,"rows":[],"paths":[{"x0":1,"y0":1,"x1":1}]})", ErrorKind::keyNotFound, {"paths", "Index 0"}},
      {R"({"width":1,"height":1,"rows":[],"paths":[{"points":[{"x":1}]}]})",
       ErrorKind::keyNotFound,
       {"paths", "Index 0", "points", "Index 0"}},
      {R"({"width":1,"height":1,"rows":[],"paths":[{"points":[{"x":1.5,"y":0}]}]})",
       ErrorKind::dataCorrupted,
       {"paths", "Index 0", "points", "Index 0", "x"}},
      {R"({"width":1,"height":1,"rows":[],"paths":[{"points":[{"x":1e30,"y":0}]}]})",
       ErrorKind::dataCorrupted,
       {"paths", "Index 0", "points", "Index 0", "x"}},
      {R"({"width":1,"height":1,"rows":[],"paths":[{"points":[],"closed":"yes"}]})",
       ErrorKind::typeMismatch,
       {"paths", "Index 0", "closed"}},
      {R"({"width":1,"height":1,"rows":[],"regions":[{"x":0,"y":0,"width":1}]})", ErrorKind::keyNotFound, {"regions", "Index 0"}},
      {R"({"width":1,"height":1,"rows":[],"regions":[{"x":0,"y":0,"width":1,"height":1,"style":256}]})",
       ErrorKind::dataCorrupted,
       {"regions", "Index 0", "style"}},
      {R"({"width":1,"height":1,"rows":[],"regions":[{"x":0,"y":0,"width":1,"height":1,"style":-1}]})",
       ErrorKind::dataCorrupted,
       {"regions", "Index 0", "style"}},
  };
  for (const Case& c : cases) {
    const Json::DecodeError e = failureOf(c.json);
    EXPECT_EQ(e.kind, c.kind) << c.json;
    EXPECT_EQ(e.codingPath, c.path) << c.json;
  }
  // The path stops at the region object, so the name of the absent key has to be read from
  // missingKey.
  EXPECT_EQ(failureOf(R"({"width":1,"height":1,"rows":[],"regions":[{"x":0,"y":0,"width":1}]})").missingKey, "height");
}

TEST(GridJson, CraftedPathCoordinatesAreBoundedSoLaterArithmeticCannotOverflow) {
  // One path in each form, so that both ways of reading points have to apply the same limits.
  const PixelGrid grid =
      read(R"({"width":8,"height":8,"rows":[],"paths":[{"points":[{"x":9223372036854775807,"y":-9223372036854775808},{"x":3,"y":112}]},)"
           R"({"x0":9223372036854775807,"y0":0,"x1":-9223372036854775808,"y1":-65}]})");
  ASSERT_EQ(grid.paths.size(), 2u);
  // Coordinates are held to -64 to 112. The points at 112 already sit on the limit and stay
  // unchanged.
  EXPECT_EQ(grid.paths[0].points, (std::vector<GlyphPath::Point>{{112, -64}, {3, 112}}));
  EXPECT_EQ(grid.paths[1].points, (std::vector<GlyphPath::Point>{{112, 0}, {-64, -64}}));
  // What transforms do with decoded paths: mirror, shift, normalise, bound the ink.
  for (const GlyphPath& path : grid.paths) {
    GlyphPath mirrored = path;
    // With width 8, 112 mirrors to -104 and -64 to 72. From an unclamped minimum, this subtraction
    // would overflow a signed 64-bit integer.
    for (GlyphPath::Point& p : mirrored.points) p.x = grid.width - p.x;
    const auto normal = GlyphPath::normalized(grid.width, grid.height, mirrored.offset(-5, 7).points, false, false);
    ASSERT_TRUE(normal.has_value());
  }
  // The points reach from -64 to 112, yet the expected bounds stay inside the 8 × 8 grid.
  EXPECT_EQ(grid.inkBounds(), (InkBounds{0, 0, 7, 7}));
}

TEST(GridJson, EveryGridReadsBackEqual) {
  std::vector<PixelGrid> grids = {PixelGrid(), PixelGrid(48, 48), PixelGrid::defaultCustomBlock(), PixelGrid(8, 11)};

  // Full-width rows: bit 47 must survive the mask.
  PixelGrid full(48, 3);
  full.rows.assign(full.rows.size(), (std::uint64_t{1} << 48) - 1);
  grids.push_back(full);

  // Grids built through the operations, so they keep every invariant.
  std::mt19937_64 random(20240611);
  // Gives 0 to below - 1, so below must be positive. The fixed seed makes a failure repeatable
  // within one build. Compilers may evaluate function arguments in a different order, so the grids
  // can differ between them.
  auto roll = [&random](std::int64_t below) { return static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(below)); };
  for (int n = 0; n < 40; ++n) {
    PixelGrid grid(1 + roll(48), 1 + roll(48));
    for (int i = 0; i < 60; ++i) grid.setInk(true, roll(grid.width), roll(grid.height));
    for (int i = 0; i < 15; ++i) grid.setStyle(static_cast<std::uint8_t>(roll(64)), roll(grid.width), roll(grid.height));
    // Goes past 255 on purpose of range: the reader refuses colours above a byte, so whatever
    // setColor stores must still be readable.
    for (int i = 0; i < 10; ++i) grid.setColor(roll(300), roll(grid.width), roll(grid.height));
    for (int i = 0; i < 15; ++i)
      grid.cuts[PixelGrid::cellKey(roll(grid.width), roll(grid.height))] = static_cast<std::uint8_t>(1 + roll(3));
    for (int i = 0; i < 3; ++i) {
      grid.addRegion(ShapeRegion{roll(grid.width), roll(grid.height), 1 + roll(4), 1 + roll(4), static_cast<std::uint8_t>(roll(19))});
    }
    for (int i = 0; i < 3; ++i) {
      std::vector<GlyphPath::Point> points;
      // Points are grid corners, not cells, so the right and bottom borders count and the range is
      // 0 to width or height inclusive. Each path gets 2 to 5 points.
      for (std::int64_t k = 0, count = 2 + roll(4); k < count; ++k) points.push_back({roll(grid.width + 1), roll(grid.height + 1)});
      grid.addPath(points, roll(2) == 1, roll(2) == 1);
    }
    // Erasing comes last, when the chosen cell may already carry a style, colour, cut or region.
    grid.setInk(false, roll(grid.width), roll(grid.height));
    grids.push_back(grid);
  }

  for (const PixelGrid& grid : grids) {
    const std::string text = written(grid);
    const PixelGrid back = read(text);
    EXPECT_EQ(back, grid) << text;
    EXPECT_EQ(std::hash<PixelGrid>{}(back), std::hash<PixelGrid>{}(grid));
    // Writing the decoded grid again must give the same text, so saving without a change leaves
    // the data as it was.
    EXPECT_EQ(written(back), text);
  }
}
