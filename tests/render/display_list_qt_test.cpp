// Replaying a display list on a QPainter: non-zero fills, transforms pushed and popped, images
// into their rectangles, strokes, and a gradient clip that fades everything drawn inside it.

#include "render/display_list_qt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace kadrill;

namespace {

QImage replayed(const DisplayList& list, int width = 40, int height = 20) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  replay(list, painter);
  return image;
}

RenderPath square(double x, double y, double size) {
  RenderPath path;
  path.addRect({x, y, size, size});
  return path;
}

TEST(DisplayListReplay, NonZeroFillsTransformsAndImages) {
  DisplayList list;
  // Two squares wound the same way, one inside the other: non-zero keeps the middle filled.
  RenderPath nested = square(0, 0, 10);
  nested.addPath(square(3, 3, 4));
  list.fill(nested, {1, 0, 0, 1});
  list.pushTransform(Affine2D::translation(20, 0));
  list.fill(square(0, 0, 10), {0, 0, 1, 1});
  list.popTransform();
  list.image(Codec::RgbaImage{1, 1, Bytes{0, 255, 0, 255}}, {30, 10, 10, 10});
  const QImage image = replayed(list);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(25, 5), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(15, 5).alpha(), 0);  // the pop restored the transform
  EXPECT_EQ(image.pixelColor(35, 15), QColor(0, 255, 0));
}

TEST(DisplayListReplay, StrokesAndGradientClip) {
  DisplayList list;
  RenderPath line;
  line.moveTo({0, 5});
  line.lineTo({40, 5});
  list.stroke({line, {0, 0, 0, 1}, 2, {}, 0, LineCap::butt, LineJoin::miter});
  list.beginGradientClip({{0, 10, 40, 10}, {0, 0}, {40, 0}, {{0, {0, 0, 0, 1}}, {0.5, {0, 0, 0, 1}}, {1, {0, 0, 0, 0}}}});
  list.fill(square(0, 10, 10), {0, 0, 0, 1});
  list.fill(square(30, 10, 10), {0, 0, 0, 1});
  list.endGradientClip();
  const QImage image = replayed(list);
  EXPECT_EQ(image.pixelColor(20, 5).alpha(), 255);
  EXPECT_EQ(image.pixelColor(5, 15).alpha(), 255);  // before the fade: whole
  const int faded = image.pixelColor(35, 15).alpha();
  EXPECT_GT(faded, 20);
  EXPECT_LT(faded, 140);  // three quarters along: about half faded
  EXPECT_EQ(image.pixelColor(20, 15).alpha(), 0);
}

}  // namespace
