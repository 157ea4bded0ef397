// The application's focus ring as a window shows it: drawn where the focused control is now and in
// the colours of its palette now, however often it was drawn before.

#include "ui/focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "ui/studio_colors.h"

namespace kadrill {
namespace {

// Pixels of the column `x` of the window, from `top` to `bottom`, near `colour`.
int pixelsNear(const QImage& image, int x, int top, int bottom, const QColor& colour) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    const QColor at = image.pixelColor(x, y);
    if (std::abs(at.red() - colour.red()) + std::abs(at.green() - colour.green()) + std::abs(at.blue() - colour.blue()) < 60) ++count;
  }
  return count;
}

QPalette paletteOf(bool dark) {
  QPalette palette;
  palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
  palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
  palette.setColor(QPalette::Base, dark ? QColor(20, 20, 20) : Qt::white);
  palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
  return palette;
}

TEST(FocusRing, FollowsTheControlsSizeAndPaletteAfterItWasDrawn) {
  QWidget window;
  window.resize(400, 200);
  window.setPalette(paletteOf(false));
  auto* button = new QPushButton(QStringLiteral("Kestrel"), &window);
  button->setGeometry(40, 60, 100, 40);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  button->setFocus(Qt::TabFocusReason);
  QTest::qWait(0);
  ASSERT_NE(focusRingOf(&window), nullptr);

  // The ring's middle lies two pixels outside the control's right edge.
  const auto ringColumn = [button] { return button->geometry().right() + 2; };
  const QColor light = focusRingColor(button->palette());
  QImage shown = window.grab().toImage();
  EXPECT_GT(pixelsNear(shown, ringColumn(), 70, 90, light), 15);

  // Drawn again and again (as under a canvas that redraws), then the control grows.
  for (int redraw = 0; redraw < 3; ++redraw) window.grab();
  button->resize(220, 40);
  QTest::qWait(0);
  shown = window.grab().toImage();
  EXPECT_GT(pixelsNear(shown, ringColumn(), 70, 90, light), 15);
  EXPECT_EQ(pixelsNear(shown, 142, 70, 90, light), 0) << "the ring stayed where the control's edge was";

  // Same place and size, other colours.
  window.setPalette(paletteOf(true));
  const QColor dark = focusRingColor(button->palette());
  ASSERT_NE(dark, light);
  shown = window.grab().toImage();
  EXPECT_GT(pixelsNear(shown, ringColumn(), 70, 90, dark), 15);
  EXPECT_EQ(pixelsNear(shown, ringColumn(), 70, 90, light), 0);
}

}  // namespace
}  // namespace kadrill
