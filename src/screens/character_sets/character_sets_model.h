#pragma once
// What the character sets sheet shows and writes, without a window: one row per additional set
// (title, description, size, the first characters, whether the font has it on) and the number of
// characters the font lists. Switching a set reads the whole font, changes only its set list and
// writes it back once; the date is the store's business.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/font_store_values.h"
#include "model/character_set_group.h"
#include "model/pixel_font_document.h"

namespace kadrill::character_sets {

// How many characters a row's preview shows.
inline constexpr std::size_t previewLength = 12;

struct SetRow {
  CharacterSetGroup group = CharacterSetGroup::greek;
  std::string title;
  std::string description;
  std::int64_t count = 0;  // the set's characters
  std::string preview;     // its first characters, joined
  bool enabled = false;
  friend bool operator==(const SetRow&, const SetRow&) = default;
};

std::string_view setDescription(CharacterSetGroup group);
// One row per set, in the sets' order.
std::vector<SetRow> rows(const PixelFontDocument& font);
// Every character of every section of the font's character list.
std::int64_t totalCharacters(const PixelFontDocument& font);

// The font with the set switched on or off; nothing else changes.
PixelFontDocument withSet(PixelFontDocument font, CharacterSetGroup group, bool enabled);
// Reads the font, switches the set and writes the font back once.
void setEnabled(const FontBinding& font, CharacterSetGroup group, bool enabled);

}  // namespace kadrill::character_sets
