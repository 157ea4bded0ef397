#pragma once
// Exact antialiasing for fills made of axis-aligned rectangles, as the cells of a pixel font are
// drawn: the share of every pixel that the union of the rectangles covers, to the last bit of a
// float. A general path rasteriser spends most of its time on a glyph of a thousand small cells;
// this walks each pixel row once and is exact where cells meet, so abutting cells leave no seam.

#include <cstdint>
#include <optional>
#include <vector>

#include "render/render_path.h"

namespace kadrill::RectCoverage {

// The rectangles of a path whose every subpath is a closed axis-aligned rectangle (four corners,
// as RenderPath::addRect writes them), all wound the same way, so that the non-zero rule fills
// their union; rectangles without area are left out. Absent for any other path.
std::optional<std::vector<RectF>> rectangles(const RenderPath& path);

// Whole pixels [x, x + width) × [y, y + height).
struct PixelBox {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool isEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels the rectangles touch (their bounding box rounded outward) within `within`.
PixelBox touchedPixels(const std::vector<RectF>& rects, const PixelBox& within);

// How much of each pixel of the box the union of the rectangles covers, 0…1, row by row.
std::vector<float> unionCoverage(const std::vector<RectF>& rects, const PixelBox& box);

}  // namespace kadrill::RectCoverage
