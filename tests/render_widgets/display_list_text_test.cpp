// Texts replayed from a display list under a magnifying painter: the canvas divides a label's
// size by the magnification, so the label must reach the screen at one size at every zoom and
// sit where its anchor says.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "render/display_list_qt.h"

namespace kadrill {
namespace {

// The bounding box of the ink of a bold "H" of `size`, trailing-centre anchored at (30, 20),
// replayed under a painter scaled by `magnification` on an image of `ratio` device pixels per
// pixel; the box in device pixels.
QRect labelInk(double size, double magnification, double ratio = 1.0) {
  const PointF anchor{30, 20};
  QImage image(QSize(400, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  DisplayList list;
  DisplayList::Text label;
  label.text = "H";
  label.pointSize = size;
  label.weight = 700;
  label.anchor = TextAnchor::trailing;
  label.anchorPoint = {anchor.x / magnification, anchor.y / magnification};
  label.color = {0, 0, 0, 1};
  list.text(label);
  {
    QPainter painter(&image);
    painter.scale(magnification, magnification);
    replay(list, painter);
  }
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 128) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(DisplayListTextReplay, ALabelKeepsItsScreenSizeAndPlaceAtEveryMagnification) {
  const QRect plain = labelInk(10, 1);
  ASSERT_FALSE(plain.isEmpty());
  EXPECT_GE(plain.height(), 6);
  for (const double m : {1.5, 2.0, 3.0, 4.0, 6.0, 8.0}) {
    const QRect scaled = labelInk(10 / m, m);
    ASSERT_FALSE(scaled.isEmpty()) << m;
    EXPECT_NEAR(scaled.height(), plain.height(), 1) << m;
    EXPECT_NEAR(scaled.width(), plain.width(), 1) << m;
    // Trailing-centre anchored: the ink ends near the anchor and is centred on it vertically.
    EXPECT_NEAR(scaled.right(), plain.right(), 1) << m;
    EXPECT_NEAR(scaled.center().y(), plain.center().y(), 1) << m;
  }
  // A device of two pixels per pixel shows it twice as tall, from a font of twice the size.
  const QRect sharp = labelInk(10 / 4.0, 4, 2);
  EXPECT_NEAR(sharp.height(), 2 * plain.height(), 2);
}

}  // namespace
}  // namespace kadrill
