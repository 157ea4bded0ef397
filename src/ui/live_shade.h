#pragma once
// Text colours that follow a switch between light and dark while the app runs. A shade is worked
// out from the palette the widget would have without it (its parent's, or the application's), so
// it is set now and set again after every palette change, once the change has reached every
// widget.

#include <QColor>
#include <QPalette>
#include <functional>

#include "ui/studio_colors.h"

class QWidget;

namespace kadrill {

using ShadeOf = std::function<QColor(const QPalette&)>;

// Sets the widget's text colour (window text and button text) to the shade now and after every
// palette change.
void followShade(QWidget* widget, ShadeOf shade);
// The same for one of the studio's foreground shades.
void followShade(QWidget* widget, StudioForeground shade);

}  // namespace kadrill
