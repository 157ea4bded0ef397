#include "model/pixel_style.h"

namespace kadrill {
namespace {

constexpr PixelCorner cornerAt(int index) {
  constexpr PixelCorner order[] = {PixelCorner::ne, PixelCorner::se, PixelCorner::sw, PixelCorner::nw};
  return order[index];
}

}  // namespace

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
