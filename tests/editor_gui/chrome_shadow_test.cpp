// The editor's floating chrome (the dock capsules and panels over the canvas) lies on a soft
// shadow, drawn without making a picture of the chrome: each repaint draws the chrome itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QRegion>
#include <QTest>
#include <cstdlib>

#include "../support/counting_paint_device.h"
#include "editor/chrome/editor_chrome.h"

namespace kadrill {
namespace {

int darkness(QRgb pixel) { return 3 * 255 - qRed(pixel) - qGreen(pixel) - qBlue(pixel); }

TEST(ChromeShadow, ACapsuleLiesOnAShadowAndDrawsItselfNotAPictureOfItself) {
  QWidget window;
  window.resize(300, 160);
  window.setAutoFillBackground(true);
  QPalette light = window.palette();
  light.setColor(QPalette::Window, Qt::white);
  window.setPalette(light);
  auto* capsule = new DockCapsule(&window);
  auto* button = new EditorChromeButton(EditorChromeButton::Look::floatingTool, QSize(36, 36), EditorChromeButton::LabelPainter{});
  capsule->row()->addWidget(button);
  capsule->move(40, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  capsule->adjustSize();
  QApplication::processEvents();

  // Below the capsule's middle the shadow darkens the white window; far from it nothing does.
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect at = capsule->geometry();
  EXPECT_GT(darkness(shot.pixel(at.center().x(), at.bottom() + 4)), 6);
  EXPECT_EQ(darkness(shot.pixel(at.center().x(), at.bottom() + 40)), 0);

  // Drawn onto a device, the capsule draws its own shape there: no picture of it is made first.
  test_support::CountingDevice device(window.size());
  capsule->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_GT(device.engine.shapes, 0);
}

}  // namespace
}  // namespace kadrill
