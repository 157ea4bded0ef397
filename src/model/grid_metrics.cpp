/*
 * Turns cell weights and gaps into unit positions along an axis, and answers lookups against those
 * positions. axisLayout produces the offsets and ink sizes that the index, edge and centring
 * functions take as plain lists, so the same code serves columns and rows. The pixel-height
 * functions take a whole metrics value instead, because both axes must land on whole pixels at
 * once. No state is kept between calls.
 */
#include "model/grid_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/bits.h"

namespace kadrill {
namespace {

std::int64_t roundUnits(double value) { return Saturating::fromDouble(std::round(value)); }

}  // namespace

std::int64_t GridMetrics::gapUnits(std::int64_t index, const std::vector<double>& gaps, std::int64_t unit) {
  if (index < 0 || static_cast<std::size_t>(index) >= gaps.size()) return 0;
  return roundUnits(static_cast<double>(unit) * gaps[static_cast<std::size_t>(index)]);
}

// Each offset is the previous one plus that cell's ink and the gap after it. Weights {1, 3}, gaps
// {0.5, 0.25, 1} and unit 100 give offsets {50, 175, 575} and ink sizes {100, 300}; the final 575
// includes the trailing gap of 100.
GridMetrics::Axis GridMetrics::axisLayout(const std::vector<std::int64_t>& weights, const std::vector<double>& gaps, std::int64_t unit) {
  Axis axis;
  axis.offsets.reserve(weights.size() + 1);
  axis.inkSizes.reserve(weights.size());
  axis.offsets.push_back(gapUnits(0, gaps, unit));
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const std::int64_t weight = weights[i] < 2 ? 1 : weights[i];
    const std::int64_t ink = weight * unit;
    axis.inkSizes.push_back(ink);
    axis.offsets.push_back(axis.offsets.back() + ink + gapUnits(static_cast<std::int64_t>(i) + 1, gaps, unit));
  }
  return axis;
}

// Relies on ascending offsets: the first cell whose successor starts beyond the position wins.
// With offsets {50, 175, 575}, position 160 lies in the gap after cell 0 and gives 0, while 175
// gives 1.
std::int64_t GridMetrics::cellIndex(std::int64_t position, const std::vector<std::int64_t>& offsets) {
  if (offsets.size() < 2 || position <= offsets[0]) return 0;
  const std::size_t cells = offsets.size() - 1;
  for (std::size_t i = 0; i < cells; ++i) {
    if (position < offsets[i + 1]) return static_cast<std::int64_t>(i);
  }
  return static_cast<std::int64_t>(cells - 1);
}

std::int64_t GridMetrics::nearestBoundary(std::int64_t position, const std::vector<std::int64_t>& offsets) {
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] == position) return static_cast<std::int64_t>(i);
  }
  if (offsets.size() < 2) return 0;
  std::size_t best = 0;
  // Unsigned distances cannot overflow for any pair of 64-bit values.
  const auto distance = [position](std::int64_t offset) {
    return offset > position ? static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(position)
                             : static_cast<std::uint64_t>(position) - static_cast<std::uint64_t>(offset);
  };
  for (std::size_t i = 1; i < offsets.size(); ++i) {
    // The strict comparison settles ties: position 50 between offsets 0 and 100 stays at index 0.
    if (distance(offsets[i]) < distance(offsets[best])) best = i;
  }
  return static_cast<std::int64_t>(best);
}

std::int64_t GridMetrics::inkEdge(std::int64_t boundary, const std::vector<std::int64_t>& offsets,
                                  const std::vector<std::int64_t>& inkSizes) {
  if (offsets.empty()) return 0;
  if (boundary < 1) return offsets[0];
  // Boundary i closes cell i − 1, so its ink end is that cell's start plus its ink, without the
  // gap that follows.
  const auto cell = static_cast<std::size_t>(boundary - 1);
  if (cell >= offsets.size() || cell >= inkSizes.size()) return offsets.back();
  return offsets[cell] + inkSizes[cell];
}

std::int64_t GridMetrics::centringShift(std::int64_t first, std::int64_t last, std::int64_t extra,
                                        const std::vector<std::int64_t>& offsets) {
  if (offsets.empty()) return extra / 2;
  const std::int64_t span = last - first + 1;
  // There is one more offset than cells, hence the − 1. Four cells with a span of two leave 2
  // free, so the span should start at cell 1; a span wider than the grid starts at cell 0.
  const std::int64_t free = static_cast<std::int64_t>(offsets.size()) - 1 - span;
  const std::int64_t start = free > 0 ? free / 2 : 0;
  const auto at = [&offsets](std::int64_t index) {
    return offsets[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(offsets.size()) - 1))];
  };
  return at(start) - at(first) + extra / 2;
}

std::int64_t GridMetrics::wholePixelHeight(const GridMetrics& metrics) {
  if (metrics.rowOffsets.empty() || metrics.rowOffsets.back() < 1) return 0;
  const std::int64_t total = metrics.rowOffsets.back();
  // Starting from the total keeps g a divisor of it, so the final division is exact and g is never
  // 0. Row offsets {0, 100, 200} and a column edge at 150 give g = 50 and a height of 4 pixels.
  std::int64_t g = total;
  const auto take = [&g](std::int64_t value) {
    if (value > 0) g = std::gcd(g, value);
  };
  for (std::int64_t v : metrics.columnOffsets) take(v);
  for (std::int64_t v : metrics.rowOffsets) take(v);
  for (std::size_t i = 0; i < metrics.columnInkWidths.size() && i < metrics.columnOffsets.size(); ++i) {
    take(metrics.columnOffsets[i] + metrics.columnInkWidths[i]);
  }
  for (std::size_t i = 0; i < metrics.rowInkHeights.size() && i < metrics.rowOffsets.size(); ++i) {
    take(metrics.rowOffsets[i] + metrics.rowInkHeights[i]);
  }
  return total / g;
}

std::vector<std::int64_t> GridMetrics::pixelHeightChoices(std::int64_t count, const GridMetrics& metrics) {
  const std::int64_t h = wholePixelHeight(metrics);
  std::vector<std::int64_t> choices;
  if (count < 1 || h == 0) return choices;
  for (std::int64_t k = 1; k <= count; ++k) choices.push_back(k * h);
  return choices;
}

}  // namespace kadrill

std::size_t std::hash<kadrill::GridMetrics>::operator()(const kadrill::GridMetrics& metrics) const noexcept {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  for (const auto* list : {&metrics.columnOffsets, &metrics.rowOffsets, &metrics.columnInkWidths, &metrics.rowInkHeights}) {
    // Mixing in each size separates lists that hold the same numbers but split them differently,
    // such as {1}, {2} and {1, 2}, {}.
    mix(list->size());
    for (std::int64_t v : *list) mix(std::hash<std::int64_t>{}(v));
  }
  return seed;
}
