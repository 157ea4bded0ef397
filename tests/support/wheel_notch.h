#pragma once
// One notch of the mouse wheel as the window system delivers it: to the window, at a point of a
// widget, so that Qt routes it as it would a real wheel.

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>

namespace kadrill::test_support {

// Sends the notch at `at` (in `over`'s coordinates); `direction` 1 scrolls up, -1 down.
inline void sendWheelNotch(QWidget* over, QPoint at, int direction) {
  QWidget* window = over->window();
  const QPointF inWindow = over->mapTo(window, QPointF(at));
  QWindowSystemInterface::handleWheelEvent(window->windowHandle(), inWindow, window->mapToGlobal(inWindow), QPoint(),
                                           QPoint(0, direction * QWheelEvent::DefaultDeltasPerStep));
}

// A notch at the centre of `over`, with what it causes handled.
inline void wheelNotch(QWidget* over, int direction) {
  sendWheelNotch(over, over->rect().center(), direction);
  QApplication::processEvents();
}

}  // namespace kadrill::test_support
