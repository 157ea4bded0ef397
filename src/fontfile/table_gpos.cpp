// 'GPOS' — glyph positioning, version 1.0: the document's kerning as one pair-adjustment lookup
// (x advance of the first glyph only) that the 'kern' feature of the default script points to.
// Group kerning is expanded into the glyph pairs it covers, each pair taking the value the
// document's own kerning lookup gives it, so an explicit pair always wins over a group. Every pair
// is written as a pair-set record (PairPos format 1); no class-based subtable is written.

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"
#include "model/character_key.h"
#include "platform/bits.h"
#include "platform/unicode.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

struct SecondGlyph {
  std::int64_t glyph = 0;
  std::int64_t xAdvance = 0;
};

// One pair set: a first glyph and its pairs, sorted by second glyph.
struct PairSet {
  std::int64_t firstGlyph = 0;
  std::vector<SecondGlyph> pairs;
};

// A subtable is closed before its counted size would reach this many bytes.
constexpr std::int64_t subtableSizeLimit = 60001;
// The bytes counted for a subtable before its first pair set: posFormat, coverageOffset, the two
// value formats and pairSetCount.
constexpr std::int64_t subtableHeaderSize = 10;
// The most pairs one pair set may hold so that a subtable holding it alone still reaches its
// coverage table with a 16-bit offset: 10 + 2 + (2 + 4 × n) ≤ 65535.
constexpr std::size_t maxPairsPerSet = 16380;
// Lookup types: pair adjustment, and the extension that reaches a subtable with a 32-bit offset.
constexpr std::uint16_t pairAdjustment = 2;
constexpr std::uint16_t extensionPositioning = 9;
// ValueRecord format: X_ADVANCE only.
constexpr std::uint16_t xAdvanceOnly = 0x0004;

// The glyph of one kerning side: the side as a glyph key is one scalar, and it has a glyph. A
// decomposed "é" kerns the glyph of "é"; a side of several scalars kerns nothing.
std::optional<std::int64_t> sideGlyph(const std::string& side, const std::unordered_map<char32_t, std::int64_t>& glyphMap) {
  const std::vector<char32_t> scalars = Unicode::scalars(CharacterKey::normalized(side));
  if (scalars.size() != 1) return std::nullopt;
  const auto found = glyphMap.find(scalars.front());
  if (found == glyphMap.end()) return std::nullopt;
  return found->second;
}

// Pair sets with at most maxPairsPerSet pairs, in first glyph order. A larger set is cut into
// consecutive pieces of the same first glyph; a full piece counts more than the subtable limit,
// so the split below puts each piece in a subtable of its own.
std::vector<PairSet> pairSets(const std::map<std::int64_t, std::vector<SecondGlyph>>& byFirst) {
  std::vector<PairSet> sets;
  for (const auto& [first, unsorted] : byFirst) {
    std::vector<SecondGlyph> pairs = unsorted;
    std::stable_sort(pairs.begin(), pairs.end(), [](const SecondGlyph& a, const SecondGlyph& b) { return a.glyph < b.glyph; });
    for (std::size_t start = 0; start < pairs.size(); start += maxPairsPerSet) {
      const std::size_t end = std::min(pairs.size(), start + maxPairsPerSet);
      sets.push_back({first, std::vector<SecondGlyph>(pairs.begin() + static_cast<std::ptrdiff_t>(start),
                                                      pairs.begin() + static_cast<std::ptrdiff_t>(end))});
    }
  }
  return sets;
}

// Runs of pair sets, one per subtable: a subtable is closed before its counted size (10 bytes,
// then 4 × n + 6 per first glyph of n pairs) would reach 60001, but never empty.
std::vector<std::pair<std::size_t, std::size_t>> subtableRuns(const std::vector<PairSet>& sets) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::int64_t running = subtableHeaderSize;
  std::size_t first = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::int64_t size = 4 * static_cast<std::int64_t>(sets[i].pairs.size()) + 6;
    if (i > first && running + size >= subtableSizeLimit) {
      runs.emplace_back(first, i);
      first = i;
      running = subtableHeaderSize;
    }
    running += size;
  }
  if (first < sets.size()) runs.emplace_back(first, sets.size());
  return runs;
}

