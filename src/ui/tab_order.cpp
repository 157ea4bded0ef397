#include "ui/tab_order.h"

#include <QWidget>
#include <algorithm>

namespace kadrill {

namespace {

// Whether `widget` was put together before `owner` (is inside a part of the window made before
// the part `owner` is in). Controls made later and placed in the Tab order earlier (the cards of
// a list further down the page, built first) lie before `owner` in the chain without being so.
bool madeBefore(const QWidget* widget, const QWidget* owner) {
  std::vector<const QObject*> up;
  for (const QObject* at = owner; at; at = at->parent()) up.push_back(at);
  for (const QObject* at = widget; at; at = at->parent()) {
    const QObject* parent = at->parent();
    const auto ownersChild = std::find_if(up.begin(), up.end(), [parent](const QObject* mine) { return mine->parent() == parent; });
    if (!parent || ownersChild == up.end()) continue;
    const QObjectList& siblings = parent->children();
    return siblings.indexOf(at) <= siblings.indexOf(*ownersChild);  // the same one: an ancestor of `owner`
  }
  return true;
}

}  // namespace

void placeInTabOrder(QWidget* owner, const std::vector<QWidget*>& stops) {
  if (!owner || stops.empty()) return;
  QWidget* before = owner->previousInFocusChain();
  while (before != owner && (owner->isAncestorOf(before) || before->focusPolicy() == Qt::NoFocus || !madeBefore(before, owner)))
    before = before->previousInFocusChain();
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
