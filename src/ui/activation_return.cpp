#include "ui/activation_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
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

constexpr const char* fallbackProperty = "kadrillFocusFallback";
constexpr const char* keepsKeyboardProperty = "kadrillKeepsKeyboardWhileDisabled";

bool takesTab(const QWidget* widget) {
  return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

QWidget* firstTabStopIn(QWidget* area) {
  if (takesTab(area)) return area;
  for (QWidget* candidate = area->nextInFocusChain(); candidate && candidate != area; candidate = candidate->nextInFocusChain())
    if (area->isAncestorOf(candidate) && takesTab(candidate)) return candidate;
  return nullptr;
}

// Gives the keyboard back to the control that had it, or to the nearest place set for it around
// where that control was; with neither, the window gives it as it would.
void returnFocus(const QPointer<QWidget>& focus, const std::vector<QPointer<QWidget>>& around) {
  if (focus && focus->isVisible() && !focus->isEnabled() && keepsKeyboardWhileDisabled(focus)) return;
  if (focus && focus->isVisible() && focus->isEnabled()) {
    if (QApplication::focusWidget() != focus) focus->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (const QPointer<QWidget>& area : around) {
    if (!area || !area->isVisible()) continue;
    if (QWidget* target = focusFallbackFor(area)) {
      if (QApplication::focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace

void setKeepsKeyboardWhileDisabled(QWidget* control, bool keeps) { control->setProperty(keepsKeyboardProperty, keeps); }

bool keepsKeyboardWhileDisabled(const QWidget* control) { return control && control->property(keepsKeyboardProperty).toBool(); }

void setFocusFallback(QWidget* area, QWidget* target) {
  area->setProperty(fallbackProperty, target ? QVariant::fromValue(QPointer<QWidget>(target)) : QVariant());
}

QWidget* focusTargetIn(QWidget* area) {
  if (!area || !area->property(fallbackProperty).isValid()) return nullptr;
  QWidget* target = area;
  // An area may name another that names its own (the library, the font's page, its editor).
  for (int depth = 0; depth < 8; ++depth) {
    const QVariant set = target->property(fallbackProperty);
    if (!set.isValid()) {
      // A control named as the place (the canvas) takes it whatever its own focus policy.
      return target->isVisible() && target->isEnabled() ? target : nullptr;
    }
    QWidget* next = set.value<QPointer<QWidget>>().data();
    if (!next) return nullptr;
    if (next == target) break;  // an area that names itself: its first control
    target = next;
  }
  if (!target->isVisible() || !target->isEnabled()) return nullptr;
  return takesTab(target) ? target : firstTabStopIn(target);
}

QWidget* focusFallbackFor(QWidget* area) {
  for (QWidget* up = area; up && !up->isWindow(); up = up->parentWidget())
    if (up->property(fallbackProperty).isValid()) return focusTargetIn(up);
  return nullptr;
}

void handFocusOn(QWidget* going) {
  QWidget* focus = going ? going->window()->focusWidget() : nullptr;
  if (!focus || (focus != going && !going->isAncestorOf(focus)) || !going->parentWidget()) return;
  if (QWidget* target = focusFallbackFor(going->parentWidget()); target && target != going && !going->isAncestorOf(target))
    target->setFocus(Qt::OtherFocusReason);
}

ActivationReturn::ActivationReturn(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
  // A control that goes away (hidden with its page, rebuilt) while it has the keyboard leaves it to
  // the window's next control, far from where the user was: the nearest screen around it that
  // says where its keyboard goes takes it instead.
  connect(qApp, &QApplication::focusChanged, this, [](QWidget* old, QWidget* now) {
    if (!old || !now || old->isVisible() || old->window() != now->window()) return;
    for (QWidget* up = old->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
      if (!up->isVisible()) continue;
      QWidget* target = focusFallbackFor(up);
      if (target && target != now && !target->isAncestorOf(now)) target->setFocus(Qt::OtherFocusReason);
      return;
    }
  });
}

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
    if (origin && origin != window) {
      Origin& remembered = origins_[window];
      remembered.window = origin;
      remembered.focus = origin->focusWidget();
      remembered.around.clear();
      if (remembered.focus)
        for (QWidget* up = remembered.focus->parentWidget(); up && up != origin; up = up->parentWidget())
          remembered.around.emplace_back(up);
    }
    return QObject::eventFilter(watched, event);
  }
  const auto found = origins_.find(window);
  if (found == origins_.end()) return QObject::eventFilter(watched, event);
  const Origin origin = found->second;
  // After the platform has said which window is active now: only a window left without the
  // activation is given one.
  QTimer::singleShot(0, this, [origin, gone = QPointer<QWidget>(window)] {
    // Nothing to give back to, or the window is back already (shown again before this turn).
    if (!origin.window || !origin.window->isVisible() || (gone && gone->isVisible())) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active != gone && active != origin.window) return;
    // Set before the activation arrives: the window then gives its keyboard to that control.
    returnFocus(origin.focus, origin.around);
    if (active != origin.window) origin.window->activateWindow();
  });
  return QObject::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_activation_return.cpp"