// PairPosFormat1 for the pair sets [begin, end).
Bytes pairPosSubtable(const std::vector<PairSet>& sets, std::size_t begin, std::size_t end) {
  const auto k = static_cast<std::int64_t>(end - begin);
  std::vector<Bytes> pairSetTables;
  std::int64_t pairSetsLength = 0;
  for (std::size_t i = begin; i < end; ++i) {
    Bytes set;
    Data::appendBigEndianUInt16(set, static_cast<std::uint16_t>(sets[i].pairs.size()));  // pairValueCount
    for (const SecondGlyph& pair : sets[i].pairs) {
      Data::appendBigEndianUInt16(set, FieldLimits::uint16(pair.glyph, Limit::glyphs));                                    // secondGlyph
      Data::appendBigEndianInt16(set, static_cast<std::int16_t>(Saturating::clamp(pair.xAdvance, INT16_MIN, INT16_MAX)));  // valueRecord1
    }
    pairSetsLength += static_cast<std::int64_t>(set.size());
    pairSetTables.push_back(std::move(set));
  }

  Bytes table;
  Data::appendBigEndianUInt16(table, 1);                                                                   // posFormat
  Data::appendBigEndianUInt16(table, FieldLimits::uint16(10 + 2 * k + pairSetsLength, Limit::tableSize));  // coverageOffset
  Data::appendBigEndianUInt16(table, xAdvanceOnly);                                                        // valueFormat1
  Data::appendBigEndianUInt16(table, 0);                                                                   // valueFormat2
  Data::appendBigEndianUInt16(table, FieldLimits::uint16(k, Limit::tableSize));                            // pairSetCount
  std::int64_t offset = 10 + 2 * k;
  for (const Bytes& set : pairSetTables) {
    Data::appendBigEndianUInt16(table, FieldLimits::uint16(offset, Limit::tableSize));  // pairSetOffsets[i]
    offset += static_cast<std::int64_t>(set.size());
  }
  for (const Bytes& set : pairSetTables) Data::appendBytes(table, set);
  // Coverage format 1: the first glyphs, ascending.
  Data::appendBigEndianUInt16(table, 1);                              // coverageFormat
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(k));  // glyphCount
  for (std::size_t i = begin; i < end; ++i) {
    Data::appendBigEndianUInt16(table, FieldLimits::uint16(sets[i].firstGlyph, Limit::glyphs));  // glyphArray[i]
  }
  return table;
}

// The one Lookup. Its subtable offsets are 16 bits from the Lookup's start; when the subtables
// would not all start within that reach, each is wrapped in an ExtensionPosFormat1 record, which
// the Lookup can reach, and which reaches its subtable with a 32-bit offset.
Bytes lookupTable(const std::vector<Bytes>& subtables) {
  const auto s = static_cast<std::int64_t>(subtables.size());
  const std::int64_t headerSize = 6 + 2 * s;
  std::int64_t lastOffset = headerSize;
  for (std::size_t i = 0; i + 1 < subtables.size(); ++i) lastOffset += static_cast<std::int64_t>(subtables[i].size());
  const bool extended = lastOffset > UINT16_MAX;

  Bytes table;
  Data::appendBigEndianUInt16(table, extended ? extensionPositioning : pairAdjustment);  // lookupType
  Data::appendBigEndianUInt16(table, 0);                                                 // lookupFlag
  Data::appendBigEndianUInt16(table, FieldLimits::uint16(s, Limit::tableSize));          // subTableCount
  if (!extended) {
    std::int64_t offset = headerSize;
    for (const Bytes& subtable : subtables) {
      Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(offset));  // subtableOffsets[i]
      offset += static_cast<std::int64_t>(subtable.size());
    }
  } else {
    constexpr std::int64_t extensionSize = 8;
    for (std::int64_t i = 0; i < s; ++i) {
      Data::appendBigEndianUInt16(table, FieldLimits::uint16(headerSize + extensionSize * i, Limit::tableSize));  // subtableOffsets[i]
    }
    // From each extension record to its subtable: past the records after it, then the subtables before.
    std::int64_t before = 0;
    for (std::int64_t i = 0; i < s; ++i) {
      Data::appendBigEndianUInt16(table, 1);                                                                        // posFormat
      Data::appendBigEndianUInt16(table, pairAdjustment);                                                           // extensionLookupType
      Data::appendBigEndianUInt32(table, FieldLimits::uint32(extensionSize * (s - i) + before, Limit::tableSize));  // extensionOffset
      before += static_cast<std::int64_t>(subtables[static_cast<std::size_t>(i)].size());
    }
  }
  for (const Bytes& subtable : subtables) Data::appendBytes(table, subtable);
  return table;
}

}  // namespace

