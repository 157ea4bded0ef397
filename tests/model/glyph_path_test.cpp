/*
 * Checks how point lists become stored glyph paths, and which lists are refused. Normalising
 * repairs a list by clamping and dropping repeats, adding to a grid admits only a list that needs
 * no such repair, and replacing stores its points as given once the index and point counts pass.
 * The remaining tests cover translation at the integer limits and the equality and hash of paths.
 */
#include "model/glyph_path.h"

#include <gtest/gtest.h>

#include "model/pixel_grid.h"

using namespace kadrill;
using Points = std::vector<GlyphPath::Point>;

TEST(GlyphPath, Normalisation) {
  struct Case {
    const char* name;
    Points points;
    bool closed, filled;
    // Empty when the points are refused; otherwise the cleaned list, with both flags handed back
    // unchanged.
    std::optional<Points> expected;
  };
  // Points lie on grid lines, not in cells, so on the 8 × 11 grid x runs 0 … 8 and y 0 … 11, both
  // ends included: (9, 12) clamps to (8, 11). Clamping comes before repeats are dropped, which is
  // why (−3, 2) and (0, 2) merge into one point.
  const Case cases[] = {
      {"clamps and drops consecutive repeats", {{-3, 2}, {0, 2}, {0, 2}, {9, 12}}, false, false, Points{{0, 2}, {8, 11}}},
      {"closed drops the repeated first point", {{1, 1}, {4, 1}, {4, 4}, {1, 1}}, true, false, Points{{1, 1}, {4, 1}, {4, 4}}},
      {"closed and filled likewise", {{1, 1}, {4, 1}, {4, 4}, {1, 1}}, true, true, Points{{1, 1}, {4, 1}, {4, 4}}},
      {"closed two-point line", {{1, 1}, {4, 1}, {1, 1}}, true, false, Points{{1, 1}, {4, 1}}},
      {"filled needs three distinct points", {{1, 1}, {4, 1}, {1, 1}}, true, true, std::nullopt},
      {"all clamp to one point", {{-1, -1}, {-5, 0}, {0, -9}}, false, false, std::nullopt},
      {"only consecutive repeats go", {{1, 1}, {2, 2}, {1, 1}}, false, false, Points{{1, 1}, {2, 2}, {1, 1}}},
      {"open path keeps a returning end", {{1, 1}, {2, 2}, {1, 1}}, false, true, Points{{1, 1}, {2, 2}, {1, 1}}},
      {"far-away coordinates", {{INT64_MIN, INT64_MAX}, {INT64_MAX, INT64_MIN}}, false, false, Points{{0, 11}, {8, 0}}},
      {"no points", {}, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto result = GlyphPath::normalized(8, 11, c.points, c.closed, c.filled);
    if (!c.expected) {
      EXPECT_EQ(result, std::nullopt) << c.name;
      continue;
    }
    // Stops the test here, because the checks below dereference the result.
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->points, *c.expected) << c.name;
    EXPECT_EQ(result->closed, c.closed) << c.name;
    EXPECT_EQ(result->filled, c.filled) << c.name;
  }
}

TEST(GlyphPath, AddAdmitsOnlyNormalPathsOnce) {
  PixelGrid grid(8, 11);
  // x = 9 is past the last line, 8. The next two lists are refused for a consecutive repeat and
  // for a closed path that repeats its first point.
  grid.addPath({{0, 0}, {9, 3}}, false, false);
  grid.addPath({{2, 2}, {2, 2}, {5, 5}}, false, false);
  grid.addPath({{1, 1}, {4, 1}, {1, 1}}, true, false);
  EXPECT_TRUE(grid.paths.empty());
  grid.addPath({{0, 0}, {8, 3}}, false, false);
  grid.addPath({{0, 0}, {8, 3}}, false, false);
  grid.addPath({{1, 1}, {4, 1}, {4, 4}}, true, true);
  // Differs from the path before only in its filled flag, so it counts as new; the identical call
  // after it adds nothing.
  grid.addPath({{1, 1}, {4, 1}, {4, 4}}, true, false);
  grid.addPath({{1, 1}, {4, 1}, {4, 4}}, true, false);
  EXPECT_EQ(grid.paths,
            (std::vector<GlyphPath>{
                {{{0, 0}, {8, 3}}, false, false}, {{{1, 1}, {4, 1}, {4, 4}}, true, true}, {{{1, 1}, {4, 1}, {4, 4}}, true, false}}));
}

TEST(GlyphPath, ReplaceChecksOnlyIndexAndCounts) {
  PixelGrid grid(8, 8);
  grid.addPath({{0, 0}, {3, 3}}, false, false);
  grid.replacePath(1, {{1, 1}, {2, 2}}, false, false);
  grid.replacePath(-1, {{1, 1}, {2, 2}}, false, false);
  // Refused for having a single distinct point; the closed, filled list below has only two.
  grid.replacePath(0, {{1, 1}, {1, 1}}, false, false);
  grid.replacePath(0, {{1, 1}, {2, 2}, {1, 1}}, true, true);
  EXPECT_EQ(grid.paths, (std::vector<GlyphPath>{{{{0, 0}, {3, 3}}, false, false}}));
  // A repeat that addPath would refuse is stored untouched, as are the points outside the grid
  // further down.
  grid.replacePath(0, {{2, 2}, {2, 2}, {5, 5}}, false, false);
  EXPECT_EQ(grid.paths[0].points, (Points{{2, 2}, {2, 2}, {5, 5}}));
  grid.replacePath(0, {{-4, 2}, {20, 2}}, true, false);
  EXPECT_EQ(grid.paths[0], (GlyphPath{{{-4, 2}, {20, 2}}, true, false}));
}

TEST(GlyphPath, OffsetMovesEveryPointAndSaturates) {
  const GlyphPath path{{{1, 2}, {3, 4}}, true, true};
  EXPECT_EQ(path.offset(-10, 0), (GlyphPath{{{-9, 2}, {-7, 4}}, true, true}));
  const GlyphPath far{{{INT64_MAX - 1, INT64_MIN + 1}}, false, false};
  // INT64_MAX − 1 + 5 would overflow, so each coordinate stops at its limit.
  EXPECT_EQ(far.offset(5, -5).points, (Points{{INT64_MAX, INT64_MIN}}));
}

TEST(GlyphPath, EqualityAndHashFollowPointOrderAndFlags) {
  const GlyphPath a{{{1, 1}, {4, 4}}, false, false};
  const GlyphPath reversed{{{4, 4}, {1, 1}}, false, false};
  const GlyphPath closed{{{1, 1}, {4, 4}}, true, false};
  const GlyphPath filled{{{1, 1}, {4, 4}}, false, true};
  std::hash<GlyphPath> hash;
  EXPECT_NE(a, reversed);
  EXPECT_NE(a, closed);
  EXPECT_NE(a, filled);
  EXPECT_NE(closed, filled);
  EXPECT_EQ(a, (GlyphPath{{{1, 1}, {4, 4}}, false, false}));
  EXPECT_EQ(hash(a), hash(GlyphPath{{{1, 1}, {4, 4}}, false, false}));
  // The hash must depend on point order and tell the two flags apart, not just count how many are
  // set.
  EXPECT_NE(hash(a), hash(reversed));
  EXPECT_NE(hash(closed), hash(filled));
}
