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

#include "model/hasher.h"
#include "platform/unicode.h"
#include "platform/uuid.h"

namespace kadrill {

// Where in a pair a group applies.
enum class KerningSide { left, right, both };

inline constexpr std::array<KerningSide, 3> allKerningSides = {KerningSide::left, KerningSide::right, KerningSide::both};
std::string_view kerningSideName(KerningSide side);
std::optional<KerningSide> kerningSideNamed(std::string_view name);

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
