// The editor's floating chrome (the dock capsules and panels over the canvas) lies on a soft
// shadow, drawn without making a picture of the chrome: a repaint of one button on it asks the
// capsule for that button's place only, not for the whole capsule once more.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "editor/chrome/editor_chrome.h"

namespace kadrill {
namespace {

// The regions of the paint events that reach a widget.
class PaintRegions final : public QObject {
 public:
  explicit PaintRegions(QWidget* watched) { watched->installEventFilter(this); }
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

int darkness(QRgb pixel) { return 3 * 255 - qRed(pixel) - qGreen(pixel) - qBlue(pixel); }

TEST(ChromeShadow, ACapsuleLiesOnAShadowAndARepaintOfItsButtonAsksForThatButtonOnly) {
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

  PaintRegions painted(capsule);
  button->update();
  QApplication::processEvents();
  ASSERT_FALSE(painted.regions.empty());
  for (const QRegion& region : painted.regions) EXPECT_TRUE(QRegion(button->geometry()).contains(region.boundingRect()));
}

}  // namespace
}  // namespace kadrill
