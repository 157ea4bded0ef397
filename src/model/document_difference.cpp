#include "model/document_difference.h"

#include <algorithm>
#include <iterator>

#include "model/document_fields.h"

namespace kadrill {

namespace {
// How many entries of the chunks two tables do not share are paired before the tables are walked
// whole instead.
constexpr std::size_t pairedLimit = 4096;
}  // namespace

std::vector<std::string> differingGlyphKeys(const TextKeyedMap<PixelGrid>& before, const TextKeyedMap<PixelGrid>& after) {
  using Table = TextKeyedMap<PixelGrid>;
  std::vector<std::string> keys;
  if (before.sharesStorageWith(after)) return keys;
  // The usual edit changes grids under the keys there were: then the two tables line up entry by
  // entry, and the map's equality, which passes over the storage they share, sees only the
  // entries of the chunks the edit copied.
  bool aligned = true;
  if (before.size() == after.size()) {
    Table::equal(before, after, [&](const Table::value_type& x, const Table::value_type& y) {
      if (x.first != y.first) {
        aligned = false;
        return false;
      }
      if (!(x.second == y.second)) keys.push_back(x.first);
      return true;
    });
    if (aligned) return keys;
    keys.clear();
  }
  // Keys came or went: the tables are paired by key past the chunks they share, so an edit that
  // added or removed a glyph costs the chunks it copied...
  const bool few = Table::forEachDifference(before, after, pairedLimit, [&](const Table::value_type* x, const Table::value_type* y) {
    if (x && y && x->second == y->second) return;
    keys.push_back(x ? x->first : y->first);
  });
  if (few) return keys;
  keys.clear();
  // ...and tables apart in many entries are walked in step by key. An entry both reach at one
  // address lies in storage they share and is equal without a look at its grid.
  const Unicode::CanonicalLess less;
  auto a = before.begin(), b = after.begin();
  while (a != before.end() && b != after.end()) {
    if (&*a == &*b) {
      ++a, ++b;
    } else if (less(a->first, b->first)) {
      keys.push_back((a++)->first);
    } else if (less(b->first, a->first)) {
      keys.push_back((b++)->first);
    } else {
      if (!(a->second == b->second)) keys.push_back(a->first);
      ++a, ++b;
    }
  }
  for (; a != before.end(); ++a) keys.push_back(a->first);
  for (; b != after.end(); ++b) keys.push_back(b->first);
  return keys;
}

template <typename Value>
TextKeyedMap<Value> sharingStorageWith(const TextKeyedMap<Value>& base, const TextKeyedMap<Value>& wanted) {
  if (base.sharesStorageWith(wanted)) return wanted;
  const Unicode::CanonicalLess less;
  std::vector<std::string> gone;
  std::vector<const typename TextKeyedMap<Value>::value_type*> set;
  auto a = base.begin(), b = wanted.begin();
  while (a != base.end() || b != wanted.end()) {
    if (b == wanted.end() || (a != base.end() && less(a->first, b->first))) {
      gone.push_back((a++)->first);
    } else if (a == base.end() || less(b->first, a->first)) {
      set.push_back(&*b++);
    } else {
      if (&*a == &*b) {  // storage the two share
      } else if (a->first != b->first) {
        gone.push_back(a->first);
        set.push_back(&*b);
      } else if (!(a->second == b->second)) {
        set.push_back(&*b);
      }
      ++a, ++b;
    }
  }
  TextKeyedMap<Value> made = base;
  for (const std::string& key : gone) made.erase(key);
  for (const auto* entry : set) made.insert_or_assign(entry->first, entry->second);
  return made;
}

template TextKeyedMap<PixelGrid> sharingStorageWith(const TextKeyedMap<PixelGrid>&, const TextKeyedMap<PixelGrid>&);
template TextKeyedMap<std::int64_t> sharingStorageWith(const TextKeyedMap<std::int64_t>&, const TextKeyedMap<std::int64_t>&);

void shareStorageWith(const PixelFontDocument& base, PixelFontDocument& document) {
  document.glyphs = sharingStorageWith(base.glyphs, document.glyphs);
  document.italicGlyphs = sharingStorageWith(base.italicGlyphs, document.italicGlyphs);
  document.leftBearingQuarters = sharingStorageWith(base.leftBearingQuarters, document.leftBearingQuarters);
  document.rightBearingQuarters = sharingStorageWith(base.rightBearingQuarters, document.rightBearingQuarters);
  document.monospaceShifts = sharingStorageWith(base.monospaceShifts, document.monospaceShifts);
  document.kerningQuarters = sharingStorageWith(base.kerningQuarters, document.kerningQuarters);
}

DocumentDifference DocumentDifference::between(const PixelFontDocument& before, const PixelFontDocument& after) {
  DocumentDifference difference;
  difference.otherFields = !equalBesideGlyphs(before, after);
  // Each table's keys are in the tables' order: merged, each key once.
  const Unicode::CanonicalLess less;
  DocumentFields::forEach([&](const auto& field) {
    if constexpr (DocumentFields::roleOf<decltype(field)> == DocumentFields::Role::glyphTable) {
      std::vector<std::string> keys = differingGlyphKeys(field.of(before), field.of(after));
      if (keys.empty()) return;
      std::vector<std::string> merged;
      merged.reserve(difference.glyphKeys.size() + keys.size());
      std::merge(difference.glyphKeys.begin(), difference.glyphKeys.end(), keys.begin(), keys.end(), std::back_inserter(merged), less);
      merged.erase(std::unique(merged.begin(), merged.end(), [&](const auto& x, const auto& y) { return !less(x, y); }), merged.end());
      difference.glyphKeys = std::move(merged);
    }
  });
  return difference;
}

}  // namespace kadrill
