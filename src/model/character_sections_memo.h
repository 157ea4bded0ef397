#pragma once
// A font's character sections (PixelFontDocument::characterSections) and their characters in one
// list, kept from one call to the next. They depend only on the set of glyph keys, the custom
// characters and the switched-on sets, so an edit that changes drawn glyphs leaves them as they
// are, and a view that asks after every stroke pays for the walk over every glyph only when a
// glyph was added or removed. Not to be shared between threads.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {

class CharacterSectionsMemo {
 public:
  const std::vector<PixelFontDocument::Section>& sections(const PixelFontDocument& font);
  // The characters of every section, in section order (repeats stay).
  const std::vector<std::string>& characters(const PixelFontDocument& font);
  // The index of the first of those characters equal to the text, if any.
  std::optional<std::size_t> position(const PixelFontDocument& font, std::string_view character);
  // How many times the sections were made (instrumentation).
  std::size_t builds() const { return builds_; }

 private:
  void follow(const PixelFontDocument& font);

  bool made_ = false;
  TextKeyedMap<PixelGrid> glyphs_;  // the latest table seen with these keys (shares storage)
  std::string customCharacters_;
  TextSet enabledCharacterSets_;
  std::vector<PixelFontDocument::Section> sections_;
  std::vector<std::string> characters_;
  std::unordered_map<std::string, std::size_t> firstIndex_;
  std::size_t builds_ = 0;
};

}  // namespace kadrill
