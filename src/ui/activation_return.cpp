#include "ui/activation_return.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kadrill {
namespace {

// Windows of their own; popups, tool tips and the like never take the activation from anyone.
bool isSeparateWindow(const QWidget* widget) {
  if (!widget->isWindow()) return false;
  switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
      return true;
    default:
      return false;
  }
}

}  // namespace

ActivationReturn::ActivationReturn(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

ActivationReturn::~ActivationReturn() { qApp->removeEventFilter(this); }

bool ActivationReturn::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy) return QObject::eventFilter(watched, event);
  if (type == QEvent::Destroy) {
    origins_.erase(watched);
    return QObject::eventFilter(watched, event);
  }
  auto* window = qobject_cast<QWidget*>(watched);
  if (!window || !isSeparateWindow(window)) return QObject::eventFilter(watched, event);
  if (type == QEvent::Show) {
    // A window shown again in the same turn that hid it finds no active window: it keeps the one
    // it came from before.
    QWidget* origin = QApplication::activeWindow();
    if (origin && !origin->isVisible()) origin = nullptr;
    if ((!origin || origin == window) && window->parentWidget()) origin = window->parentWidget()->window();
    if (origin && origin != window) origins_[window] = origin;
    return QObject::eventFilter(watched, event);
  }
  const auto found = origins_.find(window);
  if (found == origins_.end()) return QObject::eventFilter(watched, event);
  const QPointer<QWidget> origin = found->second;
  // After the platform has said which window is active now: only a window left without the
  // activation is given one.
  QTimer::singleShot(0, this, [origin, gone = QPointer<QWidget>(window)] {
    // Nothing to give back to, or the window is back already (shown again before this turn).
    if (!origin || !origin->isVisible() || (gone && gone->isVisible())) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active != gone) return;
    origin->activateWindow();
  });
  return QObject::eventFilter(watched, event);
}

}  // namespace kadrill
