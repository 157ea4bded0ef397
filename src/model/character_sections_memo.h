#pragma once
// A font's character sections (PixelFontDocument::characterSections) and their characters in one
// list, made once per set of glyph keys, custom characters and switched-on sets, and shared by
// every copy of the font that has them: an edit that changes drawn glyphs leaves them as they
// are. An edit that adds or removes a glyph key changes at most the "Custom" section by that key:
// the sections of the keys before it are carried forward by the keys that changed, so the walk
// over every glyph is paid only for a font's first sections (or a change to most of its keys).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {

// The sections of one set of keys, made once and never changed after.
struct CharacterSections {
  const std::vector<PixelFontDocument::Section>& sections() const { return body_->sections; }
  // The characters of every section, in section order (repeats stay).
  const std::vector<std::string>& characters() const { return body_->characters; }

  // The index of the first of those characters equal to the text (as stored), if any.
  std::optional<std::size_t> position(std::string_view character) const { return body_->position(character); }
  // The index of the first of the characters equal to the one at `index` (as stored).
  std::size_t firstPosition(std::size_t index) const { return body_->firstOf[index]; }
  // Where a character the lists do not hold stands among them: the index of the character it
  // comes before (the count at the end). A glyph key the fixed sets do not list is listed in the
  // "Custom" section, last, in canonical order; so a glyph cleared there keeps its place between
  // the neighbours it had, and one never drawn stands where drawing it would list it.
  std::size_t placeOf(std::string_view character) const { return body_->placeOf(character); }

  // The characters of the font's sections, in order, that have an upright glyph, the space left
  // out: the characters a spacing or kerning screen offers. Made the first time any screen asks
  // about these sections and shared from then on (held by the sections). Safe from any thread.
  static std::shared_ptr<const std::vector<std::string>> drawnCharacters(const PixelFontDocument& font);
  // drawnCharacters when some screen has made them already for these sections, else nothing
  // (nothing is made).
  static std::shared_ptr<const std::vector<std::string>> drawnAtHand(const PixelFontDocument& font);

  // The sections of the font: the ones already made for its keys when some copy of it (or an
  // equal set of keys) asked before, else made now. Safe to call from any thread.
  static std::shared_ptr<const CharacterSections> of(const PixelFontDocument& font);
  // The sections `of` would give when they are made already, else nothing (nothing is made).
  static std::shared_ptr<const CharacterSections> atHand(const PixelFontDocument& font);
  // The sections worked out from scratch, with nothing kept.
  static std::vector<PixelFontDocument::Section> make(const PixelFontDocument& font);
  // Texts by canonical equivalence.
  using CanonicalTextSet = std::unordered_set<std::string, Unicode::CanonicalHash, Unicode::CanonicalEqual>;
  // The same, and the characters that are listed whatever the glyph keys (the basic and switched-on
  // sets, the custom characters) into `fixed`: a glyph key among them adds nothing to the sections.
  static std::vector<PixelFontDocument::Section> make(const PixelFontDocument& font, CanonicalTextSet& fixed);
  // How many times sections were made through `of` in this process (instrumentation).
  static std::size_t madeCount();

 private:
  // The lists themselves. Sets of keys that differ only in keys listed whatever the keys (a letter
  // of the basic set cleared, say) have equal lists, and share one body: a change of such a key
  // costs nothing here, however many characters the font lists.
  struct Body {
    std::vector<PixelFontDocument::Section> sections;
    std::vector<std::string> characters;
    // Where each distinct character first stands, found by its bytes: an open table of positions
    // in `characters` plus one (0 is an empty slot), probed linearly from the text's hash. One
    // block for tens of thousands of characters, where a node per character would cost a font's
    // first opening an allocation each.
    std::vector<std::uint32_t> table;
    // For each character, the index of its first occurrence.
    std::vector<std::uint32_t> firstOf;
    // The characters listed whatever the glyph keys, shared by the sections carried forward.
    std::shared_ptr<const CanonicalTextSet> fixed;
    // How many sections come before the glyph keys' "Custom" section (all of them when it is missing).
    std::size_t fixedSections = 0;

    std::optional<std::size_t> position(std::string_view character) const;
    std::size_t placeOf(std::string_view character) const;
    // The "Custom" section's characters, none when it is missing.
    const std::vector<std::string>* custom() const { return fixedSections < sections.size() ? &sections.back().characters : nullptr; }
    // Whether the key stands in the lists whatever the glyph keys (so adding or removing its glyph
    // leaves them as they are).
    bool listedWhateverTheKeys(const std::string& key) const { return key == " " || fixed->count(key) != 0; }
    // The slot that holds the character, or the empty one where it would go.
    std::size_t slotOf(std::string_view character) const;
    // Fills table and firstOf for `characters`.
    void index();
    // The glyph key added to or removed from the sections (a key the fixed characters do not list,
    // so one that stands in the "Custom" section alone, once). False when the sections are not as
    // the key's change expects (the caller makes them afresh then).
    bool addKey(const std::string& key);
    bool removeKey(const std::string& key);
  };
  std::shared_ptr<const Body> body_;
  mutable std::once_flag drawnMade_;
  mutable std::vector<std::string> drawn_;
  mutable std::atomic<bool> drawnReady_{false};
  friend class CharacterSectionsShelf;
};

// A view's hold on the sections of the font it follows. Not to be shared between threads.
class CharacterSectionsMemo {
 public:
  const std::vector<PixelFontDocument::Section>& sections(const PixelFontDocument& font);
  // The characters of every section, in section order (repeats stay).
  const std::vector<std::string>& characters(const PixelFontDocument& font);
  // The index of the first of those characters equal to the text, if any.
  std::optional<std::size_t> position(const PixelFontDocument& font, std::string_view character);
  // The shared sections of the font.
  const std::shared_ptr<const CharacterSections>& shared(const PixelFontDocument& font);
  // How many times the memo took sections whose lists differ from those it held (what a view
  // built from the lists is to be built again).
  std::size_t builds() const { return builds_; }

 private:
  std::shared_ptr<const CharacterSections> held_;
  std::size_t builds_ = 0;
};

}  // namespace kadrill
