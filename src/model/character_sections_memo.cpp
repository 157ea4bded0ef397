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
    auto body = std::make_shared<CharacterSections::Body>();
    auto fixed = std::make_shared<CharacterSections::Fixed>();
    body->sections = CharacterSections::make(font, fixed->listed);
    body->fixedSections = body->sections.size();
    if (!body->sections.empty() && body->sections.back().title == customTitle) --body->fixedSections;
    for (std::size_t i = 0; i < body->fixedSections; ++i) fixed->characters.append(body->sections[i].characters);
    fixed->index();
    // The custom characters repeat as the text holds them; the glyph keys never do.
    std::unordered_set<std::string> seen;
    for (std::string& character : Unicode::graphemes(font.customCharacters))
      if (!seen.insert(character).second) fixed->repeatedCustom.insert(std::move(character));
    body->fixed = std::move(fixed);
    body->joinCharacters();
    auto sections = std::make_shared<CharacterSections>();
    sections->body_ = std::move(body);
    return sections;
  }

  // The sections of the font carried forward from those of a kept set of keys that differs from
  // the font's in a few keys (the same custom characters and switched-on sets), else nothing.
  std::shared_ptr<const CharacterSections> followed(const PixelFontDocument& font) {
    std::vector<Entry> candidates;
    {
      const std::lock_guard lock(mutex_);
      for (const Entry& entry : entries_)
        if (entry.customCharacters == font.customCharacters && entry.enabledCharacterSets == font.enabledCharacterSets)
          candidates.push_back(entry);
    }
    // Worked out outside the lock: another thread asking about other keys does not wait for this.
    for (const Entry& entry : candidates) {
      std::vector<std::pair<std::string, bool>> changes;  // the key, and whether it was added
      const bool few = TextKeyedMap<PixelGrid>::forEachDifference(entry.glyphs, font.glyphs, differenceLimit,
                                                                  [&](const auto* before, const auto* after) {
                                                                    // A key that stays as it is spelled changes nothing; the
                                                                    // sections list keys as stored, so a respelling is one
                                                                    // key out and another in.
                                                                    if (before && after && before->first == after->first) return;
                                                                    if (before) changes.emplace_back(before->first, false);
                                                                    if (after) changes.emplace_back(after->first, true);
                                                                  });
      if (!few) continue;
      std::shared_ptr<const CharacterSections::Body> body = entry.sections->body_;
      if (!std::all_of(changes.begin(), changes.end(), [&](const auto& change) { return body->listedWhateverTheKeys(change.first); })) {
        auto changed = std::make_shared<CharacterSections::Body>(*body);
        const bool carried = std::all_of(changes.begin(), changes.end(), [&](const std::pair<std::string, bool>& change) {
          return change.second ? changed->addKey(change.first) : changed->removeKey(change.first);
        });
        if (!carried) continue;
        body = std::move(changed);
      }
      auto next = std::make_shared<CharacterSections>();
      next->body_ = std::move(body);
      return next;
    }
    return nullptr;
  }

  std::atomic<std::size_t> madeCount{0};

 private:
  // Enough for the fonts one session moves between; each entry holds little of its own.
  static constexpr std::size_t capacity = 6;
  // An edit adds or removes a few keys; a set that differs from every kept one in more entries than
  // this (another font, a change to most glyphs) has its sections made afresh.
  static constexpr std::size_t differenceLimit = 2048;
  static constexpr std::string_view customTitle = "Custom";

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
    // Most characters are listed as their glyph's key is stored: those are placed by the walk of
    // forEachListedKey, the others found by the glyph table's canonical lookup.
    const CharacterList& characters = sections->characters();
    std::vector<bool> stored(characters.size(), false);
    sections->drawn_.reserve(characters.size());
    sections->forEachListedKey(font.glyphs, [&](std::size_t at, const PixelGrid&) { stored[at] = true; });
    std::size_t i = 0;
    for (auto character = characters.begin(); character != characters.end(); ++character, ++i)
      if (*character != " " && (stored[sections->firstPosition(i)] || font.glyphs.contains(*character)))
        sections->drawn_.push_back(*character);
    sections->drawnReady_.store(true, std::memory_order_release);
  });
  return {sections, &sections->drawn_};
}

std::shared_ptr<const std::vector<std::string>> CharacterSections::drawnAtHand(const PixelFontDocument& font) {
  const std::shared_ptr<const CharacterSections> sections = atHand(font);
  if (!sections || !sections->drawnReady_.load(std::memory_order_acquire)) return nullptr;
  return {sections, &sections->drawn_};
}

void CharacterSections::Fixed::index() {
  flat = characters.toVector();
  std::size_t size = 16;
  while (size < 2 * flat.size()) size *= 2;
  table.assign(size, 0);
  firstOf.clear();
  firstOf.reserve(flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) {
    std::uint32_t& slot = table[slotOf(flat[i])];
    if (slot == 0) slot = static_cast<std::uint32_t>(i + 1);
    firstOf.push_back(slot - 1);
  }
}

