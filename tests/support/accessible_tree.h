#pragma once
// What assistive technology can reach: the application's accessible tree walked from its root,
// asked whether any part of a widget lies in it.

#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace kadrill::test_support {

inline bool reachesWidget(QAccessibleInterface* node, const QWidget* target, int depth = 0) {
  if (!node || depth > 64) return false;
  if (auto* widget = qobject_cast<QWidget*>(node->object()); widget && (widget == target || target->isAncestorOf(widget))) return true;
  for (int i = 0; i < node->childCount(); ++i)
    if (reachesWidget(node->child(i), target, depth + 1)) return true;
  return false;
}

// Whether the widget or anything inside it is in the application's accessible tree.
inline bool accessibleFromApplication(const QWidget* widget) {
  return reachesWidget(QAccessible::queryAccessibleInterface(QApplication::instance()), widget);
}

}  // namespace kadrill::test_support
