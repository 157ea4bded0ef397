#pragma once
// The tools the font home screen shows in its inspector panel, their toolbar texts, and how a
// change of the open tab is animated.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kadrill {

// `export_` is the tab whose raw value is "export" (the plain word is reserved in C++).
enum class FontInspectorTab : std::uint8_t { settings, spacing, kerning, automation, versions, export_ };
inline constexpr std::array<FontInspectorTab, 6> allFontInspectorTabs = {FontInspectorTab::settings, FontInspectorTab::spacing,
                                                                         FontInspectorTab::kerning,  FontInspectorTab::automation,
                                                                         FontInspectorTab::versions, FontInspectorTab::export_};

// The raw value: "settings", "spacing", "kerning", "automation", "versions", "export".
std::string_view fontInspectorTabName(FontInspectorTab tab);
// Exactly the raw values above give a tab; any other text gives none.
std::optional<FontInspectorTab> fontInspectorTabNamed(std::string_view name);

// What the toolbar shows for a tab.
struct FontInspectorTabInfo {
  std::string_view label;               // beside the symbol while the tab is open
  std::string_view symbol;              // symbol image name
  std::string_view help;                // tool tip
  std::string_view accessibilityLabel;  // the toggle's accessible name
};
const FontInspectorTabInfo& fontInspectorTabInfo(FontInspectorTab tab);

// How the panel moves when the open tab changes.
struct InspectorAnimation {
  enum class Curve : std::uint8_t { none, easeOut, easeIn };
  Curve curve = Curve::none;
  double seconds = 0;
  friend bool operator==(const InspectorAnimation&, const InspectorAnimation&) = default;
};

// Opening eases out over 0.18 s and closing eases in over 0.13 s; switching between two tabs,
// "closing" a closed panel and every change under reduced motion happen at once.
InspectorAnimation inspectorAnimation(std::optional<FontInspectorTab> from, std::optional<FontInspectorTab> to, bool reduceMotion);

}  // namespace kadrill
