#pragma once
// Widgets that assistive technology should pass over, such as a spacer between toolbar groups:
// their accessible interface has no name, reads as invisible and shows nothing inside it.

class QWidget;

namespace kadrill {

// Call before the widget is first shown or asked about.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

}  // namespace kadrill
