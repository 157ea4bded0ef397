/*
 * Counts the plain kerning pairs per character and keeps the last result in one slot shared by the
 * whole process. The slot holds the pair map beside its counts, and a lookup matches by shared
 * storage instead of comparing entries. Counting runs outside the lock, so a long count does not
 * block a lookup.
 */
#include "screens/spacing/kerning_pair_counts.h"

#include <mutex>
#include <string_view>

#include "platform/unicode.h"
#include "screens/kerning/kerning_pair_rows.h"

namespace kadrill {

namespace {

using PairMap = TextKeyedMap<std::int64_t>;

struct KeptCounts {
  std::mutex mutex;
  PairMap pairs;
  std::shared_ptr<const KerningPairCounts> counts;
};
KeptCounts& kept() {
  static KeptCounts counts;
  return counts;
}

}  // namespace

std::shared_ptr<const KerningPairCounts> KerningPairCounts::atHand(const PairMap& pairs) {
  KeptCounts& last = kept();
  // The mutex is not recursive: of() lets this lock go before it takes its own.
  std::lock_guard lock(last.mutex);
  return last.counts && last.pairs.sharesStorageWith(pairs) ? last.counts : nullptr;
}

std::shared_ptr<const KerningPairCounts> KerningPairCounts::of(const PairMap& pairs) {
  if (auto counts = atHand(pairs)) return counts;
  auto counts = std::make_shared<KerningPairCounts>();
  const auto count = [&counts](std::string_view left, std::string_view right) {
    // The pairs AV, AA and VA give A 3 and V 2. The pair's value is not read.
    ++counts->counts_[std::string(left)];
    if (right != left) ++counts->counts_[std::string(right)];
  };
  for (const auto& [key, value] : pairs) {
    // Nearly every key is two characters that stand alone; the others are split as text is.
    if (const auto sides = KerningPairRows::plainSides(key)) {
      count(sides->first, sides->second);
    } else if (const std::vector<std::string> graphemes = Unicode::graphemes(key); graphemes.size() == 2) {
      count(graphemes[0], graphemes[1]);
    }
  }
  KeptCounts& last = kept();
  std::lock_guard lock(last.mutex);
  last.pairs = pairs;
  last.counts = counts;
  // Callers share ownership, so these counts stay valid after another state takes the slot.
  return counts;
}

std::int64_t KerningPairCounts::pairsWith(const std::string& character) const {
  const auto found = counts_.find(character);
  return found == counts_.end() ? 0 : found->second;
}

}  // namespace kadrill
