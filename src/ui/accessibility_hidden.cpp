#include "ui/accessibility_hidden.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace kadrill {
namespace {

constexpr const char* hiddenProperty = "kadrillAccessibilityHidden";

class HiddenAccessible final : public QAccessibleWidget {
 public:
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

QAccessibleInterface* hiddenFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && widget->property(hiddenProperty).toBool()) return new HiddenAccessible(widget);
  return nullptr;
}

}  // namespace

void hideFromAccessibility(QWidget* widget) {
  static const bool installed = [] {
    QAccessible::installFactory(hiddenFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(hiddenProperty, true);
  widget->setFocusPolicy(Qt::NoFocus);
}

bool isHiddenFromAccessibility(const QWidget* widget) { return widget && widget->property(hiddenProperty).toBool(); }

}  // namespace kadrill
