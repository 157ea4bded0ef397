#include "model/character_sections_memo.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <mutex>

namespace kadrill {

// The few sets of keys asked about last, each with the sections made for it. Each keeps the
// latest glyph table seen with its keys: copies of one font share the table's storage, so the
// keys of a copy are compared in time that grows with the chunks an edit touched, not with the
// glyphs.
class CharacterSectionsShelf {
 public:
  static CharacterSectionsShelf& shared() {
    static CharacterSectionsShelf shelf;
    return shelf;
  }

  std::shared_ptr<const CharacterSections> find(const PixelFontDocument& font) {
    const std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (!sameKeys(*entry, font)) continue;
      // The newest table is kept, so an old state of the glyphs is not held alive here.
      entry->glyphs = font.glyphs;
      entries_.splice(entries_.begin(), entries_, entry);
      return entries_.front().sections;
    }
    return nullptr;
  }

  void keep(const PixelFontDocument& font, std::shared_ptr<const CharacterSections> sections) {
    const std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (!sameKeys(*entry, font)) continue;
      entries_.erase(entry);
      break;
    }
    entries_.push_front(Entry{font.glyphs, font.customCharacters, font.enabledCharacterSets, std::move(sections)});
    if (entries_.size() > capacity) entries_.pop_back();
  }

  static std::shared_ptr<const CharacterSections> made(const PixelFontDocument& font) {
    auto sections = std::make_shared<CharacterSections>();
    sections->sections = CharacterSections::make(font);
    std::size_t count = 0;
    for (const PixelFontDocument::Section& section : sections->sections) count += section.characters.size();
    sections->characters.reserve(count);
    for (const PixelFontDocument::Section& section : sections->sections)
      sections->characters.insert(sections->characters.end(), section.characters.begin(), section.characters.end());
    std::size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    sections->slots_.assign(slots, 0);
    sections->firstOf_.reserve(count);
    for (std::size_t i = 0; i < sections->characters.size(); ++i) {
      std::uint32_t& slot = sections->slots_[sections->slotOf(sections->characters[i])];
      if (slot == 0) slot = static_cast<std::uint32_t>(i + 1);
      sections->firstOf_.push_back(slot - 1);
    }
    return sections;
  }

  std::atomic<std::size_t> madeCount{0};

 private:
  // Enough for the fonts one session moves between; each entry holds little of its own.
  static constexpr std::size_t capacity = 6;

  struct Entry {
    TextKeyedMap<PixelGrid> glyphs;
    std::string customCharacters;
    TextSet enabledCharacterSets;
    std::shared_ptr<const CharacterSections> sections;
  };

  static bool sameKeys(const Entry& entry, const PixelFontDocument& font) {
    // The keys are compared as stored: the sections list them as stored.
    return entry.customCharacters == font.customCharacters && entry.enabledCharacterSets == font.enabledCharacterSets &&
           TextKeyedMap<PixelGrid>::equal(entry.glyphs, font.glyphs, [](const auto& a, const auto& b) { return a.first == b.first; });
  }

  std::mutex mutex_;
  std::list<Entry> entries_;  // the latest asked first
};

std::shared_ptr<const std::vector<std::string>> CharacterSections::drawnCharacters(const PixelFontDocument& font) {
  const std::shared_ptr<const CharacterSections> sections = of(font);
  // Which characters have a glyph depends on the glyph keys alone, and sections are made per set
  // of keys: one list serves every font the sections serve.
  std::call_once(sections->drawnMade_, [&] {
    // Most characters are listed as their glyph's key is stored: those are found by their bytes
    // in the index the sections already hold, the others by the glyph table's canonical lookup.
    const std::vector<std::string>& characters = sections->characters;
    std::vector<bool> stored(characters.size(), false);
    sections->drawn_.reserve(characters.size());
    for (const auto& [key, grid] : font.glyphs)
      if (const std::optional<std::size_t> found = sections->position(key)) stored[*found] = true;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const std::string& character = characters[i];
      if (character != " " && (stored[sections->firstOf_[i]] || font.glyphs.contains(character))) sections->drawn_.push_back(character);
    }
    sections->drawnReady_.store(true, std::memory_order_release);
  });
  return {sections, &sections->drawn_};
}

std::shared_ptr<const std::vector<std::string>> CharacterSections::drawnAtHand(const PixelFontDocument& font) {
  const std::shared_ptr<const CharacterSections> sections = atHand(font);
  if (!sections || !sections->drawnReady_.load(std::memory_order_acquire)) return nullptr;
  return {sections, &sections->drawn_};
}

std::size_t CharacterSections::slotOf(std::string_view character) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(character) & mask;
  while (slots_[slot] != 0 && characters[slots_[slot] - 1] != character) slot = (slot + 1) & mask;
  return slot;
}

std::optional<std::size_t> CharacterSections::position(std::string_view character) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t found = slots_[slotOf(character)];
  if (found == 0) return std::nullopt;
  return found - 1;
}

std::shared_ptr<const CharacterSections> CharacterSections::of(const PixelFontDocument& font) {
  CharacterSectionsShelf& shelf = CharacterSectionsShelf::shared();
  if (auto kept = shelf.find(font)) return kept;
  // Made outside the lock: another thread asking about other keys does not wait for this.
  std::shared_ptr<const CharacterSections> made = CharacterSectionsShelf::made(font);
  ++shelf.madeCount;
  shelf.keep(font, made);
  return made;
}

std::shared_ptr<const CharacterSections> CharacterSections::atHand(const PixelFontDocument& font) {
  return CharacterSectionsShelf::shared().find(font);
}

std::size_t CharacterSections::madeCount() { return CharacterSectionsShelf::shared().madeCount.load(); }

const std::shared_ptr<const CharacterSections>& CharacterSectionsMemo::shared(const PixelFontDocument& font) {
  std::shared_ptr<const CharacterSections> current = CharacterSections::of(font);
  if (current != held_) {
    held_ = std::move(current);
    ++builds_;
  }
  return held_;
}

const std::vector<PixelFontDocument::Section>& CharacterSectionsMemo::sections(const PixelFontDocument& font) {
  return shared(font)->sections;
}

const std::vector<std::string>& CharacterSectionsMemo::characters(const PixelFontDocument& font) { return shared(font)->characters; }

std::optional<std::size_t> CharacterSectionsMemo::position(const PixelFontDocument& font, std::string_view character) {
  return shared(font)->position(character);
}

}  // namespace kadrill
