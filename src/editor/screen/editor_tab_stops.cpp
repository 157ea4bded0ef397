#include "editor/screen/editor_tab_stops.h"

#include <QWidget>
#include <algorithm>

namespace kadrill {
namespace {

bool takesTabHere(const QWidget* area, const QWidget* widget) {
  return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && widget->window() == area->window();
}

}  // namespace

void appendTabStops(QWidget* part, std::vector<QWidget*>& into) {
  if (!part) return;
  if (part->focusPolicy() & Qt::TabFocus) into.push_back(part);
  // The chain is a ring through every widget of the window.
  for (QWidget* widget = part->nextInFocusChain(); widget && widget != part; widget = widget->nextInFocusChain())
    if (part->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)) into.push_back(widget);
}

QWidget* tabStopFrom(const QWidget* area, const std::vector<QWidget*>& stops, std::ptrdiff_t index, bool next) {
  for (; index >= 0 && index < static_cast<std::ptrdiff_t>(stops.size()); index += next ? 1 : -1)
    if (QWidget* stop = stops[static_cast<std::size_t>(index)]; takesTabHere(area, stop)) return stop;
  return nullptr;
}

QWidget* tabStopAfter(QWidget* area, const std::vector<QWidget*>& stops, QWidget* focus, bool next) {
  const auto at = std::find(stops.begin(), stops.end(), focus);
  if (at == stops.end()) return nullptr;
  QWidget* target = tabStopFrom(area, stops, (at - stops.begin()) + (next ? 1 : -1), next);
  // Past the area's last stop Tab goes on to the rest of the window, and comes round to the
  // area's first stop when there is nothing else.
  for (QWidget* widget = next ? focus->nextInFocusChain() : focus->previousInFocusChain(); !target && widget && widget != focus;
       widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
    if (widget != area && !area->isAncestorOf(widget) && !widget->focusProxy() && takesTabHere(area, widget)) target = widget;
  }
  if (!target) target = tabStopFrom(area, stops, next ? 0 : static_cast<std::ptrdiff_t>(stops.size()) - 1, next);
  return target;
}

}  // namespace kadrill
