#pragma once
// One palette colour: four sRGB bytes (not premultiplied) and an id that tells palette entries
// apart while the program runs. The id is never stored and never compared.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/hasher.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace kadrill {

struct PixelColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  Uuid id = Uuid::random();

  PixelColor() = default;
  PixelColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
      : red(red), green(green), blue(blue), alpha(alpha) {}

  // "#RRGGBB", or "#RRGGBBAA" when not opaque; upper-case digits.
  std::string hexString() const;
  // Reads "RRGGBB" or "RRGGBBAA", optionally after one "#", with surrounding spaces and tabs
  // trimmed; absent for anything else. The colour gets a new id.
  static std::optional<PixelColor> parseHex(std::string_view text);
  // The two colours offered first when the user adds colours: #0900FF and #FF3B30.
  static const std::vector<PixelColor>& defaultPalette();

  // {"red", "green", "blue", "alpha"}; the id is not written.
  Json::OrderedValue toJson() const;
  // Requires all four members as integers 0…255; other members are ignored. New id.
  static PixelColor fromJson(const Json::Reader& reader);

  friend bool operator==(const PixelColor& a, const PixelColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  }
  // The four components in order; the id is left out, as in equality.
  void hash(Hasher& hasher) const {
    hasher.combine(red);
    hasher.combine(green);
    hasher.combine(blue);
    hasher.combine(alpha);
  }
};

// A palette: its count, then each colour's four components in order.
inline void hashPalette(Hasher& hasher, const std::vector<PixelColor>& palette) {
  hasher.combine(palette.size());
  for (const PixelColor& color : palette) color.hash(hasher);
}

}  // namespace kadrill

template <>
struct std::hash<kadrill::PixelColor> {
  std::size_t operator()(const kadrill::PixelColor& color) const noexcept {
    kadrill::Hasher hasher;
    color.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
