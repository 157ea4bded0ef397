#include "model/pixel_style.h"

namespace kadrill {
namespace {

constexpr PixelCorner cornerAt(int index) {
  constexpr PixelCorner order[] = {PixelCorner::ne, PixelCorner::se, PixelCorner::sw, PixelCorner::nw};
  return order[index];
}

// The corner forms: 0x20 + mask chamfered, 0x30 + mask rounded, mask bits 1 NE, 2 SE, 4 SW, 8 NW.
// The mask goes through `swap`; an empty mask leaves no shape and a full one is the plain
// chamfered (2) or round (1) cell.
std::uint8_t mirroredCornerForm(std::uint8_t code, std::uint8_t (*swap)(std::uint8_t)) {
  const std::uint8_t mask = swap(code & 0x0F);
  if (mask == 0) return 0;
  if (mask == 0x0F) return (code >> 4) == 2 ? 2 : 1;
  return static_cast<std::uint8_t>((code & 0xF0) | mask);
}

// Within each group of four codes (3–6, 7–10, 11–14, oriented NE, SE, SW, NW) a left-right mirror
// swaps NE ↔ NW and SE ↔ SW, a top-bottom mirror NE ↔ SE and SW ↔ NW.
std::uint8_t mirrored(std::uint8_t code, const int (&cornerOrder)[4], std::uint8_t (*swapMask)(std::uint8_t), std::uint8_t halfA,
                      std::uint8_t halfB) {
  if (code >= 3 && code <= 14) {
    const int base = 3 + (code - 3) / 4 * 4;
    return static_cast<std::uint8_t>(base + cornerOrder[code - base]);
  }
  if (code == halfA) return halfB;
  if (code == halfB) return halfA;
  const int family = code >> 4;
  if (family == 2 || family == 3) return mirroredCornerForm(code, swapMask);
  return code;
}

std::uint8_t swapLeftRight(std::uint8_t mask) {
  // NE (1) ↔ NW (8), SE (2) ↔ SW (4).
  return static_cast<std::uint8_t>(((mask & 1) << 3) | ((mask & 8) >> 3) | ((mask & 2) << 1) | ((mask & 4) >> 1));
}

std::uint8_t swapTopBottom(std::uint8_t mask) {
  // NE (1) ↔ SE (2), SW (4) ↔ NW (8).
  return static_cast<std::uint8_t>(((mask & 1) << 1) | ((mask & 2) >> 1) | ((mask & 4) << 1) | ((mask & 8) >> 1));
}

}  // namespace

std::uint8_t PixelStyle::mirroredHorizontally(std::uint8_t code) {
  static constexpr int order[4] = {3, 2, 1, 0};  // NE → NW, SE → SW, SW → SE, NW → NE
  return mirrored(code, order, swapLeftRight, 16, 18);
}

std::uint8_t PixelStyle::mirroredVertically(std::uint8_t code) {
  static constexpr int order[4] = {1, 0, 3, 2};  // NE → SE, SE → NE, SW → NW, NW → SW
  return mirrored(code, order, swapTopBottom, 15, 17);
}

std::optional<PixelCorner> PixelStyle::corner() const {
  if (rawValue >= 3 && rawValue <= 6) return cornerAt(rawValue - 3);
  if (rawValue >= 7 && rawValue <= 10) return cornerAt(rawValue - 7);
  return std::nullopt;
}

std::optional<PixelCorner> PixelStyle::concaveCorner() const {
  if (rawValue >= 11 && rawValue <= 14) return cornerAt(rawValue - 11);
  return std::nullopt;
}

std::optional<PixelSide> PixelStyle::side() const {
  constexpr PixelSide order[] = {PixelSide::n, PixelSide::e, PixelSide::s, PixelSide::w};
  if (rawValue >= 15 && rawValue <= 18) return order[rawValue - 15];
  return std::nullopt;
}

}  // namespace kadrill
