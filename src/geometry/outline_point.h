#pragma once
// The value every outline stage works on: closed contours of points in integer font units, y up,
// quadratic curves with one off-curve control point between two on-curve points. Outlines are
// made with the ink on the right of travel, so outer boundaries run clockwise and holes
// counter-clockwise.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/bits.h"

namespace kadrill {

struct OutlinePoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool onCurve = true;

  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

// A contour is closed implicitly: no stage stores a closing duplicate of its first point.
using Contour = std::vector<OutlinePoint>;
using Contours = std::vector<Contour>;

namespace OutlineBuilder {

// An integer position without a curve flag, used as a map key.
struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// Nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3). NaN gives 0 and values
// beyond the 64-bit range give its ends, so a bad input never becomes undefined behaviour.
inline std::int64_t roundHalfAway(double value) { return Saturating::fromDouble(std::round(value)); }

// Mixes one more value into a running hash.
inline void hashMix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace OutlineBuilder

}  // namespace kadrill

template <>
struct std::hash<kadrill::OutlinePoint> {
  std::size_t operator()(const kadrill::OutlinePoint& p) const noexcept {
    std::size_t seed = 0;
    kadrill::OutlineBuilder::hashMix(seed, std::hash<std::int64_t>{}(p.x));
    kadrill::OutlineBuilder::hashMix(seed, std::hash<std::int64_t>{}(p.y));
    kadrill::OutlineBuilder::hashMix(seed, std::hash<bool>{}(p.onCurve));
    return seed;
  }
};

template <>
struct std::hash<kadrill::OutlineBuilder::Point> {
  std::size_t operator()(const kadrill::OutlineBuilder::Point& p) const noexcept {
    std::size_t seed = 0;
    kadrill::OutlineBuilder::hashMix(seed, std::hash<std::int64_t>{}(p.x));
    kadrill::OutlineBuilder::hashMix(seed, std::hash<std::int64_t>{}(p.y));
    return seed;
  }
};
