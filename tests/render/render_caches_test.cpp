// The render path caches: a value is built once per set of inputs, rebuilt when any input
// changes, and never handed to another set of inputs that shares its key.

#include "render/render_caches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace kadrill;

namespace {

// Watches the caches through two counters: buildCount() rises when a value has to be worked out,
// and entryCount() shows how much is held. The helpers return fresh objects on every call, so a
// lookup that builds nothing shows that inputs are matched by content, not by identity. The font's
// silhouette radius matters: the document without one further down gets no silhouette at all. Most
// tests repeat a lookup, change one input and compare the counts, so the order of the calls within
// a test is part of what it checks.
PixelFontDocument cornerFont() {
  PixelFontDocument font("Caches", 6, 8, 1);
  font.silhouetteRadius = 0.25;
  return font;
}

// Inks columns 1 to 3 of rows 1 to 5. Cells such as (4, 4) and (5, 7) stay blank so that tests can
// ink them to get a grid that differs.
PixelGrid smallBlock() {
  PixelGrid grid(6, 8);
  for (std::int64_t y = 1; y <= 5; ++y) {
    for (std::int64_t x = 1; x <= 3; ++x) grid.setInk(true, x, y);
  }
  return grid;
}

// Path 0 is the two-point line and path 1 the three-point shape, so index 2 is the first one out
// of range.
PixelGrid withPaths() {
  PixelGrid grid = smallBlock();
  grid.addPath({{0, 0}, {5, 5}}, false, false);
  grid.addPath({{1, 6}, {5, 6}, {3, 7}}, true, true);
  return grid;
}

TEST(SilhouetteCache, SameInputsBuildOnceAndEveryInputCounts) {
  SilhouetteCache cache;
  const PixelFontDocument font = cornerFont();
  const auto first = cache.silhouette(smallBlock(), font, 1.0, 0.5, false, 0, std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_EQ(cache.silhouette(smallBlock(), font, 1.0, 0.5, false, 0, std::nullopt), first);
  EXPECT_EQ(cache.buildCount(), 1u);

  struct Change {
    std::string name;
    // Takes every lookup input by reference, so that an entry in the table can alter just one and
    // leave the rest at the values of the first lookup.
    std::function<void(PixelGrid&, PixelFontDocument&, double&, double&, bool&, std::int64_t&, std::optional<PixelGrid>&)> apply;
  };
  const Change changes[] = {
      {"a cell", [](auto& g, auto&, auto&, auto&, auto&, auto&, auto&) { g.setInk(true, 4, 4); }},
      {"a style", [](auto& g, auto&, auto&, auto&, auto&, auto&, auto&) { g.setStyle(1, 1, 1); }},
      {"the coverage", [](auto&, auto&, auto& c, auto&, auto&, auto&, auto&) { c = 0.9; }},
      {"the scale", [](auto&, auto&, auto&, auto& s, auto&, auto&, auto&) { s = 0.6; }},
      {"alignment to ink", [](auto&, auto&, auto&, auto&, auto& a, auto&, auto&) { a = true; }},
      {"the monospace shift", [](auto&, auto&, auto&, auto&, auto&, auto& m, auto&) { m = 1; }},
      {"an alignment grid", [](auto&, auto&, auto&, auto&, auto&, auto&, auto& t) { t = smallBlock(); }},
      {"tracking", [](auto&, auto& f, auto&, auto&, auto&, auto&, auto&) { f.trackingQuarters += 1; }},
      {"monospaced", [](auto&, auto& f, auto&, auto&, auto&, auto&, auto&) { f.monospaced = true; }},
      {"a shape setting", [](auto&, auto& f, auto&, auto&, auto&, auto&, auto&) { f.silhouetteRadius = 0.3; }},
  };
  // All changes go through the same cache, so each must differ from the first lookup and from
  // every change before it, or its first lookup would find a stored value and the count would not
  // rise.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    PixelGrid grid = smallBlock();
    PixelFontDocument changed = font;
    double coverage = 1.0, scale = 0.5;
    bool alignToInk = false;
    std::int64_t shift = 0;
    std::optional<PixelGrid> alignTo;
    change.apply(grid, changed, coverage, scale, alignToInk, shift, alignTo);
    const std::size_t before = cache.buildCount();
    cache.silhouette(grid, changed, coverage, scale, alignToInk, shift, alignTo);
    // The first lookup with the change has to build; the repeat below must leave the count where
    // it is, which shows the new value was stored.
    EXPECT_EQ(cache.buildCount(), before + 1);
    cache.silhouette(grid, changed, coverage, scale, alignToInk, shift, alignTo);
    EXPECT_EQ(cache.buildCount(), before + 1);
  }
}

TEST(SilhouetteCache, ScalesWithinOneSixtyFourthOfAPointShare) {
  SilhouetteCache cache;
  const PixelFontDocument font = cornerFont();
  cache.silhouette(smallBlock(), font, 1.0, 0.1, false, 0, std::nullopt);
  // No second build means this lookup gets the path made for 0.1, not one made for its own
  // slightly larger scale.
  cache.silhouette(smallBlock(), font, 1.0, 0.1 + 0.00005, false, 0, std::nullopt);  // 640.32 → 640
  EXPECT_EQ(cache.buildCount(), 1u);
  cache.silhouette(smallBlock(), font, 1.0, 0.1 + 0.0001, false, 0, std::nullopt);  // 640.64 → 641
  EXPECT_EQ(cache.buildCount(), 2u);
  // The key is the scale times 6400, rounded: 0.5 goes up to 1 and is usable, while the same
  // amount below zero gives no key.
  EXPECT_EQ(RenderCacheKeys::sizeKey(0.5 / 6400), 1);
  EXPECT_EQ(RenderCacheKeys::sizeKey(-0.5 / 6400), std::nullopt);
}

TEST(SilhouetteCache, NothingIsStoredAndReturnedWithoutABuild) {
  SilhouetteCache cache;
  const PixelFontDocument cellsOnly("Cells", 6, 8, 1);
  EXPECT_FALSE(cache.silhouette(smallBlock(), cellsOnly, 1.0, 1.0, false, 0, std::nullopt));
  EXPECT_FALSE(cache.silhouette(smallBlock(), cellsOnly, 1.0, 1.0, false, 0, std::nullopt));
  // The empty answer is an entry like any other. Were it not stored, a font without silhouettes
  // would repeat the work at every lookup.
  EXPECT_EQ(cache.buildCount(), 1u);
  EXPECT_EQ(cache.entryCount(), 1u);
  // The thumbnail lookup shares the entry (coverage 1 is the font's own).
  EXPECT_FALSE(cache.silhouetteForThumbnail(smallBlock(), cellsOnly, 1.0));
  EXPECT_EQ(cache.buildCount(), 1u);
}

TEST(SilhouetteCache, BadScalesAndNaNs) {
  SilhouetteCache cache;
  const PixelFontDocument font = cornerFont();
  for (const double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_FALSE(cache.silhouette(smallBlock(), font, 1.0, scale, false, 0, std::nullopt));
  }
  // Scales that give no key are turned away before anything is built or stored, so both counters
  // stay at 0.
  EXPECT_EQ(cache.buildCount(), 0u);
  EXPECT_EQ(cache.entryCount(), 0u);
  // A NaN coverage never equals itself: every lookup builds.
  cache.silhouette(smallBlock(), font, std::nan(""), 1.0, false, 0, std::nullopt);
  cache.silhouette(smallBlock(), font, std::nan(""), 1.0, false, 0, std::nullopt);
  EXPECT_EQ(cache.buildCount(), 2u);
  // +0 and −0 are one input.
  cache.silhouette(smallBlock(), font, 0.0, 1.0, false, 0, std::nullopt);
  cache.silhouette(smallBlock(), font, -0.0, 1.0, false, 0, std::nullopt);
  // 0.0 and −0.0 compare equal but differ in their bits, so the key as well as the comparison has
  // to treat them alike. Two NaN builds plus one shared build make 3.
  EXPECT_EQ(cache.buildCount(), 3u);
}

TEST(RenderCaches, CollidingKeysKeepEachInputsOwnValue) {
  // Replaces every key with 7, so all lookups land on the same entry and only the comparison of
  // the full inputs can tell them apart.
  const auto collide = [](std::uint64_t) { return std::uint64_t{7}; };
  SilhouetteCache silhouettes(512, collide);
  const PixelFontDocument font = cornerFont();
  PixelGrid other = smallBlock();
  other.setInk(true, 5, 7);
  const auto a = silhouettes.silhouette(smallBlock(), font, 1.0, 1.0, false, 0, std::nullopt);
  const auto b = silhouettes.silhouette(other, font, 1.0, 1.0, false, 0, std::nullopt);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Asked for again after the other grid used the same key, the first grid must still get its own
  // silhouette and not the latest one stored.
  EXPECT_EQ(silhouettes.silhouette(smallBlock(), font, 1.0, 1.0, false, 0, std::nullopt), a);
  EXPECT_EQ(silhouettes.silhouette(other, font, 1.0, 1.0, false, 0, std::nullopt), b);
  EXPECT_EQ(silhouettes.entryCount(), 1u);

  PathOutlineCache outlines(512, collide);
  const PixelGrid grid = withPaths();
  const auto first = outlines.outlineOfPath(0, grid, font, 1.0);
  const auto second = outlines.outlineOfPath(1, grid, font, 1.0);
  EXPECT_NE(first, second);
  EXPECT_EQ(outlines.outlineOfPath(0, grid, font, 1.0), first);
}

// Unlike the silhouette cache, which keeps an empty answer, this one returns early when the grid
// has no path or the index is outside 0 … 1, leaving no entry and counting no build.
TEST(PathOutlineCache, LookupsWithoutAPathStoreNothing) {
  PathOutlineCache cache;
  const PixelFontDocument font = cornerFont();
  EXPECT_FALSE(cache.outline(smallBlock(), font, 1.0, 0));
  EXPECT_FALSE(cache.outlineOfPath(-1, withPaths(), font, 1.0));
  EXPECT_FALSE(cache.outlineOfPath(2, withPaths(), font, 1.0));
  EXPECT_EQ(cache.entryCount(), 0u);
  EXPECT_EQ(cache.buildCount(), 0u);

  // One path of a grid shares its entry with the whole outline of a grid holding only it.
  PixelGrid single = smallBlock();
  single.paths = {withPaths().paths[1]};
  const auto alone = cache.outline(single, font, 1.0, 0);
  ASSERT_TRUE(alone);
  // The grid here holds two paths and the earlier one a single path, yet no build follows: only
  // the chosen path counts, at offset 0.
  EXPECT_EQ(cache.outlineOfPath(1, withPaths(), font, 1.0), alone);
  EXPECT_EQ(cache.buildCount(), 1u);
  // The offset is an input.
  cache.outline(single, font, 1.0, 25);
  EXPECT_EQ(cache.buildCount(), 2u);
}

// With room for a single draft, alternating between two evicts the other each time, so three
// rounds of two lookups make 6 builds. The loop ends on the second draft, which is why asking for
// that one again is free.
TEST(DraftPathCache, HoldsOnlyTheLatestDraft) {
  DraftPathCache cache;
  const PixelFontDocument font = cornerFont();
  const GlyphPath one{{{0, 0}, {3, 3}}, false, false};
  const GlyphPath two{{{0, 0}, {3, 4}}, false, false};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(cache.outline(one, smallBlock(), font, 1.0));
    EXPECT_TRUE(cache.outline(two, smallBlock(), font, 1.0));
  }
  EXPECT_EQ(cache.buildCount(), 6u);
  EXPECT_TRUE(cache.outline(two, smallBlock(), font, 1.0));
  EXPECT_EQ(cache.buildCount(), 6u);
  // A draft the grid refuses (a repeated point) has no outline.
  EXPECT_FALSE(cache.outline(GlyphPath{{{0, 0}, {0, 0}, {3, 3}}, false, false}, smallBlock(), font, 1.0));
}

