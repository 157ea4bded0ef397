// Region paths and path outlines on screen: placement over the ink boxes, coverage, tilt, cut
// set-backs and the cuts carved through a region; strokes stay solid when closed shapes hollow.

#include <gtest/gtest.h>

#include <algorithm>

#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

using namespace kadrill;
using namespace kadrill::PixelTextRenderer;

namespace {

PixelFontDocument regionsFont() { return PixelFontDocument("Regions", 6, 6, 1); }

std::optional<RenderPath> pathOf(const ShapeRegion& region, const PixelGrid& grid, const PixelFontDocument& font, double scale = 1.0,
                                 double k = 1.0) {
  const GridMetrics m = screenMetrics(font);
  return regionPath(region, grid, font, m.columnOffsets, m.rowOffsets, m.columnInkWidths, m.rowInkHeights, 0, 0, scale, k, k);
}

PixelGrid gridWith(const ShapeRegion& region) {
  PixelGrid grid(6, 6);
  EXPECT_TRUE(grid.addRegion(region));
  return grid;
}

TEST(RegionPath, ARegionPastTheGridDrawsNothing) {
  PixelGrid grid(6, 6);
  const ShapeRegion inside{3, 1, 3, 2, PixelStyle(0)};
  grid.addRegion(inside);
  EXPECT_TRUE(pathOf(inside, grid, regionsFont()));
  EXPECT_FALSE(pathOf(ShapeRegion{4, 1, 3, 2, PixelStyle(0)}, grid, regionsFont()));
  EXPECT_FALSE(pathOf(ShapeRegion{1, 5, 1, 2, PixelStyle(0)}, grid, regionsFont()));
  EXPECT_FALSE(pathOf(ShapeRegion{-1, 0, 2, 2, PixelStyle(0)}, grid, regionsFont()));
}

TEST(RegionPath, ASquareRegionFillsItsInkBoxesGapsIncluded) {
  PixelFontDocument font = regionsFont();
  font.setUniformGaps(0.25);
  const ShapeRegion region{1, 2, 3, 2, PixelStyle(0)};
  const auto path = pathOf(region, gridWith(region), font, 0.5);
  ASSERT_TRUE(path);
  const GridMetrics m = screenMetrics(font);
  const double left = static_cast<double>(m.columnOffsets[1]) * 0.5;
  const double right = static_cast<double>(m.columnOffsets[3] + m.columnInkWidths[3]) * 0.5;
  const double top = static_cast<double>(m.rowOffsets[2]) * 0.5;
  const double bottom = static_cast<double>(m.rowOffsets[3] + m.rowInkHeights[3]) * 0.5;
  ASSERT_GT(m.columnOffsets[2], m.columnOffsets[1] + m.columnInkWidths[1]);  // there is a gap to cover
  EXPECT_EQ(*path->controlBounds(), (RectF{left, top, right - left, bottom - top}));
  EXPECT_NEAR(PathBoolean::filledArea(*path), (right - left) * (bottom - top), 1e-6);
}

TEST(RegionPath, CoverageFactorsMoveEachSideByItsOwnCell) {
  const ShapeRegion region{1, 1, 2, 2, PixelStyle(0)};
  const auto path = pathOf(region, gridWith(region), regionsFont(), 1.0, 0.8);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path->controlBounds(), (RectF{110, 110, 180, 180}));
}

TEST(RegionPath, TheFirstRowsTiltLeansTheWholeRegion) {
  PixelFontDocument font = regionsFont();
  font.setRowBoundaryShift(1, 0.0);
  font.setRowBoundaryShift(2, 0.5);
  const ShapeRegion region{1, 1, 2, 2, PixelStyle(0)};
  const auto path = pathOf(region, gridWith(region), font, 2.0);
  ASSERT_TRUE(path);
  // The top-left corner stays; the left edge moves 50 units × s right over the first row and
  // keeps that slope below it.
  double topLeftX = 1e9, bottomLeftX = 1e9;
  for (const auto& polygon : path->polygons()) {
    for (const PointF& p : polygon) {
      if (std::abs(p.y - 200) < 1e-6) topLeftX = std::min(topLeftX, p.x);
      if (std::abs(p.y - 600) < 1e-6) bottomLeftX = std::min(bottomLeftX, p.x);
    }
  }
  EXPECT_NEAR(topLeftX, 200, 1e-3);
  EXPECT_NEAR(bottomLeftX, 200 + 2 * 50 * 2.0, 1e-3);
}

