#pragma once
// Fitting a glyph to a new grid size while it stays on its baseline: the font document resizes
// every glyph with it when the grid size changes.

#include <cstdint>

#include "model/pixel_grid.h"

namespace kadrill {

// The grid on a blank grid of newWidth × newHeight (each clamped to 1…48). Rows move so that the
// row just above the old descender (height − oldDescenderRows − 1) becomes the row just above the
// new one; columns stay anchored at the left. Content that leaves the grid is dropped: ink with
// its valid styles and non-zero colours is copied cell by cell, cut bits only where both cells of
// the edge are ink in the result, paths and regions only when they fit unchanged.
PixelGrid resizedOnBaseline(const PixelGrid& grid, std::int64_t newWidth, std::int64_t newHeight, std::int64_t oldDescenderRows,
                            std::int64_t newDescenderRows);

}  // namespace kadrill
