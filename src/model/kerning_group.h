#pragma once
// The kerning values a document stores beside its plain pairs: named groups of characters and
// pairs in which one or both sides stand for a group ("@" and the group's name). Texts compare
// and hash by canonical equivalence.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/hasher.h"
#include "model/persistent_map.h"
#include "platform/unicode.h"
#include "platform/uuid.h"

namespace kadrill {

// Where in a pair a group applies.
enum class KerningSide { left, right, both };

inline constexpr std::array<KerningSide, 3> allKerningSides = {KerningSide::left, KerningSide::right, KerningSide::both};
std::string_view kerningSideName(KerningSide side);
std::optional<KerningSide> kerningSideNamed(std::string_view name);
// Whether a group of the side applies on the left of a pair, or (`rightPosition`) on its right.
inline bool kerningSideServes(KerningSide side, bool rightPosition) {
  return side == KerningSide::both || side == (rightPosition ? KerningSide::right : KerningSide::left);
}

struct KerningLookupTables;

// Feeds the canonical form of a text, so that canonically equivalent texts hash alike.
inline void hashText(Hasher& hasher, std::string_view text) { hasher.combine(Unicode::CanonicalHash{}(text)); }

struct KerningGroup {
  Uuid id = Uuid::random();
  std::string name;
  std::string members;  // one member per character, in order
  KerningSide side = KerningSide::both;

  friend bool operator==(const KerningGroup& a, const KerningGroup& b) {
    return a.id == b.id && Unicode::canonicallyEqual(a.name, b.name) && Unicode::canonicallyEqual(a.members, b.members) && a.side == b.side;
  }
  void hash(Hasher& hasher) const;

  // "@" and the name: the form in which pairs refer to the group.
  std::string reference() const { return "@" + name; }
  // The members, one text per character, in order; repeats and spaces stay.
  std::vector<std::string> memberList() const;

  // Puts side-specific groups before `both` groups, each kind keeping its order (stable).
  static void orderForLookup(std::vector<KerningGroup>& groups);
  // The kerning of left character L followed by right character R, in quarter cells: the plain
  // pair, else character against the right group, else the left group against the character,
  // else group against group, else 0.
  static std::int64_t lookupKerning(std::string_view left, std::string_view right, const KerningLookupTables& tables);
  // Without "@" and white space, at most 24 characters; "group" when nothing remains.
  static std::string cleanName(std::string_view text);
  // A pair argument: two tokens separated by spaces, or exactly two characters.
  static std::optional<std::pair<std::string, std::string>> splitPairSpec(std::string_view text);
};

struct KerningClassPair {
  std::string left;   // one character or a group reference
  std::string right;  // one character or a group reference
  std::int64_t quarters = 0;

  friend bool operator==(const KerningClassPair& a, const KerningClassPair& b) {
    return Unicode::canonicallyEqual(a.left, b.left) && Unicode::canonicallyEqual(a.right, b.right) && a.quarters == b.quarters;
  }
  void hash(Hasher& hasher) const {
    hashText(hasher, left);
    hashText(hasher, right);
    hasher.combine(quarters);
  }
};

// Separates the two sides of a class-pair key.
inline constexpr std::string_view classPairSeparator = "\x1F";

// What the lookup reads, built from one state of a document's kerning. The plain pairs are the
// document's own map (a copy that shares its storage), so building costs the groups and class
// pairs only, however many pairs a font has. Every other key is held in its NFC form, so that
// the lookup needs one hash probe per step whatever form its texts come in.
struct KerningLookupTables {
  PersistentMap<std::string, std::int64_t, Unicode::CanonicalLess> pairs;  // pair key → quarters, zeros included
  std::unordered_map<std::string, std::int64_t> classPairs;                // left, U+001F, right → quarters ≠ 0
  std::unordered_map<std::string, std::string> leftClasses;                // character → group reference
  std::unordered_map<std::string, std::string> rightClasses;               // character → group reference

  // The shared record of four empty maps.
  static const KerningLookupTables& empty();
};

// One listed plain pair with its value; never stored.
struct KerningPair {
  std::string left;   // one character
  std::string right;  // one character
  std::int64_t value = 0;

  friend bool operator==(const KerningPair& a, const KerningPair& b) {
    return Unicode::canonicallyEqual(a.left, b.left) && Unicode::canonicallyEqual(a.right, b.right) && a.value == b.value;
  }
  void hash(Hasher& hasher) const {
    hashText(hasher, left);
    hashText(hasher, right);
    hasher.combine(value);
  }
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::KerningGroup> {
  std::size_t operator()(const kadrill::KerningGroup& group) const noexcept {
    kadrill::Hasher hasher;
    group.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};

template <>
struct std::hash<kadrill::KerningClassPair> {
  std::size_t operator()(const kadrill::KerningClassPair& pair) const noexcept {
    kadrill::Hasher hasher;
    pair.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};

template <>
struct std::hash<kadrill::KerningPair> {
  std::size_t operator()(const kadrill::KerningPair& pair) const noexcept {
    kadrill::Hasher hasher;
    pair.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
