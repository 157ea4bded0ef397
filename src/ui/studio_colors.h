#pragma once
// The five studio colours, each in a dark and a light form, and the foreground shades drawn on
// them. The appearance follows the palette Qt reports: dark when its Window colour is darker
// than its WindowText colour. Widgets read the colours while they paint, so a palette change
// (which repaints them) switches every colour on screen.

#include <QColor>
#include <QPalette>
#include <array>
#include <string_view>

namespace kadrill {

enum class StudioColor { accent, background, panel, control, surface };
inline constexpr std::array<StudioColor, 5> allStudioColors = {StudioColor::accent, StudioColor::background, StudioColor::panel,
                                                               StudioColor::control, StudioColor::surface};
std::string_view studioColorName(StudioColor color);

// Red, green and blue as exact fractions; every studio colour is opaque.
struct StudioComponents {
  double red = 0;
  double green = 0;
  double blue = 0;
  friend bool operator==(const StudioComponents&, const StudioComponents&) = default;
};

StudioComponents studioComponents(StudioColor color, bool dark);

// Dark when the Window colour is darker (lower luminance) than the WindowText colour.
bool isDarkPalette(const QPalette& palette);

QColor studioColor(StudioColor color, const QPalette& palette);
// The application's palette.
QColor studioColor(StudioColor color);

// Text and symbol shades: WindowText at 100 %, 50 % and 26 %.
enum class StudioForeground { primary, secondary, tertiary };
QColor studioForeground(StudioForeground shade, const QPalette& palette);
// WindowText at the given opacity (the "primary colour at 12 %" of fills and borders).
QColor studioPrimary(const QPalette& palette, double opacity);

// What stands in for the platform's translucent blur behind capsules and sheets: the panel colour,
// translucent.
QColor studioMaterial(const QPalette& palette);

}  // namespace kadrill
