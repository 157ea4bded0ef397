// Cell shapes on screen: which code draws what, the corner radius rules, the cell rectangle and
// the transform every shape goes through.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

using namespace kadrill;
using namespace kadrill::PixelTextRenderer;

namespace {

PixelFontDocument shapesFont(PixelShapeKind shape = PixelShapeKind::square, double cornerRadius = 0.25) {
  PixelFontDocument doc("Shapes", 5, 7, 1);
  doc.pixelShape = shape;
  doc.cornerRadius = cornerRadius;
  return doc;
}

const RectF cell{10, 20, 10, 10};

RenderPath rectangle(const RectF& rect) {
  RenderPath path;
  path.addRect(rect);
  return path;
}

TEST(CellShapePath, FullMasksDrawLikeTheirShortCodes) {
  for (const PixelShapeKind shape : allPixelShapeKinds) {
    const PixelFontDocument doc = shapesFont(shape, 0.3);
    EXPECT_EQ(cellShapePath(doc, 0x3F, cell, {}), cellShapePath(doc, 1, cell, {}));
    EXPECT_EQ(cellShapePath(doc, 0x2F, cell, {}), cellShapePath(doc, 2, cell, {}));
  }
}

TEST(CellShapePath, EmptyMasksDrawThePlainRectangleWhateverThePixelShape) {
  for (const PixelShapeKind shape : allPixelShapeKinds) {
    const PixelFontDocument doc = shapesFont(shape, 0.4);
    EXPECT_EQ(cellShapePath(doc, 0x30, cell, {}), rectangle(cell));
    EXPECT_EQ(cellShapePath(doc, 0x20, cell, {}), rectangle(cell));
  }
}

TEST(CellShapePath, CornerRadiusFactorHasAFloorAndACeiling) {
  const std::pair<double, double> cases[] = {{0.05, 1.5}, {0.15, 1.5}, {0.4, 4.0}, {0.7, 5.0}};
  for (const auto& [cornerRadius, expected] : cases) {
    SCOPED_TRACE(cornerRadius);
    const RenderPath path = cellShapePath(shapesFont(PixelShapeKind::square, cornerRadius), 1, cell, {});
    // The rounded rectangle starts on the left edge, the radius below the top.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_DOUBLE_EQ(path.elements()[0].points[0].x, cell.minX());
    EXPECT_DOUBLE_EQ(path.elements()[0].points[0].y, cell.minY() + expected);
  }
  // A radius basis replaces the width.
  const RenderPath wide = cellShapePath(shapesFont(PixelShapeKind::square, 0.4), 1, RectF{0, 0, 40, 10}, {}, 10.0);
  EXPECT_DOUBLE_EQ(wide.elements()[0].points[0].y, 4.0);
}

TEST(CellShapePath, AFullChamferOfHalfTheSideIsADiamond) {
  const RenderPath path = cellShapePath(shapesFont(PixelShapeKind::square, 0.5), 2, cell, {});
  std::set<std::pair<double, double>> corners;
  for (const RenderPath::Element& element : path.elements()) {
    if (element.verb != RenderPath::Verb::close) corners.insert({element.points[0].x, element.points[0].y});
  }
  const std::set<std::pair<double, double>> diamond = {{10, 25}, {15, 20}, {20, 25}, {15, 30}};
  EXPECT_EQ(corners, diamond);
  EXPECT_NEAR(PathBoolean::filledArea(path), 50, 1e-6);
}

TEST(CellShapePath, QuarterDiscAndConcaveCornerTileTheCell) {
  const PixelFontDocument doc = shapesFont();
  for (std::uint8_t corner = 0; corner < 4; ++corner) {
    SCOPED_TRACE(static_cast<int>(corner));
    const RenderPath disc = cellShapePath(doc, static_cast<std::uint8_t>(3 + corner), cell, {});
    const RenderPath concave = cellShapePath(doc, static_cast<std::uint8_t>(11 + corner), cell, {});
    const double a = PathBoolean::filledArea(disc);
    const double b = PathBoolean::filledArea(concave);
    EXPECT_GT(b, 1);
    EXPECT_NEAR(a + b, 100, 1e-6);
    EXPECT_NEAR(PathBoolean::filledArea(PathBoolean::unite({disc, concave})), 100, 1e-6);
  }
}

TEST(CellShapePath, OrientedShapesPointTheirCornerTheRightWay) {
  const PixelFontDocument doc = shapesFont();
  // Triangle 7 (ne cut away): the ne corner is outside, the sw corner inside.
  const RenderPath triangle = cellShapePath(doc, 7, RectF{0, 0, 10, 10}, {});
  EXPECT_NEAR(PathBoolean::filledArea(triangle), 50, 1e-9);
  EXPECT_NEAR(PathBoolean::filledArea(PathBoolean::subtract(triangle, rectangle({5, 0, 5, 5}))), 50, 1e-6);
  EXPECT_NEAR(PathBoolean::filledArea(PathBoolean::subtract(triangle, rectangle({0, 5, 5, 5}))), 25, 1e-6);
  // Half disc bulging east: the flat side is the west edge, the bulge reaches the east middle.
  const RenderPath half = cellShapePath(doc, 16, RectF{0, 0, 10, 10}, {});
  const auto halfBounds = half.controlBounds();
  ASSERT_TRUE(halfBounds);
  EXPECT_EQ(*halfBounds, (RectF{0, 0, 10, 10}));
  // The triangle to the bulge's tip plus two parabolic segments of 2/3 × 25 each.
  EXPECT_NEAR(PathBoolean::filledArea(half), 50 + 2 * 25 * 2.0 / 3.0, 0.5);
}

TEST(CellShapePath, PixelShapes) {
  // Rounded with radius 0 is the plain rectangle.
  EXPECT_EQ(cellShapePath(shapesFont(PixelShapeKind::rounded, 0), 0, cell, {}), rectangle(cell));
  // Codes 19 … 31 and 64 and up draw the pixel shape.
  const RenderPath circle = cellShapePath(shapesFont(PixelShapeKind::circle), 0, cell, {});
  for (const std::uint8_t code : {19, 31, 64, 255}) EXPECT_EQ(cellShapePath(shapesFont(PixelShapeKind::circle), code, cell, {}), circle);
}

// The round and circle pixel shapes are the pixel-shape template's curves, as the font file
// holds them: each corner one quadratic curve whose control point is the rectangle's corner,
// reaching the radius share of the width along the top and bottom and of the height along the
// sides. A region (a radius basis is given) takes both reaches from its shorter side.
TEST(CellShapePath, RoundPixelShapesAreTheTemplatesCurves) {
  struct Case {
    const char* name;
    PixelShapeKind shape;
    double cornerRadius;
    RectF rect;
    std::optional<double> basis;
    double reachX;
    double reachY;
  };
  const Case cases[] = {
      {"circle", PixelShapeKind::circle, 0.25, cell, std::nullopt, 5, 5},
      {"rounded, tall cell", PixelShapeKind::rounded, 0.3, RectF{10, 20, 10, 20}, std::nullopt, 3, 6},
      {"circle, wide cell", PixelShapeKind::circle, 0.25, RectF{0, 0, 20, 10}, std::nullopt, 10, 5},
      {"rounded, wide region", PixelShapeKind::rounded, 0.3, RectF{0, 0, 40, 10}, 10.0, 3, 3},
      {"circle, wide region", PixelShapeKind::circle, 0.25, RectF{0, 0, 20, 10}, 10.0, 5, 5},
  };
  using Point = std::pair<double, double>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RenderPath path = cellShapePath(shapesFont(c.shape, c.cornerRadius), 0, c.rect, {}, c.basis);
    const RectF& r = c.rect;
    std::set<Point> controls;
    std::set<Point> ends;
    for (const RenderPath::Element& element : path.elements()) {
      ASSERT_NE(element.verb, RenderPath::Verb::cubic);
      if (element.verb == RenderPath::Verb::quad) {
        controls.insert({element.points[0].x, element.points[0].y});
        ends.insert({element.points[1].x, element.points[1].y});
      } else if (element.verb != RenderPath::Verb::close) {
        ends.insert({element.points[0].x, element.points[0].y});
      }
    }
    EXPECT_EQ(controls, (std::set<Point>{{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}}));
    const std::set<Point> expectedEnds = {{r.minX() + c.reachX, r.minY()}, {r.maxX() - c.reachX, r.minY()}, {r.maxX(), r.minY() + c.reachY},
                                          {r.maxX(), r.maxY() - c.reachY}, {r.maxX() - c.reachX, r.maxY()}, {r.minX() + c.reachX, r.maxY()},
                                          {r.minX(), r.maxY() - c.reachY}, {r.minX(), r.minY() + c.reachY}};
    EXPECT_EQ(ends, expectedEnds);
    // Between its curve and the corner each corner leaves out a sixth of reachX × reachY.
    EXPECT_NEAR(PathBoolean::filledArea(path), r.width * r.height - 4 * c.reachX * c.reachY / 6, 0.5);
  }
}

