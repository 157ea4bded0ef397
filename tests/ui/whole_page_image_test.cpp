// Images for whole-panel drawings: mapped afresh for large ones, plain for small ones; either way
// transparent, of the asked size and ratio, and drawn on and copied as any image.

#include "ui/whole_page_image.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace kadrill {
namespace {

TEST(WholePageImage, IsTransparentOfItsSizeAndDrawsLikeAnyImage) {
  for (const QSize size : {QSize(968, 1900), QSize(484, 950), QSize(20, 10), QSize(0, 0)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    QImage image = wholePageImage(size, 2);
    EXPECT_EQ(image.size(), size);
    if (size.isEmpty()) continue;
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(0, 0), 0u);
    EXPECT_EQ(image.pixel(size.width() - 1, size.height() - 1), 0u);
    {
      QPainter painter(&image);
      painter.fillRect(QRectF(0, 0, 5, 5), Qt::red);  // logical: 10 × 10 device pixels
    }
    const QImage copy = image;  // shares the pixels until one of them changes
    image.fill(Qt::blue);
    EXPECT_EQ(copy.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(copy.pixel(10, 0), 0u);
    EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::blue));
  }
}

}  // namespace
}  // namespace kadrill
