// The application's focus ring as a window shows it: drawn where the focused control is now and in
// the colours of its palette now, however often it was drawn before.

#include "ui/focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>

#include "support/event_count.h"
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

// Shows the window, makes it the active one and gives the control the keyboard, as a Tab would.
void showWithFocusOn(QWidget& window, QWidget* control) {
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  control->setFocus(Qt::TabFocusReason);
  QTest::qWait(0);
}

TEST(FocusRing, FollowsTheControlsSizeAndPaletteAfterItWasDrawn) {
  QWidget window;
  window.resize(400, 200);
  window.setPalette(paletteOf(false));
  auto* button = new QPushButton(QStringLiteral("Kestrel"), &window);
  button->setGeometry(40, 60, 100, 40);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, button));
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

// The ring around a large control (a canvas) shows exactly as the whole ring stroked at once
// would, laid over the window within the ring's band, before and after the control moves.
TEST(FocusRing, AroundALargeControlShowsTheWholeRingStroked) {
  QWidget window;
  window.resize(500, 400);
  window.setPalette(paletteOf(false));
  auto* canvas = new QPushButton(QStringLiteral("Canvas"), &window);
  canvas->setGeometry(40, 50, 320, 260);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, canvas));
  QWidget* ring = focusRingOf(&window);
  ASSERT_NE(ring, nullptr);

  for (const QPoint& place : {QPoint(40, 50), QPoint(61, 37)}) {
    canvas->move(place);
    QTest::qWait(0);
    ASSERT_EQ(ring->geometry(), canvas->geometry().adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach));
    const QImage shown = window.grab().toImage();
    ring->hide();
    QImage expected = window.grab().toImage();
    ring->show();
    QImage whole(ring->size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
      QPainter stroked(&whole);
      paintFocusRing(stroked, QRectF(QPointF(focusRingReach, focusRingReach), QSizeF(canvas->size())), 8, canvas->palette());
    }
    {
      QPainter over(&expected);
      over.setClipRegion(ring->mask().translated(ring->pos()));
      over.drawImage(ring->pos(), whole);
    }
    EXPECT_EQ(shown, expected) << place.x();
  }
}

// A button carried along step by step (a toolbar's buttons while a title opens beside them) takes
// its ring along without the window being laid out again at each step.
TEST(FocusRing, FollowsAMovingButtonWithoutLayingOutTheWindow) {
  QWidget window;
  window.resize(400, 200);
  window.setPalette(paletteOf(false));
  auto* layout = new QVBoxLayout(&window);
  auto* strip = new QWidget(&window);
  layout->addWidget(strip);
  auto* button = new QPushButton(QStringLiteral("Kestrel"), strip);
  button->setGeometry(40, 60, 100, 30);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, button));
  QWidget* ring = focusRingOf(&window);
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->isVisible());

  test_support::EventCount requests(&window, QEvent::LayoutRequest);
  for (int step = 1; step <= 10; ++step) {
    button->move(40 + 3 * step, 60);
    QApplication::processEvents();
    const QRect around = button->geometry().translated(strip->pos());
    EXPECT_EQ(ring->geometry(), around.adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach)) << step;
  }
  EXPECT_EQ(requests.count(), 0);
  const QImage shown = window.grab().toImage();
  const int right = strip->x() + button->geometry().right();
  const int top = strip->y() + button->y();
  const QColor ringColour = focusRingColor(button->palette());
  EXPECT_GT(pixelsNear(shown, right + 2, top + 8, top + 22, ringColour), 10);
  EXPECT_EQ(pixelsNear(shown, right + 2 - 30, top + 8, top + 22, ringColour), 0) << "the ring stayed where the button was";
}

}  // namespace
}  // namespace kadrill
