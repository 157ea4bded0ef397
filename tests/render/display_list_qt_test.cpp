// Replaying a display list on a QPainter: non-zero fills, transforms pushed and popped, images
// into their rectangles, strokes, and a gradient clip that fades everything drawn inside it.

#include "render/display_list_qt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/render_path_qt.h"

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

// A glyph's cells in one path, as the text renderer batches them, drawn by replay() and by the
// painter's own path fill under the same painter set-ups: the two agree to within the painter's
// rounding (its rasteriser keeps edges in 256ths of a pixel, scales a whole pixel's coverage to
// 256 and blends in 8 bits: a few levels at most, under one on average), in place and inside the
// clip alike.
TEST(DisplayListReplay, CellFillsAgreeWithThePaintersPathFill) {
  std::mt19937 random(7);
  RenderPath cells;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x)
      if (random() % 3 != 0) cells.addRect({x * 1.17, y * 1.17, 1.17 * (random() % 4 == 0 ? 0.6 : 1.0), 1.17});
  const RenderColor color{0.2, 0.6, 1, 0.8};
  DisplayList list;
  list.fill(cells, color);

  struct SetUp {
    std::string name;
    double ratio;
    std::function<void(QPainter&)> prepare;
  };
  const std::vector<SetUp> setUps = {
      {"plain", 1, [](QPainter&) {}},
      {"moved and scaled", 1,
       [](QPainter& p) {
         p.translate(0.3, 2.6);
         p.scale(1.37, 0.91);
       }},
      {"two device pixels a point", 2, [](QPainter& p) { p.translate(0.25, 0.5); }},
      // Large enough on the device to be measured and laid in several bands of rows.
      {"eight device pixels a point", 8, [](QPainter& p) { p.translate(0.25, 0.5); }},
      {"clipped", 1, [](QPainter& p) { p.setClipRect(QRectF(5.5, 3.25, 20, 12)); }},
      {"turned", 1, [](QPainter& p) { p.rotate(7); }},
  };
  for (const SetUp& setUp : setUps) {
    QImage replayed(static_cast<int>(60 * setUp.ratio), static_cast<int>(40 * setUp.ratio), QImage::Format_ARGB32_Premultiplied);
    replayed.setDevicePixelRatio(setUp.ratio);
    replayed.fill(Qt::transparent);
    QImage filled = replayed;
    {
      QPainter painter(&replayed);
      setUp.prepare(painter);
      replay(list, painter);
    }
    {
      QPainter painter(&filled);
      painter.setRenderHint(QPainter::Antialiasing, true);
      setUp.prepare(painter);
      painter.fillPath(toQPainterPath(cells), toQColor(color));
    }
    int worst = 0, inked = 0;
    double total = 0;
    for (int y = 0; y < replayed.height(); ++y)
      for (int x = 0; x < replayed.width(); ++x) {
        const QRgb a = replayed.pixel(x, y), b = filled.pixel(x, y);
        worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qBlue(a) - qBlue(b))});
        total += std::abs(qAlpha(a) - qAlpha(b));
        if (qAlpha(b) > 0) ++inked;
      }
    EXPECT_LE(worst, 4) << setUp.name;
    EXPECT_GT(inked, 100) << setUp.name;
    EXPECT_LT(total / inked, 1.0) << setUp.name;
  }
}

// Cells that meet at a fraction of a pixel leave no lighter line between them.
TEST(DisplayListReplay, CellsMeetingMidPixelLeaveNoSeam) {
  RenderPath block;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) block.addRect({1.3 + x * 2.35, 1.6 + y * 2.35, 2.35, 2.35});
  DisplayList list;
  list.fill(block, {1, 1, 1, 1});
  const QImage image = replayed(list, 16, 16);
  for (int y = 2; y < 13; ++y)
    for (int x = 2; x < 13; ++x) EXPECT_EQ(image.pixelColor(x, y).alpha(), 255) << x << "," << y;
}

}  // namespace
