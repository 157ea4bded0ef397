#pragma once
// The shape code of one cell and the small enumerations that name its corners and sides.

#include <cstdint>
#include <functional>
#include <optional>

namespace kadrill {

// A corner of a cell, in the order of the style codes.
enum class PixelCorner { ne, se, sw, nw };

// The side a half circle bulges to.
enum class PixelSide { n, e, s, w };

// A cell's shape code: 0 full, 1 round, 2 chamfered, 3–6 quarter circles, 7–10 triangles,
// 11–14 concave corners, 15–18 half circles, 0x20 + m chamfered and 0x30 + m rounded corners
// for a corner mask m (1 NE, 2 SE, 4 SW, 8 NW) from 1 to 14.
struct PixelStyle {
  std::uint8_t rawValue = 0;

  constexpr PixelStyle() = default;
  constexpr PixelStyle(std::uint8_t raw) : rawValue(raw) {}

  // The shapes by name. The oriented families count from their north-east corner (quarter circles,
  // triangles, concave shapes: NE, SE, SW, NW) or their northern side (half circles: N, E, S, W).
  static constexpr PixelStyle full() { return PixelStyle(std::uint8_t{0}); }
  static constexpr PixelStyle round() { return PixelStyle(std::uint8_t{1}); }
  static constexpr PixelStyle chamfered() { return PixelStyle(std::uint8_t{2}); }
  static constexpr PixelStyle quarterCircle(PixelCorner corner) { return oriented(3, static_cast<int>(corner)); }
  static constexpr PixelStyle triangle(PixelCorner corner) { return oriented(7, static_cast<int>(corner)); }
  static constexpr PixelStyle concave(PixelCorner corner) { return oriented(11, static_cast<int>(corner)); }
  static constexpr PixelStyle halfCircle(PixelSide side) { return oriented(15, static_cast<int>(side)); }

  // Whether a stored byte is one of the codes above.
  static constexpr bool isValidCode(std::uint8_t code) {
    if (code < 19) return true;
    const int high = code >> 4;
    const int low = code & 0x0F;
    return (high == 2 || high == 3) && low != 0 && low != 15;
  }
  // How a stored byte reads: a byte that is no valid code reads as 0 (full).
  static constexpr PixelStyle reading(std::uint8_t stored) { return PixelStyle(isValidCode(stored) ? stored : std::uint8_t{0}); }

  // The shape seen in a left-right and in a top-bottom mirror. Corner forms keep their family
  // with the mask mirrored; a mask of 0 gives 0 and a full mask gives 2 (chamfered) or 1
  // (rounded). Bytes that are no shape code come back unchanged.
  static std::uint8_t mirroredHorizontally(std::uint8_t code);
  static std::uint8_t mirroredVertically(std::uint8_t code);

  // The corner a quarter circle (3–6) or a triangle (7–10) is oriented to.
  std::optional<PixelCorner> corner() const;
  // The corner of a concave shape (11–14).
  std::optional<PixelCorner> concaveCorner() const;
  // The side a half circle (15–18) bulges to.
  std::optional<PixelSide> side() const;

  bool operator==(const PixelStyle&) const = default;

 private:
  static constexpr PixelStyle oriented(int first, int turn) { return PixelStyle(static_cast<std::uint8_t>(first + turn)); }
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::PixelStyle> {
  std::size_t operator()(kadrill::PixelStyle style) const noexcept { return std::hash<std::uint8_t>{}(style.rawValue); }
};
