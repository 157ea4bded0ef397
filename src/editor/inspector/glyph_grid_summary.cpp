/*
 * Counts a glyph's ink, cuts and paths and measures its drawing across the font's weighted
 * columns.
 */
#include "editor/inspector/glyph_grid_summary.h"

#include <bit>

#include "model/grid_metrics.h"

namespace kadrill {

GlyphGridSummary GlyphGridSummary::make(const PixelGrid& grid, const PixelFontDocument& document) {
  GlyphGridSummary summary;
  const std::uint64_t mask = grid.rowMask();
  // Bits outside the row mask are not counted: a row of 1011 under the mask 0111 adds 2.
  for (const std::uint64_t row : grid.rows) summary.pixelCount += std::popcount(row & mask);
  summary.cutCount = static_cast<std::int64_t>(grid.cuts.size());
  summary.pathCount = static_cast<std::int64_t>(grid.paths.size());
  summary.hasStyleOverrides = !grid.styles.empty();

  const auto bounds = grid.inkBounds();
  if (!bounds) return summary;
  std::vector<std::int64_t> weights = document.columnWeights;
  // Makes sure the layout has an entry for the last column used: 8 weights with maxX 9 grow to 10,
  // the new ones being 1. Without this the reads at last could run past the end.
  if (static_cast<std::int64_t>(weights.size()) <= bounds->maxX) weights.resize(static_cast<std::size_t>(bounds->maxX) + 1, 1);
  const GridMetrics::Axis columns = GridMetrics::axisLayout(weights, document.columnGaps, 100);
  const auto first = static_cast<std::size_t>(bounds->minX);
  const auto last = static_cast<std::size_t>(bounds->maxX);
  summary.inkUnits = columns.offsets[last] + columns.inkSizes[last] - columns.offsets[first];
  return summary;
}

}  // namespace kadrill
