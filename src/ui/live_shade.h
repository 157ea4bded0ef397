#pragma once
// Colours that follow a switch between light and dark while the app runs. A colour is worked out
// from the palette the widget would have without it (its parent's, or the application's), so it
// is set now and set again after every palette change, once the change has reached every widget.

#include <QColor>
#include <QPalette>
#include <QSize>
#include <functional>
#include <string_view>

#include "ui/studio_colors.h"

class QAbstractButton;
class QLabel;
class QWidget;

namespace kadrill {

using ShadeOf = std::function<QColor(const QPalette&)>;

// Calls `apply` with the widget's natural palette (its parent's, or the application's) now and
// after every palette change. One follower per `key` and widget: following again under the same
// key replaces the earlier one. `apply` must change nothing when its colours are already set.
void followPalette(QWidget* widget, std::string_view key, std::function<void(const QPalette& natural)> apply);

// Sets the widget's text colour (window text and button text) to the shade now and after every
// palette change.
void followShade(QWidget* widget, ShadeOf shade);
// The same for one of the studio's foreground shades.
void followShade(QWidget* widget, StudioForeground shade);
// The same for one palette role (a background: Window, Base, …).
void followRole(QWidget* widget, QPalette::ColorRole role, ShadeOf shade);
// A button's symbol icon, tinted in the shade, tinted again after every palette change.
void followIcon(QAbstractButton* button, std::string_view symbol, ShadeOf shade);
void followIcon(QAbstractButton* button, std::string_view symbol, StudioForeground shade);
// A label showing the symbol in the shade at `size` (device-independent pixels, drawn at the
// label's pixel ratio), drawn again after every palette change. It is drawn while the label is on
// screen: a hidden label keeps a clear picture of that size until it shows.
void followSymbol(QLabel* label, std::string_view symbol, QSize size, ShadeOf shade);
// Draws the symbols of `root` that wait for their showing and will show with it (not those of a
// part hidden within it): a page made ahead of its opening draws them then, not at its opening.
void drawSymbolsAhead(QWidget* root);
// A style sheet made from the natural palette, made again after every palette change.
void followStyleSheet(QWidget* widget, std::function<QString(const QPalette& natural)> sheet);

// The shade functions of the studio's colours and foregrounds.
ShadeOf shadeOf(StudioForeground shade);
ShadeOf shadeOf(StudioColor color);
// A colour of the palette itself (PlaceholderText, Base, …).
ShadeOf shadeOf(QPalette::ColorRole role);
// A colour that is the same in light and dark.
ShadeOf fixedShade(QColor colour);

}  // namespace kadrill
