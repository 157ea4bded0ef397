/*
 * Marks widgets with a dynamic property and answers Qt's request for their accessible interface
 * with one that is empty and invisible. Marking a widget also installs the factory that looks for
 * the mark, so the mark has to be there before Qt asks. Separately, a scoped listener stands in
 * front of Qt's accessibility update handler, drops focus events about widgets without the
 * keyboard and passes the others on. One file-wide pointer says which listener is in charge.
 */
#include "ui/accessibility_hidden.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace kadrill {
namespace {

constexpr const char* hiddenProperty = "kadrillAccessibilityHidden";

class HiddenAccessible final : public QAccessibleWidget {
 public:
  // NoRole keeps the widget from being announced as a control or a container of some kind.
  explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
  QString text(QAccessible::Text) const override { return {}; }
  // Nothing inside it is read either.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;
    return state;
  }
};

// Qt offers each object to the installed factories. Null means no answer from this one, so
// unmarked widgets and objects that are not widgets get their usual interface.
QAccessibleInterface* hiddenFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && widget->property(hiddenProperty).toBool()) return new HiddenAccessible(widget);
  return nullptr;
}

}  // namespace

void hideFromAccessibility(QWidget* widget) {
  // The static's initialiser runs on the first call only, so the factory is installed once however
  // many widgets are hidden.
  static const bool installed = [] {
    QAccessible::installFactory(hiddenFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(hiddenProperty, true);
  // A widget that is not read out must not be a Tab stop either, or the keyboard would land on
  // something silent.
  widget->setFocusPolicy(Qt::NoFocus);
}

// A widget that was never marked has no such property; the invalid QVariant reads as false.
bool isHiddenFromAccessibility(const QWidget* widget) { return widget && widget->property(hiddenProperty).toBool(); }

namespace {
// The one instance whose handler is installed, or null. The handler is a plain static function, so
// it finds its instance through this.
UnheardStrayFocus* listening = nullptr;
}  // namespace

UnheardStrayFocus::UnheardStrayFocus() {
  if (listening) return;  // one inside another: the outer one already listens
  listening = this;
  previous_ = QAccessible::installUpdateHandler(&UnheardStrayFocus::pass);
}

UnheardStrayFocus::~UnheardStrayFocus() {
  // A nested instance never installed anything, so it must not put back its own null previous_
  // while the outer one still listens.
  if (listening != this) return;
  QAccessible::installUpdateHandler(previous_);
  listening = nullptr;
}

// Events whose object is not a widget, and those of other types than Focus, go through whatever
// has the keyboard.
void UnheardStrayFocus::pass(QAccessibleEvent* event) {
  auto* widget = qobject_cast<QWidget*>(event->object());
  if (event->type() == QAccessible::Focus && widget && widget != QApplication::focusWidget()) return;
  // On to whoever listened before: the bus, when nobody else did.
  UnheardStrayFocus* self = listening;
  // updateAccessibility calls whichever handler is installed, so the earlier one is put back for
  // the length of the call; with this one still in place it would call itself without end.
  QAccessible::installUpdateHandler(self->previous_);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&UnheardStrayFocus::pass);
}

}  // namespace kadrill
