#include "ui/tab_order.h"

#include <QWidget>
#include <algorithm>

namespace kadrill {

void placeInTabOrder(QWidget* owner, const std::vector<QWidget*>& stops) {
  if (!owner || stops.empty()) return;
  QWidget* before = owner->previousInFocusChain();
  while (before != owner && (owner->isAncestorOf(before) || before->focusPolicy() == Qt::NoFocus)) before = before->previousInFocusChain();
  // Nothing before it in the window takes the keyboard: the stops keep their place among themselves.
  placeAfterInTabOrder(before != owner ? before : nullptr, stops);
}

void placeAfterInTabOrder(QWidget* anchor, std::vector<QWidget*> stops) {
  std::erase_if(stops, [&stops](const QWidget* stop) {
    return std::any_of(stops.begin(), stops.end(),
                       [stop](const QWidget* other) { return other->focusProxy() && other->isAncestorOf(stop); });
  });
  if (stops.empty()) return;
  if (anchor) QWidget::setTabOrder(anchor, stops.front());
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

std::vector<QWidget*> tabStopsWithin(QWidget* area) {
  std::vector<QWidget*> stops;
  if (!area) return stops;
  if (area->focusPolicy() & Qt::TabFocus) stops.push_back(area);
  for (QWidget* inside : area->findChildren<QWidget*>())
    if (!inside->isWindow() && (inside->focusPolicy() & Qt::TabFocus)) stops.push_back(inside);
  return stops;
}

}  // namespace kadrill
