/*
 * Finds the kerning of two characters in tables it is handed, and turns texts into side names,
 * group names, member lists and pair arguments. The lookup changes nothing and goes from the most
 * specific entry to the least, stopping at the first hit. Names and pair arguments are cut by
 * grapheme, so a letter and its combining marks count as one character.
 */
#include "model/kerning_group.h"

#include <algorithm>

namespace kadrill {

std::string_view kerningSideName(KerningSide side) {
  switch (side) {
    case KerningSide::left:
      return "left";
    case KerningSide::right:
      return "right";
    case KerningSide::both:
      return "both";
  }
  return "both";
}

std::optional<KerningSide> kerningSideNamed(std::string_view name) {
  // The match is exact, so "Left" gives nullopt. A new side must also join allKerningSides to be
  // found here.
  for (KerningSide side : allKerningSides)
    if (kerningSideName(side) == name) return side;
  return std::nullopt;
}

// Feeds the fields that operator== compares; hashing one it ignores would let equal groups hash
// differently.
void KerningGroup::hash(Hasher& hasher) const {
  for (std::uint8_t byte : id.bytes) hasher.combine(byte);
  hashText(hasher, name);
  hashText(hasher, members);
  hashText(hasher, kerningSideName(side));
}

}  // namespace kadrill

namespace kadrill {
namespace {

bool startsWithWhiteSpace(std::string_view character) {
  const std::vector<char32_t> scalars = Unicode::scalars(character);
  return !scalars.empty() && Unicode::isWhiteSpace(scalars.front());
}

template <typename Map>
const typename Map::mapped_type* find(const Map& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<std::string> KerningGroup::memberList() const { return Unicode::graphemes(members); }

void KerningGroup::orderForLookup(std::vector<KerningGroup>& groups) {
  // Sides both, left, both, right come out as left, right, both, both.
  std::stable_partition(groups.begin(), groups.end(), [](const KerningGroup& group) { return group.side != KerningSide::both; });
}

std::int64_t KerningGroup::lookupKerning(std::string_view left, std::string_view right, const KerningLookupTables& tables) {
  if (tables.pairs.empty() && tables.classPairs.empty()) return 0;
  // A plain pair ends the lookup even when its value is 0, so a stored zero overrides the groups.
  std::string pairKey(left);
  pairKey += right;
  // The pair map orders its keys by canonical equivalence: any spelling finds the entry.
  if (const auto pair = tables.pairs.find(pairKey); pair != tables.pairs.end()) return pair->second;
  if (tables.classPairs.empty()) return 0;

  // The class maps compare bytes, so both characters must be in NFC before they are probed.
  const std::string leftKey = Unicode::nfc(left);
  const std::string rightKey = Unicode::nfc(right);
  const std::string* rightGroup = find(tables.rightClasses, rightKey);
  const std::string* leftGroup = find(tables.leftClasses, leftKey);
  // U+001F starts no composition, so joining NFC pieces around it gives the NFC of the whole.
  auto classPair = [&tables](const std::string& a, const std::string& b) {
    std::string key = a;
    key += classPairSeparator;
    key += b;
    return find(tables.classPairs, key);
  };
  // With A in @caps on the left and V in @diag on the right, the probes are A with @diag, @caps
  // with V, then @caps with @diag. A miss falls through to the next.
  if (rightGroup)
    if (const std::int64_t* value = classPair(leftKey, *rightGroup)) return *value;
  if (leftGroup)
    if (const std::int64_t* value = classPair(*leftGroup, rightKey)) return *value;
  if (leftGroup && rightGroup)
    if (const std::int64_t* value = classPair(*leftGroup, *rightGroup)) return *value;
  return 0;
}

std::string KerningGroup::cleanName(std::string_view text) {
  constexpr std::size_t maxCharacters = 24;
  std::string out;
  std::size_t count = 0;
  for (const std::string& character : Unicode::graphemes(text)) {
    // Skipped characters do not count towards the limit.
    if (character == "@" || startsWithWhiteSpace(character)) continue;
    if (count == maxCharacters) break;
    out += character;
    ++count;
  }
  return out.empty() ? "group" : out;
}

std::optional<std::pair<std::string, std::string>> KerningGroup::splitPairSpec(std::string_view text) {
  // Split by characters, so that a space carrying a combining mark is no separator.
  std::vector<std::string> characters = Unicode::graphemes(text);
  if (std::find(characters.begin(), characters.end(), " ") != characters.end()) {
    std::vector<std::string> pieces(1);
    for (std::string& character : characters) {
      if (character != " ") {
        pieces.back() += character;
      } else if (!pieces.back().empty()) {
        // A new piece opens only after a filled one, so leading and repeated spaces add none. A
        // trailing space leaves one empty piece, dropped below: " A  @caps " gives "A" and
        // "@caps".
        pieces.emplace_back();
      }
    }
    if (pieces.back().empty()) pieces.pop_back();
    if (pieces.size() != 2) return std::nullopt;
    return std::pair{std::move(pieces[0]), std::move(pieces[1])};
  }
  // Without a space, "AV" splits into "A" and "V", while "A" or "@caps" gives nullopt.
  if (characters.size() != 2) return std::nullopt;
  return std::pair{std::move(characters[0]), std::move(characters[1])};
}

const KerningLookupTables& KerningLookupTables::empty() {
  static const KerningLookupTables tables;
  return tables;
}

}  // namespace kadrill
