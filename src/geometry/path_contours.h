#pragma once
// The outlines of a glyph's paths on the cell grid: a closed filled path is its polygon, a
// closed unfilled path a ring of the stroke width centred on it, an open path a band of the
// stroke width with flat ends. Outer boundaries run clockwise (y up), so the contours can join
// the cell contours in the polygon union.

#include <cstdint>
#include <vector>

#include "geometry/outline_point.h"
#include "model/glyph_path.h"

namespace kadrill::OutlineBuilder {

// The contours of the paths in path order (none, one or two per path). Grid points land on the
// column and row offsets (clamped to those that exist), x moved by xOffset, y = 0 on the
// baseline. A stroke width below 1 gives no contours at all.
Contours pathContours(const std::vector<GlyphPath>& paths, const std::vector<std::int64_t>& columnOffsets,
                      const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& rowInkHeights, std::int64_t gridHeight,
                      std::int64_t strokeWidth, std::int64_t xOffset, std::int64_t descenderRows);

// One side of a polyline offset by halfWidth, the left side with y up: mitred at gentle turns,
// bevelled at sharp ones (the miter would reach more than 4 × halfWidth) and where the path
// turns back on itself. Every offset is rounded to whole units.
Contour strokePolyline(const Contour& points, double halfWidth);

}  // namespace kadrill::OutlineBuilder