std::size_t CharacterSections::Fixed::slotOf(std::string_view character) const {
  const std::size_t mask = table.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(character)&mask;
  while (table[slot] != 0 && flat[table[slot] - 1] != character) slot = (slot + 1) & mask;
  return slot;
}

std::optional<std::size_t> CharacterSections::Fixed::position(std::string_view character) const {
  if (table.empty()) return std::nullopt;
  const std::uint32_t found = table[slotOf(character)];
  if (found == 0) return std::nullopt;
  return found - 1;
}

namespace {

bool canonicallyLess(std::string_view a, std::string_view b) { return Unicode::canonicalCompare(a, b) < 0; }

}  // namespace

void CharacterSections::Body::joinCharacters() {
  characters = fixed->characters;
  if (const CharacterList* keys = custom()) characters.append(*keys);
}

std::optional<std::size_t> CharacterSections::Body::position(std::string_view character) const {
  if (const std::optional<std::size_t> found = fixed->position(character)) return found;
  // "Custom" is in canonical order, and no character of it is among the fixed sections': the
  // character is among the ones canonically equal to it there, if anywhere.
  const CharacterList* keys = custom();
  if (!keys) return std::nullopt;
  std::size_t place = keys->lowerBound(character, canonicallyLess);
  for (auto at = keys->iteratorAt(place); at != keys->end() && Unicode::canonicallyEqual(*at, character); ++at, ++place)
    if (*at == character) return customStart() + place;
  return std::nullopt;
}

std::size_t CharacterSections::Body::firstPosition(std::size_t index) const {
  if (index < customStart()) return fixed->firstOf[index];
  if (fixed->repeatedCustom.empty()) return index;
  const std::string& character = characters[index];
  return fixed->repeatedCustom.count(character) != 0 ? position(character).value_or(index) : index;
}

std::size_t CharacterSections::Body::placeOf(std::string_view character) const {
  const CharacterList* keys = custom();
  if (!keys) return characters.size();
  return customStart() + keys->lowerBound(character, canonicallyLess);
}

bool CharacterSections::Body::addKey(const std::string& key) {
  if (listedWhateverTheKeys(key)) return true;
  // The "Custom" section holds the custom characters and the other keys in canonical order, and is
  // the last; the key is none of them, so it has one place there.
  if (fixedSections == sections.size()) sections.push_back(PixelFontDocument::Section{"Custom", {}});
  CharacterList& keys = sections.back().characters;
  const std::size_t place = keys.lowerBound(key, canonicallyLess);
  if (place < keys.size() && Unicode::canonicallyEqual(keys[place], key)) return false;
  keys.insert(place, key);
  joinCharacters();
  return true;
}

bool CharacterSections::Body::removeKey(const std::string& key) {
  if (listedWhateverTheKeys(key)) return true;
  if (fixedSections == sections.size()) return false;
  CharacterList& keys = sections.back().characters;
  const std::size_t place = keys.lowerBound(key, canonicallyLess);
  if (place == keys.size() || keys[place] != key) return false;
  keys.erase(place);
  if (keys.empty()) sections.pop_back();
  joinCharacters();
  return true;
}

void CharacterSections::forEachListedKey(const TextKeyedMap<PixelGrid>& glyphs,
                                         const std::function<void(std::size_t, const PixelGrid&)>& visit) const {
  // The last section lists the keys the others leave out in the glyphs' own order, so most keys
  // stand right after the one before: compared there first, a large font's keys are placed by a
  // walk through the characters in order rather than a look-up each. A key found elsewhere is
  // looked up.
  const CharacterList& all = characters();
  std::size_t next = 0;
  CharacterList::const_iterator at = all.begin();
  for (const auto& [key, grid] : glyphs) {
    std::optional<std::size_t> found;
    if (at != all.end() && *at == key) {
      found = next++;
      ++at;
    } else if ((found = position(key)) && *found >= next) {
      next = *found + 1;
      at = all.iteratorAt(next);
    }
    if (found) visit(firstPosition(*found), grid);
  }
}

std::shared_ptr<const CharacterSections> CharacterSections::of(const PixelFontDocument& font) {
  CharacterSectionsShelf& shelf = CharacterSectionsShelf::shared();
  if (auto kept = shelf.find(font)) return kept;
  std::shared_ptr<const CharacterSections> made = shelf.followed(font);
  if (!made) {
    // Made outside the lock: another thread asking about other keys does not wait for this.
    made = CharacterSectionsShelf::made(font);
    ++shelf.madeCount;
  }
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
    // Sections of other keys with the very same lists (a listed letter cleared) are, to a view,
    // the sections it held.
    if (!held_ || &current->characters() != &held_->characters()) ++builds_;
    held_ = std::move(current);
  }
  return held_;
}

const std::vector<PixelFontDocument::Section>& CharacterSectionsMemo::sections(const PixelFontDocument& font) {
  return shared(font)->sections();
}

const CharacterList& CharacterSectionsMemo::characters(const PixelFontDocument& font) { return shared(font)->characters(); }

std::optional<std::size_t> CharacterSectionsMemo::position(const PixelFontDocument& font, std::string_view character) {
  return shared(font)->position(character);
}

}  // namespace kadrill
