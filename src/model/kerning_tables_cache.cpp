#include "model/kerning_tables_cache.h"

#include <utility>

namespace kadrill {

KerningTablesCache& KerningTablesCache::shared() {
  static KerningTablesCache cache;
  return cache;
}

std::size_t KerningTablesCache::builds() const {
  std::lock_guard lock(mutex_);
  return builds_;
}

std::shared_ptr<const KerningLookupTables> KerningTablesCache::tables(const PixelFontDocument& font) {
  static const std::shared_ptr<const KerningLookupTables> none(&KerningLookupTables::empty(), [](const KerningLookupTables*) {});
  if (font.kerningQuarters.empty() && font.kerningClassPairs.empty()) return none;
  std::shared_ptr<const KerningLookupTables> sameClasses;
  {
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (entry->groups != font.kerningGroups || entry->classPairs != font.kerningClassPairs) continue;
      // The stored map is compared by identity: equal contents in another map are rare, and
      // comparing a million entries would cost more than sharing the new map does.
      if (!entry->pairs.sharesStorageWith(font.kerningQuarters)) {
        if (!sameClasses) sameClasses = entry->tables;
        continue;
      }
      entries_.splice(entries_.begin(), entries_, entry);
      return entries_.front().tables;
    }
  }
  // Built outside the lock: another thread may build the same tables meanwhile, and both are
  // right; the later one simply takes the front. An edit of the plain pairs alone keeps the
  // group tables and takes the document's map as it is.
  std::shared_ptr<const KerningLookupTables> built;
  if (sameClasses) {
    auto derived = std::make_shared<KerningLookupTables>(*sameClasses);
    derived->pairs = font.kerningQuarters;
    built = std::move(derived);
  } else {
    built = std::make_shared<const KerningLookupTables>(font.kerningLookupTables());
  }
  std::lock_guard lock(mutex_);
  ++builds_;
  entries_.push_front(Entry{font.kerningQuarters, font.kerningGroups, font.kerningClassPairs, built});
  while (entries_.size() > limit_) entries_.pop_back();
  return built;
}

}  // namespace kadrill
