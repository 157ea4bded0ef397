#pragma once
// The edge-cut bits of one cell. A cell owns only its left edge (bit 1, towards (x − 1, y)) and
// its top edge (bit 2, towards (x, y − 1)); its right and bottom edges belong to its neighbours.

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace kadrill {

struct PixelCuts {
  std::uint8_t rawValue = 0;

  constexpr PixelCuts() = default;
  constexpr explicit PixelCuts(std::uint8_t raw) : rawValue(raw) {}
  constexpr PixelCuts(std::initializer_list<PixelCuts> flags) {
    for (PixelCuts flag : flags) rawValue |= flag.rawValue;
  }

  static const PixelCuts left;
  static const PixelCuts top;

  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr bool contains(PixelCuts other) const { return (rawValue & other.rawValue) == other.rawValue; }
  constexpr bool isSubset(PixelCuts of) const { return (rawValue & ~of.rawValue) == 0; }
  constexpr bool isDisjoint(PixelCuts with) const { return (rawValue & with.rawValue) == 0; }
  constexpr void insert(PixelCuts flags) { rawValue |= flags.rawValue; }
  constexpr void remove(PixelCuts flags) { rawValue &= static_cast<std::uint8_t>(~flags.rawValue); }

  friend constexpr PixelCuts operator|(PixelCuts a, PixelCuts b) { return PixelCuts(static_cast<std::uint8_t>(a.rawValue | b.rawValue)); }
  friend constexpr PixelCuts operator&(PixelCuts a, PixelCuts b) { return PixelCuts(static_cast<std::uint8_t>(a.rawValue & b.rawValue)); }
  friend constexpr PixelCuts operator^(PixelCuts a, PixelCuts b) { return PixelCuts(static_cast<std::uint8_t>(a.rawValue ^ b.rawValue)); }
  // Subtraction: the flags of a that are not in b.
  friend constexpr PixelCuts operator-(PixelCuts a, PixelCuts b) { return PixelCuts(static_cast<std::uint8_t>(a.rawValue & ~b.rawValue)); }

  bool operator==(const PixelCuts&) const = default;
};

inline constexpr PixelCuts PixelCuts::left = PixelCuts(std::uint8_t{1});
inline constexpr PixelCuts PixelCuts::top = PixelCuts(std::uint8_t{2});

}  // namespace kadrill

template <>
struct std::hash<kadrill::PixelCuts> {
  std::size_t operator()(kadrill::PixelCuts cuts) const noexcept { return std::hash<std::uint8_t>{}(cuts.rawValue); }
};
