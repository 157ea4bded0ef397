#include "screens/kerning/kerning_pair_rows.h"

#include <algorithm>
#include <mutex>

#include "platform/unicode.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"

namespace kadrill {

namespace {

using PairMap = TextKeyedMap<std::int64_t>;

// The scalar that starts at `at` and the length of its UTF-8 sequence; 0 for bytes that do not
// start a well-formed scalar.
std::pair<char32_t, std::size_t> scalarAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return {0, 0};
  char32_t scalar = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    scalar = (scalar << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms and surrogates are not well formed.
  constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (scalar < least[length] || !Unicode::isValidScalar(scalar)) return {0, 0};
  return {scalar, length};
}

// The byte length of the left character of a key that isPlainKey accepts.
std::size_t leftLength(std::string_view key) { return scalarAt(key, 0).second; }

std::size_t otherKeysIn(const PairMap& pairs) {
  return static_cast<std::size_t>(std::count_if(
      pairs.begin(), pairs.end(), [](const PairMap::value_type& entry) { return !KerningPairRows::isPlainKey(entry.first); }));
}

// How the number of other keys changes from one map to the other. The usual edit changes values
// under the keys there were, and then the maps line up entry by entry and their equality passes
// over the storage they share; otherwise both are walked in step, entries they reach at one
// address passed over without a look.
std::ptrdiff_t otherKeysChange(const PairMap& before, const PairMap& after) {
  if (before.size() == after.size()) {
    bool aligned = true;
    PairMap::equal(before, after, [&aligned](const PairMap::value_type& x, const PairMap::value_type& y) {
      aligned = x.first == y.first;
      return aligned;
    });
    if (aligned) return 0;
  }
  std::ptrdiff_t change = 0;
  const auto counted = [](const std::string& key) -> std::ptrdiff_t { return KerningPairRows::isPlainKey(key) ? 0 : 1; };
  const Unicode::CanonicalLess less;
  auto a = before.begin(), b = after.begin();
  while (a != before.end() && b != after.end()) {
    if (&*a == &*b) {
      ++a, ++b;
    } else if (less(a->first, b->first)) {
      change -= counted((a++)->first);
    } else if (less(b->first, a->first)) {
      change += counted((b++)->first);
    } else {
      change += counted(b->first) - counted(a->first);
      ++a, ++b;
    }
  }
  for (; a != before.end(); ++a) change -= counted(a->first);
  for (; b != after.end(); ++b) change += counted(b->first);
  return change;
}

// The map a list last followed and its count of other keys, for the next list that opens on the
// same state: leaving the kerning tab and coming back counts nothing anew.
struct CountedMap {
  std::mutex mutex;
  PairMap pairs;
  std::size_t otherKeys = 0;
  // A count made ahead answers no one but this map, which it fills itself.
  LifetimeToken<CountedMap> lifetime{*this};
};
CountedMap& lastCounted() {
  static CountedMap counted;
  return counted;
}

std::size_t countOtherKeys(const PairMap& pairs) {
  CountedMap& last = lastCounted();
  {
    std::lock_guard lock(last.mutex);
    if (last.pairs.sharesStorageWith(pairs)) return last.otherKeys;
  }
  return otherKeysIn(pairs);
}

bool countKept(const PairMap& pairs) {
  CountedMap& last = lastCounted();
  std::lock_guard lock(last.mutex);
  return last.pairs.sharesStorageWith(pairs);
}

void keepCount(const PairMap& pairs, std::size_t otherKeys) {
  CountedMap& last = lastCounted();
  std::lock_guard lock(last.mutex);
  last.pairs = pairs;
  last.otherKeys = otherKeys;
}

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> KerningPairRows::plainSides(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto [left, leftBytes] = scalarAt(key, 0);
  if (leftBytes == 0 || leftBytes >= key.size()) return std::nullopt;
  const auto [right, rightBytes] = scalarAt(key, leftBytes);
  if (rightBytes == 0 || leftBytes + rightBytes != key.size() || !Unicode::standsAlone(left) || !Unicode::standsAlone(right))
    return std::nullopt;
  return std::pair{key.substr(0, leftBytes), key.substr(leftBytes)};
}

std::vector<KerningClassPair> KerningPairRows::ordered(std::vector<KerningClassPair> classPairs) {
  // Texts compare by their Unicode scalars, which for UTF-8 is byte order.
  std::stable_sort(classPairs.begin(), classPairs.end(), [](const KerningClassPair& a, const KerningClassPair& b) {
    if (a.left != b.left) return a.left < b.left;
    return a.right < b.right;
  });
  return classPairs;
}

void KerningPairRows::countAhead(Scheduler& background, const PixelFontDocument& font) {
  if (font.kerningQuarters.size() < countAheadFrom) return;
  // A count that fails is made again by the list that needs it.
  background.runInBackground(
      lastCounted().lifetime,
      [pairs = font.kerningQuarters] {
        if (!countKept(pairs)) keepCount(pairs, otherKeysIn(pairs));
      },
      [](const BackgroundResult<void>&) {});
}

void KerningPairRows::follow(const PixelFontDocument& font) {
  const PairMap& pairs = font.kerningQuarters;
  if (!following_ || !pairs_.sharesStorageWith(pairs)) {
    otherKeys_ = following_ ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(otherKeys_) + otherKeysChange(pairs_, pairs))
                            : countOtherKeys(pairs);
    pairs_ = pairs;
    keepCount(pairs_, otherKeys_);
    if (otherKeys_ > 0)
      listed_ = font.kerningPairs();
    else
      listed_.reset();
  }
  if (!following_ || storedClassPairs_ != font.kerningClassPairs) {
    storedClassPairs_ = font.kerningClassPairs;
    classPairs_ = ordered(storedClassPairs_);
  }
  following_ = true;
}

std::vector<KerningPairRows::Row> KerningPairRows::rows(std::size_t first, std::size_t last) const {
  std::vector<Row> out;
  last = std::min(last, size());
  if (first >= last) return out;
  out.reserve(last - first);
  const std::size_t plain = plainCount();
  if (first < plain) {
    const std::size_t end = std::min(last, plain);
    if (listed_) {
      for (std::size_t row = first; row < end; ++row) {
        const KerningPair& pair = (*listed_)[row];
        out.push_back({pair.left, pair.right, pair.value, false});
      }
    } else {
      auto entry = pairs_.nth(first);
      for (std::size_t row = first; row < end; ++row, ++entry) {
        const std::string& key = entry->first;
        const std::size_t split = leftLength(key);
        out.push_back({key.substr(0, split), key.substr(split), entry->second, false});
      }
    }
  }
  for (std::size_t row = std::max(first, plain); row < last; ++row) {
    const KerningClassPair& pair = classPairs_[row - plain];
    out.push_back({pair.left, pair.right, pair.quarters, true});
  }
  return out;
}

}  // namespace kadrill