TEST(RegionPath, SidesCutFreeAreSetInByHalfACut) {
  // A 2 × 2 region with ink on its left, cut free along its whole left side.
  PixelGrid grid(6, 6);
  const ShapeRegion region{2, 1, 2, 2, PixelStyle(0)};
  grid.addRegion(region);
  grid.setInk(true, 1, 1);
  grid.setInk(true, 1, 2);
  const double h = 6;  // cut width 0.12 → 12 units
  EXPECT_EQ(*pathOf(region, grid, regionsFont())->controlBounds(), (RectF{200, 100, 200, 200}));
  grid.cuts[PixelGrid::cellKey(2, 1)] = 1;
  EXPECT_EQ(*pathOf(region, grid, regionsFont())->controlBounds(), (RectF{200, 100, 200, 200}));  // half the side only
  grid.cuts[PixelGrid::cellKey(2, 2)] = 1;
  EXPECT_EQ(*pathOf(region, grid, regionsFont())->controlBounds(), (RectF{200 + h, 100, 200 - h, 200}));
}

TEST(RegionPath, CutsThroughARegionAreCarvedOut) {
  const double h = 6;
  const double s = 1.0;
  // A lone cut across a 3 × 1 region splits it, one row's ink height long.
  const ShapeRegion bar{0, 1, 3, 1, PixelStyle(0)};
  PixelGrid split = gridWith(bar);
  split.cuts[PixelGrid::cellKey(1, 1)] = 1;
  const auto pieces = pathOf(bar, split, regionsFont(), s);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->polygons().size(), 2u);
  EXPECT_NEAR(PathBoolean::filledArea(*pieces), 300 * 100 - 2 * h * 100, 1e-6);

  // A cut turning the corner: the strips reach half a cut past where they meet.
  const ShapeRegion square{0, 0, 2, 2, PixelStyle(0)};
  PixelGrid turning = gridWith(square);
  turning.cuts[PixelGrid::cellKey(1, 0)] = 1;  // left edge of (1, 0)
  turning.cuts[PixelGrid::cellKey(1, 1)] = 2;  // top edge of (1, 1)
  const auto corner = pathOf(square, turning, regionsFont(), s);
  ASSERT_TRUE(corner);
  EXPECT_NEAR(PathBoolean::filledArea(*corner), 200 * 200 - 400 * h, 1e-6);
}

TEST(PathOutline, StrokesStaySolidWhileFilledShapesHollow) {
  PixelFontDocument font = regionsFont();
  font.outlineWidth = 0.3;
  PixelGrid stroke(6, 6);
  stroke.addPath({{0, 0}, {4, 4}}, false, false);
  const auto strokeOutline = pathOutlineContours(stroke, font, 0);
  ASSERT_TRUE(strokeOutline);
  EXPECT_EQ(strokeOutline->contours.size(), 1u);

  PixelGrid triangle(6, 6);
  triangle.addPath({{0, 0}, {5, 0}, {0, 5}}, true, true);
  const auto triangleOutline = pathOutlineContours(triangle, font, 0);
  ASSERT_TRUE(triangleOutline);
  EXPECT_EQ(triangleOutline->contours.size(), 2u);  // the outer wall and the inner one
  const auto filledArea = PathBoolean::filledArea(*pathOutline(triangle, font, 1.0, 0));
  EXPECT_LT(filledArea, 500.0 * 500.0 / 2 * 0.75);

  EXPECT_FALSE(pathOutline(PixelGrid(6, 6), font, 1.0, 0));
  // The offset moves the outline sideways in units.
  const auto moved = pathOutline(triangle, font, 0.5, 40);
  EXPECT_DOUBLE_EQ(moved->controlBounds()->minX(), pathOutline(triangle, font, 0.5, 0)->controlBounds()->minX() + 20);
}

}  // namespace
