/*
 * Keeps a chosen role as a dynamic property on the widget, and a factory, installed with the first
 * role set, builds the accessible interface from it when Qt asks.
 */
#include "ui/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace kadrill {
namespace {

constexpr const char* roleProperty = "kadrillAccessibleRole";

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  // Tested for being set, not for its value, so even role 0 (NoRole) counts as a choice. Without
  // one, null leaves the widget to Qt's other factories.
  const QVariant role = widget->property(roleProperty);
  return role.isValid() ? new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt())) : nullptr;
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  static const bool installed = [] {
    QAccessible::installFactory(roleFactory);
    return true;
  }();
  (void)installed;
  // Stored as a plain int, which the factory reads with toInt and casts back.
  widget->setProperty(roleProperty, static_cast<int>(role));
}

}  // namespace kadrill
