#pragma once
// Short spellings for contours in test tables, and a readable printout for failures.

#include <ostream>

#include "geometry/outline_point.h"

namespace kadrill {

inline OutlinePoint on(std::int64_t x, std::int64_t y) { return {x, y, true}; }
inline OutlinePoint off(std::int64_t x, std::int64_t y) { return {x, y, false}; }

inline void PrintTo(const OutlinePoint& p, std::ostream* out) { *out << "(" << p.x << "," << p.y << (p.onCurve ? ")" : " off)"); }

}  // namespace kadrill
