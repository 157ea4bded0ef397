#pragma once
// Short spellings for contours in test tables, and a readable printout for failures.

#include <ostream>

#include "geometry/outline_point.h"

namespace kadrill {

inline OutlinePoint on(std::int64_t x, std::int64_t y) { return {x, y, true}; }
inline OutlinePoint off(std::int64_t x, std::int64_t y) { return {x, y, false}; }

// The rectangle from (x0, y0) to (x1, y1), clockwise with y up (ink on the right of travel).
inline Contour square(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  return {on(x0, y0), on(x0, y1), on(x1, y1), on(x1, y0)};
}

inline void PrintTo(const OutlinePoint& p, std::ostream* out) { *out << "(" << p.x << "," << p.y << (p.onCurve ? ")" : " off)"); }

}  // namespace kadrill
