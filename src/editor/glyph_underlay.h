#pragma once
// Which letter of the same font lies faintly under each edited glyph, and whether it is hidden,
// kept in the user's settings for every font. The key of a glyph is the font id's text, "|" and
// the glyph key; upright and italic drawings share it. Both settings hold one JSON text each, so
// a glyph key such as "/" is a key inside that text and never a path of the settings file.

#include <optional>
#include <string>
#include <string_view>

#include "platform/uuid.h"

namespace kadrill {

class Settings;

namespace GlyphUnderlay {

std::string key(std::string_view glyph, const Uuid& fontID);
// The stored letter; absent when there is none or the stored map is unreadable.
std::optional<std::string> letter(const Settings& settings, std::string_view glyph, const Uuid& fontID);
// Stores the letter (none removes it), then clears the glyph's hidden mark. An unreadable map is
// replaced as a whole.
void setLetter(Settings& settings, const std::optional<std::string>& letter, std::string_view glyph, const Uuid& fontID);
bool isHidden(const Settings& settings, std::string_view glyph, const Uuid& fontID);
// Adds the key to the hidden list or removes it; the list stays sorted and free of repeats.
void setHidden(Settings& settings, bool hidden, std::string_view glyph, const Uuid& fontID);

}  // namespace GlyphUnderlay
}  // namespace kadrill
