#pragma once
// The layout of one axis of a grid in whole units: where each cell's ink starts and how large it
// is, from the cells' weights and the gaps around them. The document's ink extent needs it; the
// grid metrics build on the same rule.

#include <cstdint>
#include <vector>

namespace kadrill {

struct AxisUnits {
  std::vector<std::int64_t> offsets;   // n + 1 entries: the start of each cell's ink, then the whole extent
  std::vector<std::int64_t> inkSizes;  // n entries
};

// Weights below 2 count as 1; gaps are in cells (entry i before cell i, a missing entry is 0) and
// are rounded to units half away from zero.
AxisUnits axisUnits(const std::vector<std::int64_t>& weights, const std::vector<double>& gaps, std::int64_t unit);

}  // namespace kadrill
