#include "model/drawn_classes.h"

#include <atomic>
#include <list>
#include <mutex>

namespace kadrill {

// The glyph tables asked about last, each with its classes. An entry follows its font: when a
// later state of the table is asked about, the entry takes it on, so it never holds an old state
// of the glyphs alive for long.
class DrawnClassesShelf {
 public:
  static DrawnClassesShelf& shared() {
    static DrawnClassesShelf shelf;
    return shelf;
  }

  std::shared_ptr<const DrawnClasses> of(const TextKeyedMap<PixelGrid>& glyphs) {
    {
      const std::lock_guard lock(mutex_);
      for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (!entry->glyphs.sharesStorageWith(glyphs)) continue;
        entries_.splice(entries_.begin(), entries_, entry);
        return entries_.front().drawn;
      }
      // The latest first: the table an edit started from is usually the one asked about last.
      for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        auto next = std::make_shared<DrawnClasses>(*entry->drawn);
        const bool followed =
            TextKeyedMap<PixelGrid>::forEachDifference(entry->glyphs, glyphs, differenceLimit, [&](const auto* before, const auto* after) {
              const bool wasDrawn = before && !before->second.isEmpty();
              const bool isDrawn = after && !after->second.isEmpty();
              if (before && after && wasDrawn == isDrawn) return;  // one key, drawn or blank as it was
              if (wasDrawn) next->count(before->first, false);
              if (isDrawn) next->count(after->first, true);
            });
        if (!followed) continue;
        entry->glyphs = glyphs;
        entry->drawn = std::move(next);
        entries_.splice(entries_.begin(), entries_, entry);
        return entries_.front().drawn;
      }
    }
    // Made outside the lock: another thread asking about another table does not wait for this.
    auto made = std::make_shared<DrawnClasses>();
    for (const auto& [key, grid] : glyphs)
      if (!grid.isEmpty()) made->count(key, true);
    const std::lock_guard lock(mutex_);
    entries_.push_front(Entry{glyphs, made});
    if (entries_.size() > capacity) entries_.pop_back();
    return made;
  }

  std::atomic<std::size_t> classed{0};

 private:
  // Enough for the fonts one session shows at once; each entry holds little of its own.
  static constexpr std::size_t capacity = 8;
  // An edit copies a few chunks of a table; a table that differs from every kept one in more
  // entries than this (another font, or a change to most glyphs) is classed afresh.
  static constexpr std::size_t differenceLimit = 2048;

  struct Entry {
    TextKeyedMap<PixelGrid> glyphs;
    std::shared_ptr<const DrawnClasses> drawn;
  };

  std::mutex mutex_;
  std::list<Entry> entries_;  // the latest asked first
};

void DrawnClasses::count(const std::string& key, bool drawn) {
  drawn ? ++drawnCount_ : --drawnCount_;
  ++DrawnClassesShelf::shared().classed;
  const std::optional<CharacterClass> characterClass = PixelFontDocument::characterClass(key);
  if (!characterClass) return;
  Keys& keys = keys_[static_cast<std::size_t>(*characterClass)];
  if (drawn) {
    keys.emplace(key, true);
  } else {
    keys.erase(key);
  }
}

std::shared_ptr<const DrawnClasses> DrawnClasses::of(const TextKeyedMap<PixelGrid>& glyphs) {
  return DrawnClassesShelf::shared().of(glyphs);
}

std::size_t DrawnClasses::classedCount() { return DrawnClassesShelf::shared().classed.load(); }

}  // namespace kadrill
