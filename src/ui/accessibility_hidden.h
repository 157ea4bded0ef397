#pragma once
// Widgets that assistive technology should pass over, such as a spacer between toolbar groups:
// their accessible interface has no name, reads as invisible and shows nothing inside it.

#include <QAccessible>

class QWidget;

namespace kadrill {

// Call before the widget is first shown or asked about.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

// While one lives, assistive technology hears of no focus on a control that does not have the
// keyboard. This Qt says a list's current item is focused whenever the current item changes,
// also in a window made off the screen (a file dialog made ahead of time sets its places list's).
class UnheardStrayFocus {
 public:
  UnheardStrayFocus();
  ~UnheardStrayFocus();
  UnheardStrayFocus(const UnheardStrayFocus&) = delete;
  UnheardStrayFocus& operator=(const UnheardStrayFocus&) = delete;

 private:
  static void pass(QAccessibleEvent* event);
  QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace kadrill
