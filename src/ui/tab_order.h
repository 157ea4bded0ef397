#pragma once
// A widget made joins the end of its window's Tab order, after every control the window made
// before it: rows that a list makes as it scrolls would follow the rest of the window instead of
// the rows above them.

#include <vector>

class QWidget;

namespace kadrill {

// Puts `stops` in this order in their window's Tab order, right after the last control before
// `owner` (the list that holds them) in the order the window's widgets were put together, so that
// Tab goes from the control above the list down its rows.
void placeInTabOrder(QWidget* owner, const std::vector<QWidget*>& stops);
// Puts `stops` in this order right after `anchor` in their window's Tab order. A control whose
// focus goes to a part of itself (a spin box to its field) takes that part along: the part is not
// placed on its own.
void placeAfterInTabOrder(QWidget* anchor, std::vector<QWidget*> stops);
// The widgets inside `area` (and the area itself) that Tab may stop at, in the order the area was
// put together (each widget before the widgets inside it, and those before the widgets made after
// it): the order they show in, for an area that lays them out as it makes them.
std::vector<QWidget*> tabStopsWithin(QWidget* area);

}  // namespace kadrill
