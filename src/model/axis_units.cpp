/*
 * Lays the cells of one axis end to end in whole units, each gap rounded by itself and missing
 * gaps counting as 0.
 */
#include "model/axis_units.h"

#include <cmath>

#include "platform/bits.h"

namespace kadrill {

namespace {

std::int64_t gapUnits(std::size_t index, const std::vector<double>& gaps, std::int64_t unit) {
  if (index >= gaps.size()) return 0;
  return Saturating::fromDouble(std::round(gaps[index] * static_cast<double>(unit)));
}

}  // namespace

AxisUnits axisUnits(const std::vector<std::int64_t>& weights, const std::vector<double>& gaps, std::int64_t unit) {
  AxisUnits axis;
  axis.offsets.push_back(gapUnits(0, gaps, unit));
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Weights below 1, negative ones included, count as 1.
    const std::int64_t weight = weights[i] < 2 ? 1 : weights[i];
    const std::int64_t ink = Saturating::mul(weight, unit);
    axis.inkSizes.push_back(ink);
    // Weights {1, 3}, gaps {0, 0.5} and unit 4 give the offsets 0, 6, 18.
    axis.offsets.push_back(Saturating::add(Saturating::add(axis.offsets.back(), ink), gapUnits(i + 1, gaps, unit)));
  }
  return axis;
}

}  // namespace kadrill
