// Kerning of a document: the lookup tables built from its kerning fields, and the edits of
// plain pairs, class pairs and groups.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/pixel_font_document.h"

namespace kadrill {
namespace {

// 32 quarters are 8 whole cells, the same bound the reading of legacy whole-cell kerning clamps to
// before it multiplies by 4.
constexpr std::int64_t maxKerningQuarters = 32;

std::int64_t clampQuarters(std::int64_t quarters) { return std::clamp(quarters, -maxKerningQuarters, maxKerningQuarters); }

// Only the first byte decides, so a lone "@" counts as a reference too; an empty side does not.
bool isGroupReference(std::string_view side) { return !side.empty() && side.front() == '@'; }

bool startsWithWhiteSpace(std::string_view character) {
  const std::vector<char32_t> scalars = Unicode::scalars(character);
  return !scalars.empty() && Unicode::isWhiteSpace(scalars.front());
}

using CanonicalTextSet = std::unordered_set<std::string, Unicode::CanonicalHash, Unicode::CanonicalEqual>;

// Whether the characters of `needle` occur one after another among those of `haystack`.
bool containsText(std::string_view haystack, std::string_view needle) {
  // Comparing whole graphemes keeps a base letter from matching inside an accented one: "e" is not
  // found in "e" followed by a combining acute, though its bytes are there.
  const std::vector<std::string> hay = Unicode::graphemes(haystack);
  const std::vector<std::string> wanted = Unicode::graphemes(needle);
  // Without the empty check, an empty needle would match at the first position of any text.
  if (wanted.empty() || wanted.size() > hay.size()) return false;
  for (std::size_t start = 0; start + wanted.size() <= hay.size(); ++start) {
    const bool match = std::equal(wanted.begin(), wanted.end(), hay.begin() + static_cast<std::ptrdiff_t>(start),
                                  [](const std::string& a, const std::string& b) { return Unicode::canonicallyEqual(a, b); });
    if (match) return true;
  }
  return false;
}

}  // namespace

// Every key but those of the plain pairs, which are copied as stored, is put in NFC here, so a
// lookup in the class tables has to bring its text to NFC as well.
KerningLookupTables PixelFontDocument::kerningLookupTables(const TextKeyedMap<std::int64_t>& pairs, const std::vector<KerningGroup>& groups,
                                                           const std::vector<KerningClassPair>& classPairs) {
  KerningLookupTables tables;
  tables.pairs = pairs;

  for (const KerningClassPair& pair : classPairs) {
    // A zero pair is skipped before it can overwrite anything: with -4 and then 0 for the same
    // sides, the table keeps -4.
    if (pair.quarters == 0) continue;
    std::string key = Unicode::nfc(pair.left);
    // The separator marks where the left side ends; without it "@a" with "bc" and "@ab" with "c"
    // would both become "@abc".
    key += classPairSeparator;
    key += Unicode::nfc(pair.right);
    tables.classPairs[key] = pair.quarters;  // a later pair of the same sides wins
  }

  // Sorted in a copy, as the caller's list is const. The order matters because the first group to
  // claim a character for a position keeps it.
  std::vector<KerningGroup> ordered = groups;
  KerningGroup::orderForLookup(ordered);
  for (const KerningGroup& group : ordered) {
    const std::string reference = Unicode::nfc(group.reference());
    const bool left = kerningSideServes(group.side, false);
    const bool right = kerningSideServes(group.side, true);
    for (const std::string& member : group.memberList()) {
      const std::string key = Unicode::nfc(member);
      if (left) tables.leftClasses.try_emplace(key, reference);  // the first group keeps it
      if (right) tables.rightClasses.try_emplace(key, reference);
    }
  }
  return tables;
}

// The base itself is tried first, then numbers from 2: with "A" and "A2" taken, "A" gives "A3".
// The group given as `except` does not block its own present name.
std::string PixelFontDocument::uniqueKerningGroupName(const std::vector<KerningGroup>& groups, std::string_view base,
                                                      std::optional<Uuid> except) {
  TextSet taken;
  for (const KerningGroup& group : groups)
    if (!except || group.id != *except) taken.insert(group.name);
  std::string candidate(base);
  for (std::uint64_t number = 2; taken.count(candidate) != 0; ++number) candidate = std::string(base) + std::to_string(number);
  return candidate;
}

// The two sides are joined with nothing between them to form the key. Zero removes the pair, and
// touch() is reached only when the stored map really changed.
void PixelFontDocument::setKerning(std::int64_t quarters, std::string_view left, std::string_view right) {
  if (left.empty() || right.empty()) return;
  // Setting 40 stores 32, and setting 40 again finds 32 and returns without a touch. Clamping
  // never turns a nonzero value into zero, so the zero tests below can use the raw argument.
  const std::int64_t value = clampQuarters(quarters);
  std::string key(left);
  key += right;
  const auto it = kerningQuarters.find(key);
  if (it != kerningQuarters.end()) {
    if (quarters == 0) {
      kerningQuarters.erase(it);
    } else if (it->second == value) {
      return;
    } else {
      kerningQuarters.writableValue(it) = value;
    }
  } else {
    if (quarters == 0) return;
    kerningQuarters.emplace(std::move(key), value);
  }
  touch();
}

void PixelFontDocument::setKerningEntry(std::int64_t quarters, std::string_view left, std::string_view right) {
  if (left.empty() || right.empty()) return;
  // One group side is enough to make a class pair; only two plain sides go to the pair map, where
  // setKerning does its own clamping and touching.
  if (!isGroupReference(left) && !isGroupReference(right)) {
    setKerning(quarters, left, right);
    return;
  }
  const std::int64_t value = clampQuarters(quarters);
  auto sameSides = [left, right](const KerningClassPair& pair) {
    return Unicode::canonicallyEqual(pair.left, left) && Unicode::canonicallyEqual(pair.right, right);
  };
  // A file may hold several class pairs with these sides, and the lookup reads the last of them;
  // all of them take the edit, or the user would see no change.
  const bool present = std::any_of(kerningClassPairs.begin(), kerningClassPairs.end(), sameSides);
  if (quarters == 0) {
    if (!present) return;
    std::erase_if(kerningClassPairs, sameSides);
  } else if (!present) {
    kerningClassPairs.push_back(KerningClassPair{std::string(left), std::string(right), value});
  } else {
    // With -4 and -6 stored for the same sides, setting -6 rewrites only the first and touches
    // once; if all of them hold -6 already, the document stays untouched.
    bool changed = false;
    for (KerningClassPair& pair : kerningClassPairs) {
      if (sameSides(pair) && pair.quarters != value) {
        pair.quarters = value;
        changed = true;
      }
    }
    if (!changed) return;
  }
  touch();
}

std::vector<KerningPair> PixelFontDocument::kerningPairs() const {
  std::vector<KerningPair> out;
  for (const auto& [key, value] : kerningQuarters) {
    std::vector<std::string> characters = Unicode::graphemes(key);
    // A joined key shows its two sides only if it splits into exactly two graphemes. "AV" does;
    // "A" joined with a combining acute is a single grapheme and is left out of the list, though
    // it stays in the map.
    if (characters.size() != 2) continue;
    out.push_back(KerningPair{std::move(characters[0]), std::move(characters[1]), value});
  }
  std::sort(out.begin(), out.end(), [](const KerningPair& a, const KerningPair& b) {
    const int byLeft = Unicode::canonicalCompare(a.left, b.left);
    return byLeft != 0 ? byLeft < 0 : Unicode::canonicalCompare(a.right, b.right) < 0;
  });
  return out;
}

std::optional<KerningGroup> PixelFontDocument::kerningGroupContaining(std::string_view character, bool rightPosition) const {
  const KerningGroup* firstCandidate = nullptr;
  for (const KerningGroup& group : kerningGroups) {
    if (!kerningSideServes(group.side, rightPosition) || !containsText(group.members, character)) continue;
    // A group for this position alone wins at once, even over an earlier one that serves both; the
    // first of those is only the fallback.
    if (group.side != KerningSide::both) return group;
    if (!firstCandidate) firstCandidate = &group;
  }
  if (firstCandidate) return *firstCandidate;
  return std::nullopt;
}

std::optional<PixelFontDocument::MisplacedGroup> PixelFontDocument::misplacedKerningGroup(std::string_view left,
                                                                                          std::string_view right) const {
  // The left side is checked first, so when both sides are misplaced only the left one is
  // reported.
  for (const bool rightPosition : {false, true}) {
    const std::string_view side = rightPosition ? right : left;
    if (!isGroupReference(side)) continue;
    for (const KerningGroup& group : kerningGroups) {
      if (!Unicode::canonicallyEqual(group.reference(), side)) continue;
      if (!kerningSideServes(group.side, rightPosition)) return MisplacedGroup{group, rightPosition};
      // Only the first group with this reference counts; a later one of the same name does not
      // excuse a wrong side.
      break;
    }
  }
  return std::nullopt;
}

// A plain side stands for itself, while a reference that no group answers to expands to nothing.
std::vector<std::string> PixelFontDocument::expandKerningSide(std::string_view side) const {
  if (!isGroupReference(side)) return {std::string(side)};
  for (const KerningGroup& group : kerningGroups)
    if (Unicode::canonicallyEqual(group.reference(), side)) return group.memberList();
  return {};
}

namespace {

// The pointer leads into the vector, so it holds only until groups are added or removed.
KerningGroup* groupWithId(std::vector<KerningGroup>& groups, const Uuid& id) {
  const auto it = std::find_if(groups.begin(), groups.end(), [&id](const KerningGroup& group) { return group.id == id; });
  return it == groups.end() ? nullptr : &*it;
}

}  // namespace

void PixelFontDocument::renameKerningGroup(const Uuid& id, std::string_view wanted) {
  KerningGroup* group = groupWithId(kerningGroups, id);
  if (!group) return;
  std::string name = uniqueKerningGroupName(kerningGroups, KerningGroup::cleanName(wanted), id);
  // A name that differs only in its canonical spelling counts as unchanged and is not stored.
  if (Unicode::canonicallyEqual(name, group->name)) return;
  // The reference follows from the name, so the old one has to be taken before the name is
  // replaced, or the class pairs below could no longer be matched to the group.
  const std::string oldReference = group->reference();
  group->name = std::move(name);
  const std::string newReference = group->reference();
  for (KerningClassPair& pair : kerningClassPairs) {
    if (Unicode::canonicallyEqual(pair.left, oldReference)) pair.left = newReference;
    if (Unicode::canonicallyEqual(pair.right, oldReference)) pair.right = newReference;
  }
  touch();
}

void PixelFontDocument::setKerningGroupSide(KerningSide side, const Uuid& id) {
  KerningGroup* group = groupWithId(kerningGroups, id);
  if (!group || group->side == side) return;
  group->side = side;
  // A copy is needed: setKerningGroupMembers clears the group's own text before it reads its
  // argument, so a view of that text would not survive. Going through it also takes these
  // characters from the groups already on the new side, and does the touch.
  const std::string members = group->members;
  setKerningGroupMembers(members, id);
}

void PixelFontDocument::setKerningGroupMembers(std::string_view members, const Uuid& id) {
  KerningGroup* group = groupWithId(kerningGroups, id);
  if (!group) return;
  // Looked up in a hash set: a list of many thousand members costs what its length does.
  CanonicalTextSet kept;
  group->members.clear();
  for (std::string& character : Unicode::graphemes(members)) {
    // "A A@B" becomes "AB": the space, the repeated "A" and the "@" are dropped, and the order of
    // first appearance stays.
    if (character == "@" || startsWithWhiteSpace(character) || kept.count(character) != 0) continue;
    // Appended before the move into the set below, which leaves the character without its text.
    group->members += character;
    kept.insert(std::move(character));
  }

  for (KerningGroup& other : kerningGroups) {
    // Only groups of exactly the same side give up characters. A left group and one for both sides
    // may share a character, and kerningGroupContaining then prefers the left group.
    if (&other == group || other.side != group->side) continue;
    std::string remaining;
    for (const std::string& character : other.memberList())
      if (kept.count(character) == 0) remaining += character;
    other.members = std::move(remaining);
  }
  touch();
}

void PixelFontDocument::removeKerningGroup(const Uuid& id) {
  const KerningGroup* group = groupWithId(kerningGroups, id);
  if (!group) return;
  // Copied first, because the erase below invalidates `group` and the class pairs are matched by
  // this text afterwards.
  const std::string reference = group->reference();
  std::erase_if(kerningGroups, [&id](const KerningGroup& g) { return g.id == id; });
  std::erase_if(kerningClassPairs, [&reference](const KerningClassPair& pair) {
    return Unicode::canonicallyEqual(pair.left, reference) || Unicode::canonicallyEqual(pair.right, reference);
  });
  touch();
}

namespace {

using GroupsByReference = std::unordered_map<std::string, const KerningGroup*, Unicode::CanonicalHash, Unicode::CanonicalEqual>;

// The first group of each reference, as pairs find them.
GroupsByReference groupsByReference(const std::vector<KerningGroup>& groups) {
  // The map points into the given vector, which must stay unchanged while the map is in use.
  GroupsByReference found;
  for (const KerningGroup& group : groups) found.try_emplace(group.reference(), &group);
  return found;
}

// Whether the font's kerning uses the class pair: every group side names a group with members
// that is kept for that side.
bool takesEffect(const KerningClassPair& pair, const GroupsByReference& groups) {
  if (pair.quarters == 0) return false;
  for (const bool rightPosition : {false, true}) {
    const std::string& side = rightPosition ? pair.right : pair.left;
    // A plain character needs no group, so it cannot keep the pair from taking effect.
    if (!isGroupReference(side)) continue;
    const auto found = groups.find(side);
    if (found == groups.end() || found->second->members.empty() || !kerningSideServes(found->second->side, rightPosition)) return false;
  }
  return true;
}

}  // namespace

// Compares this document with an earlier state, leaving out the losses of the group `id`. If "AB"
// and "BC" are groups of one side and the first is set to "ABC", the second is reported as having
// lost "BC", and nonzero class pairs that took effect through it as stranded.
PixelFontDocument::KerningGroupsChange PixelFontDocument::kerningGroupsChangeSince(const PixelFontDocument& before, const Uuid& id) const {
  KerningGroupsChange change;
  std::unordered_map<Uuid, const KerningGroup*, UuidHash> now;
  for (const KerningGroup& group : kerningGroups) now.try_emplace(group.id, &group);
  for (const KerningGroup& group : before.kerningGroups) {
    // Matched by id, so a renamed group is still compared; it is reported under its earlier
    // reference. Groups that no longer exist are passed over.
    const auto found = now.find(group.id);
    if (group.id == id || found == now.end()) continue;
    const std::vector<std::string> kept = found->second->memberList();
    const CanonicalTextSet keptSet(kept.begin(), kept.end());
    std::string lost;
    for (const std::string& member : group.memberList())
      if (keptSet.count(member) == 0) lost += member;
    if (!lost.empty()) change.taken.push_back({group.reference(), std::move(lost)});
  }
  // The present class pairs are tested against both sets of groups. A pair that had no effect with
  // the earlier groups is not reported, nor is one that has since been removed.
  const GroupsByReference then = groupsByReference(before.kerningGroups);
  const GroupsByReference groups = groupsByReference(kerningGroups);
  for (const KerningClassPair& pair : kerningClassPairs)
    if (takesEffect(pair, then) && !takesEffect(pair, groups)) change.stranded.push_back(pair);
  return change;
}

}  // namespace kadrill
