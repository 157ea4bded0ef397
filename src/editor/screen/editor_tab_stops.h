#pragma once
// Tab and Shift+Tab through an area in an order of its own rather than the window's focus chain,
// which follows the order the widgets were made in.

#include <cstddef>
#include <vector>

class QWidget;

namespace kadrill {

// Adds the widgets of `part` that Tab stops at, in the order the window's focus chain has them.
void appendTabStops(QWidget* part, std::vector<QWidget*>& into);
// The first stop from `index` on (or back, against `next`) that Tab can give the focus to now in
// `area`'s window.
QWidget* tabStopFrom(const QWidget* area, const std::vector<QWidget*>& stops, std::ptrdiff_t index, bool next);
// Where Tab (or Shift+Tab, against `next`) from `focus`, one of the area's stops, goes: the next
// stop; past the last, the rest of the window, and round to the area's first stop when there is
// nothing else. None when `focus` is no stop of the area.
QWidget* tabStopAfter(QWidget* area, const std::vector<QWidget*>& stops, QWidget* focus, bool next);

}  // namespace kadrill
