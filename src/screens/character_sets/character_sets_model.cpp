/*
 * Derives the rows of the character sets sheet from a font and writes a switched set back. Nothing
 * is kept between calls: rows and totalCharacters compute from the document they are given, and
 * setEnabled passes a fresh copy through withSet to the binding. A set counts as on when its name
 * is in the font's enabledCharacterSets, so rows and withSet must use the same
 * characterSetGroupName.
 */
#include "screens/character_sets/character_sets_model.h"

#include <algorithm>
#include <array>

#include "model/character_sections_memo.h"

namespace kadrill::character_sets {

// The enum's numeric value is the index, so the descriptions must stay in the order of the
// enumerators, and a new group needs its own entry here.
std::string_view setDescription(CharacterSetGroup group) {
  static constexpr std::array<std::string_view, 4> descriptions = {
      "\u0391\u2013\u03A9, \u03B1\u2013\u03C9 including the final sigma \u03C2.",
      "\u0410\u2013\u042F, \u0430\u2013\u044F \u2014 Russian alphabet.",
      "Accented Latin letters. Most can be derived from the base letters in Automation.",
      "Currency, maths, arrows and typographic punctuation.",
  };
  return descriptions[static_cast<std::size_t>(group)];
}

std::vector<SetRow> rows(const PixelFontDocument& font) {
  std::vector<SetRow> out;
  for (CharacterSetGroup group : allCharacterSetGroups) {
    const std::vector<std::string>& characters = characterSetGroupCharacters(group);
    std::string preview;
    // A set with fewer than 12 characters is shown whole. Each element is a complete string, so
    // the cut never falls inside a UTF-8 sequence.
    for (std::size_t i = 0; i < std::min(previewLength, characters.size()); ++i) preview += characters[i];
    out.push_back(SetRow{.group = group,
                         .title = std::string(characterSetGroupTitle(group)),
                         .description = std::string(setDescription(group)),
                         .count = static_cast<std::int64_t>(characters.size()),
                         .preview = std::move(preview),
                         .enabled = font.enabledCharacterSets.contains(std::string(characterSetGroupName(group)))});
  }
  return out;
}

std::int64_t totalCharacters(const PixelFontDocument& font) {
  return static_cast<std::int64_t>(CharacterSections::of(font)->characters().size());
}

// Takes the font by value, so the caller's document stays as it was and only the returned copy
// carries the change.
PixelFontDocument withSet(PixelFontDocument font, CharacterSetGroup group, bool enabled) {
  const std::string name(characterSetGroupName(group));
  if (enabled) {
    font.enabledCharacterSets.insert(name);
  } else {
    font.enabledCharacterSets.erase(name);
  }
  return font;
}

void setEnabled(const FontBinding& font, CharacterSetGroup group, bool enabled) { font.set(withSet(font.get(), group, enabled)); }

}  // namespace kadrill::character_sets
