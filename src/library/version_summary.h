#pragma once
// What changed between two states of a font, as the short items a version's summary lists, and
// the number format those items use. Pure functions: no store, no files, any thread.

#include <optional>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill::VersionSummary {

inline constexpr const char* firstVersion = "First version";
inline constexpr const char* noChange = "No change";
inline constexpr const char* separator = " \u00B7 ";

// The change items from the previous document (nothing: the font's first version) to the current
// one, in their fixed order, at most one per kind of change; empty when no compared field differs.
std::vector<std::string> changes(const std::optional<PixelFontDocument>& previous, const PixelFontDocument& current);

// The items joined with " · ", or "No change" for none.
std::string joined(const std::vector<std::string>& items);

// The number with 0 to 2 fraction digits, rounded half to even on its shortest decimal form, a
// full stop as the separator and no grouping, whatever the process locale: 1, 0.55, 1.5, 0.12.
std::string formatNumber(double value);

}  // namespace kadrill::VersionSummary
