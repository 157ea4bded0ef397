#include "model/character_sections_memo.h"

namespace kadrill {

void CharacterSectionsMemo::follow(const PixelFontDocument& font) {
  // The keys are compared as stored: the sections list them as stored.
  const bool sameKeys =
      made_ && TextKeyedMap<PixelGrid>::equal(glyphs_, font.glyphs, [](const auto& a, const auto& b) { return a.first == b.first; });
  // The table is taken either way, so the memo never keeps an old state of the glyphs alive.
  glyphs_ = font.glyphs;
  if (sameKeys && customCharacters_ == font.customCharacters && enabledCharacterSets_ == font.enabledCharacterSets) return;
  made_ = true;
  customCharacters_ = font.customCharacters;
  enabledCharacterSets_ = font.enabledCharacterSets;
  sections_ = font.characterSections();
  characters_.clear();
  for (const PixelFontDocument::Section& section : sections_)
    characters_.insert(characters_.end(), section.characters.begin(), section.characters.end());
  firstIndex_.clear();
  for (std::size_t i = 0; i < characters_.size(); ++i) firstIndex_.emplace(characters_[i], i);
  ++builds_;
}

const std::vector<PixelFontDocument::Section>& CharacterSectionsMemo::sections(const PixelFontDocument& font) {
  follow(font);
  return sections_;
}

const std::vector<std::string>& CharacterSectionsMemo::characters(const PixelFontDocument& font) {
  follow(font);
  return characters_;
}

std::optional<std::size_t> CharacterSectionsMemo::position(const PixelFontDocument& font, std::string_view character) {
  follow(font);
  const auto found = firstIndex_.find(std::string(character));
  if (found == firstIndex_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kadrill
