// The path value: arcs turn the way the screen expects, rounded rectangles stay inside their
// rectangle, transforms and flattening, and the Qt converter keeps every verb.

#include "render/render_path.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "render/path_boolean.h"
#include "render/render_path_qt.h"

using namespace kadrill;

namespace {

TEST(RenderPath, ArcsRunClockwiseOnScreenWithIncreasingAngles) {
  RenderPath path;
  path.moveTo({0, 10});
  // From π to 3π/2 around (10, 10): from the left point up to the top point.
  path.addArc({10, 10}, 10, std::numbers::pi, 3 * std::numbers::pi / 2);
  ASSERT_EQ(path.elements().size(), 2u);  // no line: the arc starts at the current point
  const RenderPath::Element& arc = path.elements()[1];
  EXPECT_EQ(arc.verb, RenderPath::Verb::cubic);
  EXPECT_NEAR(arc.points[2].x, 10, 1e-9);
  EXPECT_NEAR(arc.points[2].y, 0, 1e-9);
  // The curve bulges toward the top-left corner, never past the circle's box.
  const auto bounds = path.controlBounds();
  EXPECT_GE(bounds->minX(), -1e-9);
  EXPECT_GE(bounds->minY(), -1e-9);
  // A quarter circle of radius 10 drawn as a closed wedge has a quarter of the disc's area.
  path.lineTo({10, 10});
  path.closeSubpath();
  EXPECT_NEAR(PathBoolean::filledArea(path), std::numbers::pi * 100 / 4, 0.3);
}

TEST(RenderPath, RoundedRectanglesStayInsideAndLimitTheirRadius) {
  RenderPath path;
  path.addRoundedRect({0, 0, 20, 10}, 50);
  EXPECT_EQ(*path.controlBounds(), (RectF{0, 0, 20, 10}));
  // A radius beyond half the shorter side makes a stadium: two half discs and a square.
  EXPECT_NEAR(PathBoolean::filledArea(path), std::numbers::pi * 25 + 100, 0.5);
}

TEST(RenderPath, TransformsMapEveryPoint) {
  RenderPath path;
  path.addRect({0, 0, 10, 10});
  const RenderPath skewed = path.transformed(Affine2D{1, 0, 0.5, 1, 2, 3});
  EXPECT_EQ(skewed.elements()[2].points[0], (PointF{17, 13}));  // (10, 10) → (10 + 5 + 2, 10 + 3)
  EXPECT_EQ(path.transformed(Affine2D::identity()), path);
}

TEST(RenderPath, BooleanOperationsUnderTheNonZeroRule) {
  RenderPath twice;
  twice.addRect({0, 0, 10, 10});
  twice.addRect({5, 0, 10, 10});
  EXPECT_NEAR(PathBoolean::filledArea(twice), 150, 1e-9);
  EXPECT_EQ(PathBoolean::normalized(twice).polygons().size(), 1u);
  RenderPath hole;
  hole.addRect({2, 2, 4, 4});
  const RenderPath ring = PathBoolean::subtract(twice, hole);
  EXPECT_NEAR(PathBoolean::filledArea(ring), 150 - 16, 1e-9);
  EXPECT_EQ(ring.polygons().size(), 2u);
  EXPECT_NEAR(PathBoolean::filledArea(PathBoolean::unite({ring, hole})), 150, 1e-9);
  // Polygons with points no screen reaches (or not numbers at all) are left out, not clipped.
  RenderPath wild = twice;
  wild.addRect({1e300, 0, 10, 10});
  wild.addRect({std::nan(""), 0, 10, 10});
  EXPECT_NEAR(PathBoolean::filledArea(wild), 150, 1e-9);
}

TEST(RenderPath, TheQtPathHasTheSameVerbs) {
  RenderPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  path.quadTo({10, 10}, {0, 10});
  path.cubicTo({-5, 8}, {-5, 2}, {0, 0});
  path.closeSubpath();
  const QPainterPath qt = toQPainterPath(path);
  EXPECT_EQ(qt.fillRule(), Qt::WindingFill);
  EXPECT_TRUE(qt.contains(QPointF(5, 5)));
  EXPECT_FALSE(qt.contains(QPointF(12, 5)));
  EXPECT_NEAR(qt.boundingRect().left(), -3.75, 1e-9);
  EXPECT_NEAR(qt.boundingRect().right(), 10, 1e-9);
  EXPECT_EQ(qt.elementCount(), 1 + 1 + 3 + 3);  // move, line, and each curve as a cubic
  EXPECT_TRUE(qt.contains(QPointF(-1, 5)));
}

}  // namespace
