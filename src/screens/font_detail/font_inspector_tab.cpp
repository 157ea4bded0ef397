/*
 * Answers lookups about the inspector tabs from two constant tables indexed by the enum's value,
 * and picks the panel's movement from whether a tab was open before and is open after.
 */
#include "screens/font_detail/font_inspector_tab.h"

namespace kadrill {

namespace {

// Rows follow the order of FontInspectorTab's enumerators: kerning has value 2 and reads the third
// row. Reordering the enum means reordering both tables.
constexpr std::array<FontInspectorTabInfo, 6> tabInfos = {{
    {"Settings", "slider.horizontal.3", "Grid, coverage, pixel shape and metrics", "Settings"},
    {"Spacing", "arrow.right.and.line.vertical.and.arrow.left", "Set the margins of a single glyph against a control string", "Spacing"},
    {"Kerning", "arrow.left.and.right.square", "Adjust the spacing of individual letter pairs", "Kerning"},
    {"Automation", "wand.and.stars", "Apply an operation to many glyphs at once", "Automation"},
    {"Versions", "clock.arrow.circlepath", "Save a snapshot, or go back to an earlier one", "Versions"},
    {"Export", "square.and.arrow.up", "Save as TTF, OTF, WOFF or a web preview", "Export"},
}};

constexpr std::array<std::string_view, 6> tabNames = {"settings", "spacing", "kerning", "automation", "versions", "export"};

}  // namespace

// at() throws std::out_of_range for a value cast from outside the enum.
std::string_view fontInspectorTabName(FontInspectorTab tab) { return tabNames.at(static_cast<std::size_t>(tab)); }

std::optional<FontInspectorTab> fontInspectorTabNamed(std::string_view name) {
  // Comparing through fontInspectorTabName keeps both directions in step; case counts, so "Export"
  // finds nothing.
  for (FontInspectorTab tab : allFontInspectorTabs)
    if (fontInspectorTabName(tab) == name) return tab;
  return std::nullopt;
}

const FontInspectorTabInfo& fontInspectorTabInfo(FontInspectorTab tab) { return tabInfos.at(static_cast<std::size_t>(tab)); }

InspectorAnimation inspectorAnimation(std::optional<FontInspectorTab> from, std::optional<FontInspectorTab> to, bool reduceMotion) {
  if (reduceMotion) return {};
  if (!from && to) return {InspectorAnimation::Curve::easeOut, 0.18};
  if (from && !to) return {InspectorAnimation::Curve::easeIn, 0.13};
  // Kerning to export lands here, as does none to none: no curve, 0 seconds.
  return {};
}

}  // namespace kadrill
