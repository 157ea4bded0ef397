#pragma once
// A font's character sections (PixelFontDocument::characterSections) and their characters in one
// list, made once per set of glyph keys, custom characters and switched-on sets, and shared by
// every copy of the font that has them: an edit that changes drawn glyphs leaves them as they
// are. An edit that adds or removes a glyph key changes at most the "Custom" section by that key:
// the sections of the keys before it are carried forward by the keys that changed, copying the
// one chunk of the lists the key falls in, so the walk over every glyph is paid only for a font's
// first sections (or a change to most of its keys), and a change costs the same in a font of
// 100 glyphs as in one of 50,000.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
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
  // The characters of every section, in section order (repeats stay); they share the sections'
  // chunks.
  const CharacterList& characters() const { return body_->characters; }

  // The index of the first of those characters equal to the text (as stored), if any.
  std::optional<std::size_t> position(std::string_view character) const { return body_->position(character); }
  // The index of the first of the characters equal to the one at `index` (as stored).
  std::size_t firstPosition(std::size_t index) const { return body_->firstPosition(index); }
  // Where a character the lists do not hold stands among them: the index of the character it
  // comes before (the count at the end). A glyph key the fixed sets do not list is listed in the
  // "Custom" section, last, in canonical order; so a glyph cleared there keeps its place between
  // the neighbours it had, and one never drawn stands where drawing it would list it.
  std::size_t placeOf(std::string_view character) const { return body_->placeOf(character); }
  // Each glyph key the lists hold as it is stored, with the first place they hold it, in the
  // glyphs' order; the keys they do not hold so are passed over.
  void forEachListedKey(const TextKeyedMap<PixelGrid>& glyphs, const std::function<void(std::size_t, const PixelGrid&)>& visit) const;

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
  // What stays the same for every set of keys with the same custom characters and switched-on
  // sets: the sections before "Custom" (the basic and switched-on sets), which no glyph key
  // changes, with an index of where their characters first stand.
  struct Fixed {
    // The characters listed whatever the glyph keys.
    CanonicalTextSet listed;
    // The characters of the sections before "Custom", in order.
    CharacterList characters;
    std::vector<std::string> flat;  // the same, for the index's comparisons
    // Where each distinct one of them first stands, found by its bytes: an open table of
    // positions plus one (0 is an empty slot), probed linearly from the text's hash.
    std::vector<std::uint32_t> table;
    // For each of them, the index of its first occurrence.
    std::vector<std::uint32_t> firstOf;
    // The custom characters listed more than once (as stored): the only repeats in "Custom".
    std::unordered_set<std::string> repeatedCustom;

    std::optional<std::size_t> position(std::string_view character) const;
    // The slot that holds the character, or the empty one where it would go.
    std::size_t slotOf(std::string_view character) const;
    // Fills flat, table and firstOf for `characters`.
    void index();
  };
  // The lists themselves. Sets of keys that differ only in keys listed whatever the keys (a letter
  // of the basic set cleared, say) have equal lists, and share one body: a change of such a key
  // costs nothing here, however many characters the font lists. A key the fixed sets do not list
  // changes the "Custom" section, which lists the custom characters and those keys in canonical
  // order, by the chunk it falls in.
  struct Body {
    std::vector<PixelFontDocument::Section> sections;
    CharacterList characters;
    std::shared_ptr<const Fixed> fixed;
    // How many sections come before the glyph keys' "Custom" section (all of them when it is missing).
    std::size_t fixedSections = 0;

    std::optional<std::size_t> position(std::string_view character) const;
    std::size_t firstPosition(std::size_t index) const;
    std::size_t placeOf(std::string_view character) const;
    // The "Custom" section's characters, none when it is missing.
    const CharacterList* custom() const { return fixedSections < sections.size() ? &sections.back().characters : nullptr; }
    // Where the "Custom" section begins among the characters.
    std::size_t customStart() const { return fixed->characters.size(); }
    // Whether the key stands in the lists whatever the glyph keys (so adding or removing its glyph
    // leaves them as they are).
    bool listedWhateverTheKeys(const std::string& key) const { return key == " " || fixed->listed.count(key) != 0; }
    // The glyph key added to or removed from the sections (a key the fixed characters do not list,
    // so one that stands in the "Custom" section alone, once). False when the sections are not as
    // the key's change expects (the caller makes them afresh then).
    bool addKey(const std::string& key);
    bool removeKey(const std::string& key);
    // `characters` again from the sections' chunks.
    void joinCharacters();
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
  const CharacterList& characters(const PixelFontDocument& font);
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
