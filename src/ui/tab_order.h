#pragma once
// A widget made joins the end of its window's Tab order, after every control the window made
// before it: rows that a list makes as it scrolls would follow the rest of the window instead of
// the rows above them.

#include <vector>

class QWidget;

namespace kadrill {

// Puts `stops` in this order in their window's Tab order, right after the last control that Tab
// reaches before `owner` (the list that holds them), so that Tab goes from the control before the
// list down its rows.
void placeInTabOrder(QWidget* owner, const std::vector<QWidget*>& stops);
// Puts `stops` in this order right after `anchor` in their window's Tab order. A control whose
// focus goes to a part of itself (a spin box to its field) takes that part along: the part is not
// placed on its own.
void placeAfterInTabOrder(QWidget* anchor, std::vector<QWidget*> stops);

}  // namespace kadrill
