#include "ui/tab_order.h"

#include <QWidget>

namespace kadrill {

void placeInTabOrder(QWidget* owner, const std::vector<QWidget*>& stops) {
  if (!owner || stops.empty()) return;
  QWidget* before = owner->previousInFocusChain();
  while (before != owner && (owner->isAncestorOf(before) || before->focusPolicy() == Qt::NoFocus)) before = before->previousInFocusChain();
  // Nothing before it in the window takes the keyboard: the stops keep their place among themselves.
  if (before != owner) QWidget::setTabOrder(before, stops.front());
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace kadrill
