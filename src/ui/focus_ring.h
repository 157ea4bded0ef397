#pragma once
// How every control shows that it has the keyboard focus: a ring in the accent colour, 2 pixels
// wide, with a 1-pixel line of the window's background inside it, so that it stands out on an
// accent-filled capsule as on a dark tile. It lies just outside the control where there is room,
// and on the control's edge where its surroundings leave none.
//
// The application draws the ring around whichever widget has the focus, whatever paints that
// widget (a style, a style sheet or the widget's own paint event), so no control can be focused
// unseen. A widget whose focus lies on one of its parts (the current tile of a grid, the current
// card of a list) says so and draws the ring around that part itself, with paintFocusRing.

#include <QColor>
#include <QRect>
#include <QRectF>

class QApplication;
class QPainter;
class QPainterPath;
class QPalette;
class QWidget;

namespace kadrill {

inline constexpr double focusRingWidth = 2;
// From the control's edge to the ring's outer edge: the background line and the ring.
inline constexpr int focusRingReach = 3;

QColor focusRingColor(const QPalette& palette);

// Paints the ring around `shape` (a rounded rectangle in the painter's coordinates): the
// background line on the rectangle's edge and outside it, the accent ring outside that. The
// caller leaves focusRingReach pixels of room around the shape, or passes a shape inset by that.
void paintFocusRing(QPainter& painter, const QRectF& shape, double radius, const QPalette& palette);
// The same ring around any outline (a slanted cell, a circle), in the painter's coordinates.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QPalette& palette);

// Draws the ring around the focused widget of every window from now on. Called once, when the
// application is set up.
void installFocusRing(QApplication& application);

// A widget that shows its focus on a part of itself with paintFocusRing: the application's ring
// leaves it alone.
void setDrawsOwnFocus(QWidget* widget, bool own = true);
bool drawsOwnFocus(const QWidget* widget);
// Draws the ring around `shown`, an ancestor of `widget`, while `widget` has the focus: the box a
// plain text field sits in is what the user sees as the control. The field's own edges then lie
// clear of the ring, so what the field repaints on its own (the text cursor's blinking) is not
// drawn over by the ring again.
void setFocusRingAround(QWidget* widget, QWidget* shown);
// The widget the ring lies around while `widget` has the focus: the widget itself, or the
// ancestor named with setFocusRingAround.
QWidget* focusRingTarget(QWidget* widget);
// The corner radius of the ring around the widget (the widget's own rounding plus the reach);
// without one, the ring follows a capsule for a control lower than 30 pixels, else a radius of 8.
void setFocusRingRadius(QWidget* widget, double radius);

// Scrolls the scroll areas around `widget` so that `part` of it (in its coordinates) shows, with
// room for the ring: what the arrows move to in a grid comes into view.
void bringIntoView(QWidget* widget, const QRect& part);

// The part of the widget that its scroll areas and panels let show, in its window's coordinates
// (whatever lies over it there).
QRect shownPart(const QWidget* widget);

// The ring widget of the window, while it shows (for tests: where the ring is drawn).
QWidget* focusRingOf(const QWidget* window);

}  // namespace kadrill