TEST(CellShapePath, CustomBlocks) {
  PixelFontDocument doc = shapesFont(PixelShapeKind::custom);
  // Only a path: nothing is drawn.
  doc.customBlock = PixelGrid(4, 4);
  doc.customBlock.addPath({{0, 0}, {4, 4}}, false, false);
  ASSERT_EQ(doc.customBlock.paths.size(), 1u);
  EXPECT_TRUE(cellShapePath(doc, 0, cell, {}).isEmpty());
  // Nothing at all: the rectangle.
  doc.customBlock = PixelGrid(4, 4);
  EXPECT_EQ(cellShapePath(doc, 0, cell, {}), rectangle(cell));
  // Two sub-cells of a 2 × 2 block, each overlapping its neighbour by a quarter point.
  doc.customBlock = PixelGrid(2, 2);
  doc.customBlock.setInk(true, 0, 0);
  doc.customBlock.setInk(true, 1, 1);
  RenderPath expected;
  expected.addRect({10, 20, 5.25, 5.25});
  expected.addRect({15, 25, 5.25, 5.25});
  EXPECT_EQ(cellShapePath(doc, 0, cell, {}), expected);
}

TEST(CellShapePath, TheTransformReachesEveryShape) {
  const Affine2D skew{1, 0, 0.5, 1, 3, 0};
  for (const PixelShapeKind shape : allPixelShapeKinds) {
    PixelFontDocument doc = shapesFont(shape, 0.3);
    doc.customBlock = PixelGrid::defaultCustomBlock();
    for (int code = 0; code < 64; ++code) {
      SCOPED_TRACE(code);
      const RenderPath upright = cellShapePath(doc, static_cast<std::uint8_t>(code), cell, {});
      const RenderPath skewed = cellShapePath(doc, static_cast<std::uint8_t>(code), cell, skew);
      EXPECT_NE(skewed, upright);
      EXPECT_EQ(skewed, upright.transformed(skew));
    }
  }
}

TEST(CellRect, CoverageAndBalanceScaleAboutTheCentre) {
  const RectF rect = cellRect(RectF{0, 0, 10, 10}, 1.0, 0.2);
  EXPECT_DOUBLE_EQ(rect.width, 12);
  EXPECT_DOUBLE_EQ(rect.height, 8);
  EXPECT_DOUBLE_EQ(rect.midX(), 5);
  EXPECT_DOUBLE_EQ(rect.midY(), 5);
  // The balance stops at 0.35; coverage above 1 grows the cell past its box.
  const RectF clamped = cellRect(RectF{0, 0, 10, 10}, 2.0, -0.9);
  EXPECT_DOUBLE_EQ(clamped.width, 13);
  EXPECT_DOUBLE_EQ(clamped.height, 27);
}

}  // namespace