TEST(RegionPathCache, AxisFactorsAreInputs) {
  RegionPathCache cache;
  PixelFontDocument font("Regions", 6, 8, 1);
  PixelGrid grid(6, 8);
  const ShapeRegion region{1, 1, 3, 2, PixelStyle(1)};
  grid.addRegion(region);
  const GridMetrics metrics = PixelTextRenderer::screenMetrics(font);
  const auto path = cache.regionPath(region, grid, font, 1.0, 1.0, 1.0, metrics);
  ASSERT_TRUE(path);
  EXPECT_EQ(cache.regionPath(region, grid, font, 1.0, 1.0, 1.0, metrics), path);
  EXPECT_EQ(cache.buildCount(), 1u);
  // Each of these three lookups builds: 0.9 is a new factor, and NaN never matches itself, so its
  // repeat builds again. With the first build that makes 4.
  cache.regionPath(region, grid, font, 1.0, 0.9, 1.0, metrics);
  cache.regionPath(region, grid, font, 1.0, 0.9, std::nan(""), metrics);
  cache.regionPath(region, grid, font, 1.0, 0.9, std::nan(""), metrics);
  EXPECT_EQ(cache.buildCount(), 4u);
}

TEST(RenderCaches, SharedInstancesAndTheirLimits) {
  EXPECT_EQ(&SilhouetteCache::shared(), &SilhouetteCache::shared());
  EXPECT_EQ(SilhouetteCache::shared().limit(), 512u);
  EXPECT_EQ(PathOutlineCache::shared().limit(), 512u);
  EXPECT_EQ(DraftPathCache::shared().limit(), 1u);
  EXPECT_EQ(RegionPathCache::shared().limit(), 512u);

  // A full store takes a new key by letting an older entry go.
  SilhouetteCache small(2);
  const PixelFontDocument font = cornerFont();
  // Five shifts are five different inputs, but the store was made for 2 entries and must not grow
  // beyond them. Which ones remain is left unchecked.
  for (std::int64_t shift = 0; shift < 5; ++shift) small.silhouette(smallBlock(), font, 1.0, 1.0, true, shift, std::nullopt);
  EXPECT_EQ(small.entryCount(), 2u);
}

}  // namespace
