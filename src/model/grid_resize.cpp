/*
 * Copies a glyph's content onto a blank grid of another size, moving everything vertically by one
 * row distance, dy, and nothing sideways. Ink goes first, together with the styles and colours of
 * its cells, because the cuts are then checked against the ink already in the result. Paths and
 * regions are moved whole and tested against the new size. The source grid is only read.
 */
#include "model/grid_resize.h"

#include <algorithm>

#include "platform/bits.h"

namespace kadrill {

namespace {

bool validNonZeroStyle(std::uint8_t code) { return code != 0 && PixelStyle::isValidCode(code); }

}  // namespace

// Going from height 16 with 4 descender rows to height 20 with 5 gives dy = 15 − 12 = 3, so old
// row 11 lands on row 14, again just above the descender.
PixelGrid resizedOnBaseline(const PixelGrid& grid, std::int64_t newWidth, std::int64_t newHeight, std::int64_t oldDescenderRows,
                            std::int64_t newDescenderRows) {
  PixelGrid result(newWidth, newHeight);
  const std::int64_t w = result.width;
  const std::int64_t h = result.height;
  // Callers pass sizes and descender rows within 0…48, so these differences cannot overflow.
  const std::int64_t dy = (h - newDescenderRows) - (grid.height - oldDescenderRows);
  const auto insideRows = [&](std::int64_t ty) { return ty >= 0 && ty < h; };

  // The limit of 64 keeps the shifts by x below within the width of a row word.
  const std::int64_t columns = std::min({grid.width, w, std::int64_t{64}});
  for (std::int64_t y = 0; y < grid.height && y < static_cast<std::int64_t>(grid.rows.size()); ++y) {
    const std::int64_t ty = y + dy;
    if (!insideRows(ty)) continue;
    for (std::int64_t x = 0; x < columns; ++x) {
      if (((grid.rows[static_cast<std::size_t>(y)] >> x) & 1u) == 0) continue;
      result.rows[static_cast<std::size_t>(ty)] |= std::uint64_t{1} << x;
      const std::int64_t from = PixelGrid::cellKey(x, y);
      const std::int64_t to = PixelGrid::cellKey(x, ty);
      if (auto style = grid.styles.find(from); style != grid.styles.end() && validNonZeroStyle(style->second))
        result.styles[to] = style->second;
      if (auto color = grid.colors.find(from); color != grid.colors.end() && color->second != 0) result.colors[to] = color->second;
    }
  }

  // A cut bit survives only on an edge that still joins two ink cells.
  for (const auto& [key, bits] : grid.cuts) {
    if (key < 0) continue;
    const GridCell cell = PixelGrid::cellOfKey(key);
    const std::int64_t x = cell.x;
    const std::int64_t ty = cell.y + dy;
    if (x >= w || !insideRows(ty)) continue;
    std::uint8_t moved = 0;
    // The edge is tested at its new place, so a top cut that lands on row 0 is dropped, having no
    // cell above it.
    if ((bits & PixelCuts::left.rawValue) && x > 0 && result.isInk(x, ty) && result.isInk(x - 1, ty)) moved |= PixelCuts::left.rawValue;
    if ((bits & PixelCuts::top.rawValue) && ty > 0 && result.isInk(x, ty) && result.isInk(x, ty - 1)) moved |= PixelCuts::top.rawValue;
    if (moved != 0) result.cuts[PixelGrid::cellKey(x, ty)] |= moved;
  }

  for (const GlyphPath& path : grid.paths) {
    const GlyphPath moved = path.offset(0, dy);
    const std::optional<GlyphPath> normal = GlyphPath::normalized(w, h, moved.points, moved.closed, moved.filled);
    // A path that normalisation would alter is dropped rather than stored in its altered form.
    if (normal && *normal == moved) result.paths.push_back(moved);
  }

  for (ShapeRegion region : grid.regions) {
    // Built with the clamps that reading a region applies, then kept only when it fits.
    region.x = std::clamp<std::int64_t>(region.x, -48, 48);
    region.y = std::clamp<std::int64_t>(Saturating::add(region.y, dy), -48, 48);
    region.width = std::clamp<std::int64_t>(region.width, 1, 48);
    region.height = std::clamp<std::int64_t>(region.height, 1, 48);
    // After the clamps these sums stay within 96. A position clamped to 48 still fails, since a
    // width or height of at least 1 takes it past the largest grid.
    if (region.x >= 0 && region.y >= 0 && region.x + region.width <= w && region.y + region.height <= h) result.regions.push_back(region);
  }
  return result;
}

}  // namespace kadrill