std::optional<Bytes> TrueTypeBuilder::writeGposTable(const std::vector<CharacterMapEntry>& entries) const {
  // 1. Nothing to kern.
  if (doc.kerningQuarters.empty() && doc.kerningClassPairs.empty()) return std::nullopt;

  // 2. The glyph map; a later entry for a scalar replaces an earlier one.
  std::unordered_map<char32_t, std::int64_t> glyphMap;
  for (const CharacterMapEntry& entry : entries) glyphMap[entry.scalar] = entry.glyphID;

  // 3. The lookup tables the screen's kerning reads too.
  const KerningLookupTables tables = doc.kerningLookupTables();

  // 4–6. Candidate keys, held in NFC so that canonically equal spellings are one key; a std::set
  // of UTF-8 texts is in code point order.
  std::set<std::string> candidates;
  const auto insert = [&candidates](const std::string& left, const std::string& right) {
    std::string key = Unicode::nfc(left);
    key += classPairSeparator;
    key += Unicode::nfc(right);
    candidates.insert(std::move(key));
  };
  for (const KerningPair& pair : doc.kerningPairs()) insert(pair.left, pair.right);
  for (const KerningClassPair& classPair : doc.kerningClassPairs) {
    if (classPair.quarters == 0) continue;
    const std::vector<std::string> lefts = doc.expandKerningSide(classPair.left);
    const std::vector<std::string> rights = doc.expandKerningSide(classPair.right);
    for (const std::string& left : lefts) {
      for (const std::string& right : rights) insert(left, right);
    }
  }

  // 7. Resolve every key to its glyph pair and value.
  const std::int64_t unit = unitsPerCell();
  std::map<std::int64_t, std::vector<SecondGlyph>> byFirst;
  for (const std::string& key : candidates) {
    const std::size_t separator = key.find(classPairSeparator);
    if (separator == std::string::npos || key.find(classPairSeparator, separator + 1) != std::string::npos) continue;
    const std::string left = key.substr(0, separator);
    const std::string right = key.substr(separator + 1);
    const std::int64_t value = KerningGroup::lookupKerning(left, right, tables);
    if (value == 0) continue;
    const std::optional<std::int64_t> first = sideGlyph(left, glyphMap);
    const std::optional<std::int64_t> second = sideGlyph(right, glyphMap);
    if (!first || !second) continue;
    byFirst[*first].push_back({*second, Saturating::mul(value, unit) / 4});
  }
  // 8.
  if (byFirst.empty()) return std::nullopt;

  // 9–12. Pair sets by first glyph, split into subtables.
  const std::vector<PairSet> sets = pairSets(byFirst);
  std::vector<Bytes> subtables;
  for (const auto& [begin, end] : subtableRuns(sets)) subtables.push_back(pairPosSubtable(sets, begin, end));

  // 13–17. Header, ScriptList, FeatureList, LookupList.
  Bytes scriptList;
  Data::appendBigEndianUInt16(scriptList, 1);       // scriptCount
  Data::appendTag(scriptList, "DFLT");              // scriptTag
  Data::appendBigEndianUInt16(scriptList, 8);       // scriptOffset
  Data::appendBigEndianUInt16(scriptList, 4);       // Script: defaultLangSysOffset
  Data::appendBigEndianUInt16(scriptList, 0);       // Script: langSysCount
  Data::appendBigEndianUInt16(scriptList, 0);       // LangSys: lookupOrderOffset (reserved)
  Data::appendBigEndianUInt16(scriptList, 0xFFFF);  // LangSys: requiredFeatureIndex, none
  Data::appendBigEndianUInt16(scriptList, 1);       // LangSys: featureIndexCount
  Data::appendBigEndianUInt16(scriptList, 0);       // LangSys: featureIndices[0]

  Bytes featureList;
  Data::appendBigEndianUInt16(featureList, 1);  // featureCount
  Data::appendTag(featureList, "kern");         // featureTag
  Data::appendBigEndianUInt16(featureList, 8);  // featureOffset
  Data::appendBigEndianUInt16(featureList, 0);  // Feature: featureParamsOffset
  Data::appendBigEndianUInt16(featureList, 1);  // Feature: lookupIndexCount
  Data::appendBigEndianUInt16(featureList, 0);  // Feature: lookupListIndices[0]

  Bytes lookupList;
  Data::appendBigEndianUInt16(lookupList, 1);  // lookupCount
  Data::appendBigEndianUInt16(lookupList, 4);  // lookupOffsets[0]
  Data::appendBytes(lookupList, lookupTable(subtables));

  constexpr std::uint16_t headerSize = 10;
  const auto featureListOffset = static_cast<std::uint16_t>(headerSize + scriptList.size());
  const auto lookupListOffset = static_cast<std::uint16_t>(featureListOffset + featureList.size());
  Bytes table;
  Data::appendBigEndianUInt16(table, 1);                  // majorVersion
  Data::appendBigEndianUInt16(table, 0);                  // minorVersion
  Data::appendBigEndianUInt16(table, headerSize);         // scriptListOffset
  Data::appendBigEndianUInt16(table, featureListOffset);  // featureListOffset
  Data::appendBigEndianUInt16(table, lookupListOffset);   // lookupListOffset
  Data::appendBytes(table, scriptList);
  Data::appendBytes(table, featureList);
  Data::appendBytes(table, lookupList);
  return table;
}

}  // namespace kadrill
