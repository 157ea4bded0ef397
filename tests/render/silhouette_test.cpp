// The glyph silhouette on screen: when a font gets one, which route and stages it runs, and
// where it is placed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "geometry/cell_tracing.h"
#include "geometry/contour_utilities.h"
#include "geometry/corner_cutting.h"
#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

using namespace kadrill;
using namespace kadrill::PixelTextRenderer;

namespace {

PixelFontDocument silhouettesFont() { return PixelFontDocument("Silhouettes", 6, 8, 1); }

// An L of 2-cell strokes: enough corners, inner and outer, for every corner stage.
PixelGrid letterL() {
  PixelGrid grid(6, 8);
  for (std::int64_t y = 1; y <= 6; ++y) {
    for (std::int64_t x = 1; x <= 2; ++x) grid.setInk(true, x, y);
  }
  for (std::int64_t x = 3; x <= 4; ++x) {
    for (std::int64_t y = 5; y <= 6; ++y) grid.setInk(true, x, y);
  }
  return grid;
}

std::optional<SilhouetteOutline> outlineOf(const PixelGrid& grid, const PixelFontDocument& font, double coverage = 1.0,
                                           bool alignToInk = false) {
  return silhouetteOutline(grid, font, coverage, alignToInk, 0, std::nullopt);
}

Contours traced(const PixelGrid& grid, const PixelFontDocument& font) {
  const GridMetrics m = screenMetrics(font);
  return OutlineBuilder::traceCells(grid, m.columnOffsets, m.rowOffsets, m.rowInkHeights, 0, font.descenderRows);
}

TEST(BuildSilhouette, OnlyFontsThatNeedOneGetOne) {
  PixelGrid cut = letterL();
  cut.cuts[PixelGrid::cellKey(2, 3)] = 1;
  struct Case {
    std::string name;
    std::function<void(PixelFontDocument&)> set;
    bool withCut;
    bool expected;
  };
  const Case cases[] = {
      {"nothing set", [](PixelFontDocument&) {}, false, false},
      {"rounded pixel shape alone", [](PixelFontDocument& f) { f.pixelShape = PixelShapeKind::rounded; }, false, false},
      {"glyph corners", [](PixelFontDocument& f) { f.silhouetteRadius = 1; }, false, true},
      {"balance with glyph corners", [](PixelFontDocument& f) { f.silhouetteRadius = 1, f.coverageBalance = 0.1; }, false, false},
      {"outline", [](PixelFontDocument& f) { f.outlineWidth = 0.2; }, false, true},
      {"one row shift", [](PixelFontDocument& f) { f.setRowBoundaryShift(3, 0.25); }, false, true},
      {"a NaN row shift", [](PixelFontDocument& f) { f.rowBoundaryShifts[3] = std::nan(""); }, false, true},
      {"gaps", [](PixelFontDocument& f) { f.setColumnGap(2, 0.25); }, false, true},
      {"one stored cut", [](PixelFontDocument&) {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument font = silhouettesFont();
    c.set(font);
    const PixelGrid& grid = c.withCut ? cut : letterL();
    EXPECT_EQ(buildSilhouette(grid, font, 1.0, 1.0, false, 0, std::nullopt).has_value(), c.expected);
  }
  // Nothing drawn, in the grid or in the alignment grid: nothing.
  PixelFontDocument corners = silhouettesFont();
  corners.silhouetteRadius = 0.2;
  EXPECT_FALSE(buildSilhouette(PixelGrid(6, 8), corners, 1.0, 1.0, false, 0, std::nullopt));
  EXPECT_FALSE(buildSilhouette(letterL(), corners, 1.0, 1.0, true, 0, PixelGrid(6, 8)));
}

TEST(BuildSilhouette, GlyphCornersByStyleAndRadius) {
  // The plain outline comes from a cut-gated silhouette without corners.
  PixelGrid grid = letterL();
  grid.cuts[PixelGrid::cellKey(4, 0)] = 1;  // stored but ineffective: opens the gate, cuts nothing
  const auto plain = outlineOf(grid, silhouettesFont());
  ASSERT_TRUE(plain);

  PixelFontDocument soft = silhouettesFont();
  soft.silhouetteRadius = 0.25;
  soft.silhouetteStyle = SilhouetteStyle::softChamfer;
  EXPECT_EQ(outlineOf(grid, soft)->contours, OutlineBuilder::cutCorners(OutlineBuilder::cutCorners(plain->contours, 25, false), 12, true));

  PixelFontDocument chamfer = silhouettesFont();
  chamfer.silhouetteRadius = 0.3;
  chamfer.silhouetteStyle = SilhouetteStyle::chamfer;
  EXPECT_EQ(outlineOf(grid, chamfer)->contours, OutlineBuilder::cutCorners(plain->contours, 30, false));

  // A radius of 6 cells is taken as 4.
  PixelFontDocument huge = silhouettesFont();
  huge.silhouetteRadius = 6;
  PixelFontDocument four = silhouettesFont();
  four.silhouetteRadius = 4;
  EXPECT_EQ(outlineOf(grid, huge), outlineOf(grid, four));
  EXPECT_EQ(outlineOf(grid, four)->contours, OutlineBuilder::cutCorners(plain->contours, 400, true));
}

TEST(BuildSilhouette, ARoundedPixelShapeRoundsTheTracedOutline) {
  PixelFontDocument font = silhouettesFont();
  font.pixelShape = PixelShapeKind::rounded;
  font.cornerRadius = 0.3;
  font.outlineWidth = 0.2;
  const auto outline = outlineOf(letterL(), font);
  ASSERT_TRUE(outline);
  EXPECT_FALSE(outline->absorbsPaths);
  EXPECT_EQ(outline->contours, OutlineBuilder::hollowOutline(OutlineBuilder::cutCorners(traced(letterL(), font), 30, true), 20));
}

TEST(BuildSilhouette, HollowWidthFollowsTheStoredCoverage) {
  const std::pair<double, double> cases[] = {{1.0, 40}, {0.5, 22.5}, {0.08, 4.5}};
  for (const auto& [coverage, width] : cases) {
    SCOPED_TRACE(coverage);
    PixelFontDocument font = silhouettesFont();
    font.outlineWidth = 0.5;
    font.pixelCoverage = coverage;
    // The coverage argument does not change the band.
    EXPECT_EQ(outlineOf(letterL(), font, 1.0)->contours, OutlineBuilder::hollowOutline(traced(letterL(), font), width));
  }
}

TEST(BuildSilhouette, PathsJoinTheSilhouetteWhenTheUnionTakesThem) {
  PixelFontDocument font = silhouettesFont();
  font.silhouetteRadius = 0.2;
  PixelGrid filled = letterL();
  filled.addPath({{0, 0}, {4, 1}, {1, 3}}, true, true);
  ASSERT_EQ(filled.paths.size(), 1u);
  const auto absorbed = outlineOf(filled, font);
  ASSERT_TRUE(absorbed);
  EXPECT_TRUE(absorbed->absorbsPaths);

  PixelGrid crossing = letterL();
  crossing.addPath({{0, 0}, {4, 3}, {4, 0}, {0, 3}}, true, true);
  ASSERT_EQ(crossing.paths.size(), 1u);
  const auto separate = outlineOf(crossing, font);
  ASSERT_TRUE(separate);
  EXPECT_FALSE(separate->absorbsPaths);
  // The cells alone make the silhouette then; the path is drawn by its own outline.
  PixelGrid cellsOnly = letterL();
  cellsOnly.cuts[PixelGrid::cellKey(5, 0)] = 1;  // the general route, like a grid with paths
  EXPECT_EQ(separate->contours, outlineOf(cellsOnly, font)->contours);
}

TEST(BuildSilhouette, PlacementByInk) {
  PixelFontDocument font = silhouettesFont();
  font.outlineWidth = 0.1;
  const auto atGrid = buildSilhouette(letterL(), font, 1.0, 0.5, false, 0, std::nullopt);
  const auto atInk = buildSilhouette(letterL(), font, 1.0, 0.5, true, 0, std::nullopt);
  ASSERT_TRUE(atGrid && atInk);
  EXPECT_DOUBLE_EQ(atGrid->path.controlBounds()->minX(), 50);  // column 1 at 100 units × 0.5
  EXPECT_DOUBLE_EQ(atInk->path.controlBounds()->minX(), 0);
  // y runs down from the top of the grid: row 1 starts 100 units down.
  EXPECT_DOUBLE_EQ(atInk->path.controlBounds()->minY(), 50);

  // Another grid decides the placement when given.
  PixelGrid wide(6, 8);
  wide.setInk(true, 0, 2);
  const auto alignedToWide = buildSilhouette(letterL(), font, 1.0, 1.0, true, 0, wide);
  EXPECT_DOUBLE_EQ(alignedToWide->path.controlBounds()->minX(), 100);

  // A monospaced font centres the ink columns in the cell, plus half the tracking and the shift.
  font.monospaced = true;
  font.trackingQuarters = 4;
  const auto mono = buildSilhouette(letterL(), font, 1.0, 1.0, true, 1, std::nullopt);
  // Columns 1 … 4 of 6: spare 2, start at column 1; + 50 tracking + 100 shift.
  EXPECT_DOUBLE_EQ(mono->path.controlBounds()->minX(), 250);
}

TEST(BuildSilhouette, CoverageMovesEveryEdge) {
  PixelFontDocument font = silhouettesFont();
  font.outlineWidth = 0.01;  // opens the gate with a band too thin to matter here
  const auto full = outlineOf(letterL(), font, 1.0);
  const auto thin = outlineOf(letterL(), font, 0.8);
  ASSERT_TRUE(full && thin);
  const auto area = [](const SilhouetteOutline& o) { return PathBoolean::filledArea(contoursPath({o.contours.front()}, o.baseline, 1.0)); };
  // 16 cells of 100 × 100, each edge pulled in by 10.
  EXPECT_NEAR(area(*full), 16 * 10000, 1);
  EXPECT_NEAR(area(*thin), 180 * 580 + 200 * 180, 1);
}

TEST(ContoursPath, CurvesAndImpliedPoints) {
  // A square with one quadratic corner and one pair of controls with an implied point between.
  const Contours contours = {{{0, 0, false}, {0, 100, true}, {100, 100, false}, {100, 0, false}}};
  const RenderPath path = contoursPath(contours, 100, 2.0);
  using V = RenderPath::Verb;
  ASSERT_EQ(path.elements().size(), 5u);
  EXPECT_EQ(path.elements()[0].verb, V::move);
  EXPECT_EQ(path.elements()[0].points[0], (PointF{0, 0}));
  EXPECT_EQ(path.elements()[1].verb, V::quad);
  EXPECT_EQ(path.elements()[1].points[1], (PointF{200, 100}));  // implied between the two controls
  EXPECT_EQ(path.elements()[2].verb, V::quad);
  EXPECT_EQ(path.elements()[2].points[1], (PointF{100, 200}));  // between the last control and the first
  EXPECT_EQ(path.elements()[3].verb, V::quad);
  EXPECT_EQ(path.elements()[3].points[1], (PointF{0, 0}));
  EXPECT_EQ(path.elements()[4].verb, V::close);
  // Contours of fewer than 3 points, or without an on-curve point, are skipped.
  EXPECT_TRUE(contoursPath({{{0, 0, true}, {1, 1, true}}, {{0, 0, false}, {1, 0, false}, {1, 1, false}}}, 0, 1).isEmpty());
}

}  // namespace
