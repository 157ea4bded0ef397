#pragma once
// Symbols sit a little low in their boxes; OpticalCentre lifts one towards its optical centre:
// every symbol by one unit, a few by an extra amount of their own.

#include <QPointF>
#include <string_view>

namespace kadrill::OpticalCentre {

// The extra lift of the symbol in units; 0 for a symbol without one.
double nudge(std::string_view systemName);
// The offset to draw the symbol at: 0 across, −(nudge + 1) × unit down (that is, upwards).
QPointF offset(std::string_view systemName, double unit);

}  // namespace kadrill::OpticalCentre
