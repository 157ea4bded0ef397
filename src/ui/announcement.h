#pragma once
// Speaks a short text to assistive technology: "“H” copied", "Glyph B", "+1.25 cells".
//
// Each window has one live region: a widget that shows nothing and that assistive technology
// reads as a notification. An announcement names the region by the text and shows it anew, which
// reaches the accessibility bus as a notification that came on screen, with its text as its name.
// A screen reader speaks that at once, wherever the keyboard focus is. (This Qt has no
// announcement event of its own, and it does not pass its alert event on to the bus.)

#include <QString>

class QWidget;

namespace kadrill {

// Announces the text in the window of `speaker`; an empty text says nothing.
void announce(QWidget* speaker, const QString& text);

// The window's live region, made on the first announcement; null before.
QWidget* liveRegionOf(const QWidget* window);

}  // namespace kadrill
