#pragma once
// The drawn upright glyphs of a font by character class: where a sample text finds a drawn
// character to stand in for one the font has not drawn (PixelFontDocument::drawableText).
//
// Made once per glyph table and carried forward to the tables that follow it: copies of a font
// share their glyph storage, so the state after an edit is found from the one before by the
// glyphs the edit changed. On a font of tens of thousands of glyphs whose "A" is empty, every
// edit then costs the glyphs it changed, not a walk over all of them.

#include <array>
#include <cstddef>
#include <memory>

#include "model/pixel_font_document.h"

namespace kadrill {

class DrawnClasses {
 public:
  using CharacterClass = PixelFontDocument::CharacterClass;
  // Glyph keys in the glyph table's order; the values mean nothing.
  using Keys = TextKeyedMap<bool>;

  // The drawn keys of the class, in the glyph table's order.
  const Keys& keys(CharacterClass characterClass) const { return keys_[static_cast<std::size_t>(characterClass)]; }
  // How many glyphs are drawn, whether their key has a class or not.
  std::size_t drawnCount() const { return drawnCount_; }

  // The classes of the table's drawn glyphs. The tables asked about last are kept with their
  // classes; a table that follows one of them (an edited copy) is worked out from it by what
  // differs. Safe to call from any thread.
  static std::shared_ptr<const DrawnClasses> of(const TextKeyedMap<PixelGrid>& glyphs);
  // How many glyph keys have been classed in this process (instrumentation).
  static std::size_t classedCount();

 private:
  friend class DrawnClassesShelf;
  // Counts the glyph under the key in or out.
  void count(const std::string& key, bool drawn);

  std::array<Keys, 4> keys_;
  std::size_t drawnCount_ = 0;
};

}  // namespace kadrill
