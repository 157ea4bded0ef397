/*
 * Turns colour roles into concrete colours for a given palette. isDarkPalette decides which half
 * of a table entry applies, and studioColor makes an opaque QColor of it. The foreground shades
 * skip the table: they are the palette's WindowText with another alpha. Nothing is cached, so a
 * call with a changed palette gives the new colours at once.
 */
#include "ui/studio_colors.h"

#include <QGuiApplication>

namespace kadrill {
namespace {

struct StudioColorEntry {
  StudioColor color;
  std::string_view name;
  StudioComponents dark;
  StudioComponents light;
};

// The rows must stand in the order of the StudioColor enumerators, because entryOf uses the
// enumerator's value as the index.
constexpr StudioColorEntry studioColorTable[] = {
    {StudioColor::accent, "studioAccent", {117.0 / 255.0, 112.0 / 255.0, 1.0}, {9.0 / 255.0, 0.0, 1.0}},
    {StudioColor::background, "studioBackground", {0.075, 0.078, 0.09}, {237.0 / 255.0, 237.0 / 255.0, 239.0 / 255.0}},
    {StudioColor::panel, "studioPanel", {0.095, 0.1, 0.115}, {250.0 / 255.0, 250.0 / 255.0, 250.0 / 255.0}},
    {StudioColor::control, "studioControl", {0.15, 0.155, 0.175}, {237.0 / 255.0, 237.0 / 255.0, 239.0 / 255.0}},
    {StudioColor::surface, "studioSurface", {0.115, 0.12, 0.135}, {0.985, 0.98, 0.965}},
};

const StudioColorEntry& entryOf(StudioColor color) { return studioColorTable[static_cast<std::size_t>(color)]; }

// Weighs the components as stored, without undoing their gamma; the result serves only to compare
// two colours.
double luminance(const QColor& color) { return 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF(); }

// Replaces the alpha instead of multiplying it, so transparency the colour already had is lost.
QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

}  // namespace

std::string_view studioColorName(StudioColor color) { return entryOf(color).name; }

StudioComponents studioComponents(StudioColor color, bool dark) {
  const StudioColorEntry& entry = entryOf(color);
  return dark ? entry.dark : entry.light;
}

bool isDarkPalette(const QPalette& palette) {
  // Equal luminance counts as light.
  return luminance(palette.color(QPalette::Window)) < luminance(palette.color(QPalette::WindowText));
}

QColor studioColor(StudioColor color, const QPalette& palette) {
  const StudioComponents c = studioComponents(color, isDarkPalette(palette));
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue), 1.0f);
}

QColor studioColor(StudioColor color) { return studioColor(color, QGuiApplication::palette()); }

QColor studioForeground(StudioForeground shade, const QPalette& palette) {
  switch (shade) {
    case StudioForeground::primary:
      return studioPrimary(palette, 1.0);
    case StudioForeground::secondary:
      return studioPrimary(palette, 0.5);
    case StudioForeground::tertiary:
      return studioPrimary(palette, 0.26);
  }
  // Reached only by a value outside the enumerators.
  return studioPrimary(palette, 1.0);
}

QColor studioPrimary(const QPalette& palette, double opacity) { return withOpacity(palette.color(QPalette::WindowText), opacity); }

QColor studioMaterial(const QPalette& palette) { return withOpacity(studioColor(StudioColor::panel, palette), 0.86); }

}  // namespace kadrill
