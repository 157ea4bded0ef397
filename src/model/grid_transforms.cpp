// The whole-glyph transforms. Ink is changed as 64-bit row words, each new row read from the old
// rows only; the cell maps are rebuilt once per transform. Content pushed off the grid is
// dropped, never wrapped: every shift goes through Bits, where 64 or more gives 0.

#include <algorithm>

#include "model/pixel_grid.h"
#include "platform/bits.h"

namespace kadrill {
namespace {

std::uint64_t reversedBits(std::uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1);
  v = ((v >> 2) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
  v = ((v >> 8) & 0x00FF00FF00FF00FFULL) | ((v & 0x00FF00FF00FF00FFULL) << 8);
  v = ((v >> 16) & 0x0000FFFF0000FFFFULL) | ((v & 0x0000FFFF0000FFFFULL) << 16);
  return (v >> 32) | (v << 32);
}

// ⌊a / b⌋ for b ≠ 0.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
  if (b == -1) return Saturating::neg(a);
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// A region after a move, built with the clamps that reading applies to regions; absent when it
// no longer fits the grid.
std::optional<ShapeRegion> movedRegion(ShapeRegion region, std::int64_t x, std::int64_t y, const PixelGrid& grid) {
  region.x = std::clamp<std::int64_t>(x, -PixelGrid::maxSize, PixelGrid::maxSize);
  region.y = std::clamp<std::int64_t>(y, -PixelGrid::maxSize, PixelGrid::maxSize);
  region.width = std::clamp<std::int64_t>(region.width, 1, PixelGrid::maxSize);
  region.height = std::clamp<std::int64_t>(region.height, 1, PixelGrid::maxSize);
  const std::optional<ShapeRegion> clamped = region.clampedToGrid(grid.width, grid.height);
  if (!clamped || !(*clamped == region)) return std::nullopt;
  return region;
}

// Keeps, in order, the paths that normalisation against the grid leaves unchanged.
void keepFittingPaths(PixelGrid& grid, std::vector<GlyphPath> moved) {
  grid.paths.clear();
  for (GlyphPath& path : moved) {
    const std::optional<GlyphPath> normal = GlyphPath::normalized(grid.width, grid.height, path.points, path.closed, path.filled);
    if (normal && *normal == path) grid.paths.push_back(std::move(path));
  }
}

std::uint8_t sameStyle(std::uint8_t code) { return code; }

// The rows with every cell that has no ink neighbour on some side removed: only cells whose four
// neighbours are ink stay. Cells outside the grid count as empty.
std::vector<std::uint64_t> erodedRows(const PixelGrid& grid) {
  const std::uint64_t m = grid.rowMask();
  const std::size_t h = grid.rows.size();
  std::vector<std::uint64_t> out(h, 0);
  for (std::size_t y = 1; y < h; ++y) {
    const std::uint64_t a = grid.rows[y] & m;
    const std::uint64_t up = grid.rows[y - 1];
    const std::uint64_t down = y + 1 < h ? grid.rows[y + 1] : 0;
    out[y] = up & down & (a >> 1) & ((a << 1) & a);
  }
  return out;
}

}  // namespace

// ---- cell maps

void PixelGrid::pruneStylesAndColors() {
  const auto pruned = [this](CellMap& map) {
    if (map.empty()) return;
    map.eraseIf([this](const auto& entry) { return !isInkAtKey(entry.first); });
  };
  pruned(styles);
  pruned(colors);
}

void PixelGrid::remapCellMaps(const StyleMapping& styleMapping, const CellMapping& cellMapping) {
  const auto target = [&](std::int64_t key) -> std::optional<std::int64_t> {
    if (!keyInsideGrid(key)) return std::nullopt;  // maps hold inside cells only
    const GridCell cell = cellOfKey(key);
    const std::optional<GridCell> to = cellMapping(cell.x, cell.y);
    if (!to || !isInside(to->x, to->y)) return std::nullopt;
    return cellKey(to->x, to->y);
  };
  if (!styles.empty()) {
    CellMap moved;
    for (const auto& [key, stored] : styles) {
      const std::optional<std::int64_t> to = target(key);
      if (!to) continue;
      const std::uint8_t code = styleMapping(PixelStyle::reading(stored).rawValue);
      if (code != 0) moved[*to] = code;
    }
    styles = std::move(moved);
  }
  if (!colors.empty()) {
    CellMap moved;
    for (const auto& [key, slot] : colors) {
      if (slot == 0) continue;
      if (const std::optional<std::int64_t> to = target(key)) moved[*to] = slot;
    }
    colors = std::move(moved);
  }
  pruneStylesAndColors();
}

CellMapping PixelGrid::slantCellMapping(const std::vector<std::int64_t>& shifts) {
  return [shifts](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
    if (y < 0 || y >= static_cast<std::int64_t>(shifts.size())) return std::nullopt;
    return GridCell{Saturating::add(x, shifts[static_cast<std::size_t>(y)]), y};
  };
}

// ---- ink transforms that change cells in place

void PixelGrid::embolden() {
  regions.clear();
  const std::uint64_t m = rowMask();
  for (GridRows::Reference row : rows) row = (row | (row << 1)) & m;
}

void PixelGrid::thin() {
  regions.clear();
  const std::uint64_t m = rowMask();
  for (GridRows::Reference row : rows) {
    const std::uint64_t a = row & m;
    const std::uint64_t t = (a >> 1) & a;  // cells whose right neighbour is ink
    row = t != 0 ? t : a;                  // a row never loses all its cells
  }
  pruneStylesAndColors();
  pruneCuts();
}

void PixelGrid::erode() {
  regions.clear();
  rows = erodedRows(*this);
  pruneStylesAndColors();
  pruneCuts();
}

void PixelGrid::outline() {
  regions.clear();
  const std::vector<std::uint64_t> inner = erodedRows(*this);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] &= ~inner[y];
  pruneStylesAndColors();
  pruneCuts();
}

void PixelGrid::dilate() {
  regions.clear();
  const std::uint64_t m = rowMask();
  const GridRows old = rows;
  for (std::size_t y = 0; y < old.size(); ++y) {
    const std::uint64_t up = y > 0 ? old[y - 1] : 0;
    const std::uint64_t down = y + 1 < old.size() ? old[y + 1] : 0;
    rows[y] = (old[y] | (old[y] << 1) | (old[y] >> 1) | up | down) & m;
  }
}

void PixelGrid::removeIsolated() {
  regions.clear();
  const std::uint64_t m = rowMask();
  const GridRows old = rows;
  for (std::size_t y = 0; y < old.size(); ++y) {
    const std::uint64_t a = old[y] & m;
    const std::uint64_t up = y > 0 ? old[y - 1] : 0;
    const std::uint64_t down = y + 1 < old.size() ? old[y + 1] : 0;
    rows[y] = (up | down | (a >> 1) | (a << 1)) & a;
  }
  pruneStylesAndColors();
  pruneCuts();
}

void PixelGrid::invert() {
  // Cuts and paths stay as stored: a cut between cells that are no longer both ink stops taking
  // effect and comes back with a second inversion.
  const std::uint64_t m = rowMask();
  for (GridRows::Reference row : rows) row = ~row & m;
  styles.clear();
  colors.clear();
  regions.clear();
}

void PixelGrid::clear() {
  rows.assign(static_cast<std::size_t>(height), 0);
  styles.clear();
  cuts.clear();
  colors.clear();
  paths.clear();
  regions.clear();
}

// ---- transforms that move cells

void PixelGrid::slant(std::int64_t pivot, std::int64_t direction, std::int64_t step) {
  regions.clear();
  if (step == 0) return;  // no slant is defined without a step
  const std::uint64_t m = rowMask();
  std::vector<std::int64_t> shifts(rows.size(), 0);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // Rounded toward minus infinity, so the rows just below the pivot already move the other way.
    shifts[y] = Saturating::mul(floorDivide(Saturating::sub(pivot, static_cast<std::int64_t>(y)), step), direction);
    rows[y] = Bits::shiftLeft(rows[y] & m, shifts[y]) & m;
  }
  const CellMapping mapping = slantCellMapping(shifts);
  remapCellMaps(sameStyle, mapping);
  remapCuts(mapping, mapping);
}

void PixelGrid::shift(std::int64_t dx, std::int64_t dy) {
  const std::uint64_t m = rowMask();
  const GridRows old = rows;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const std::int64_t from = Saturating::sub(static_cast<std::int64_t>(y), dy);
    rows[y] =
        (from >= 0 && from < static_cast<std::int64_t>(old.size())) ? Bits::shiftLeft(old[static_cast<std::size_t>(from)] & m, dx) & m : 0;
  }
  const CellMapping mapping = [dx, dy](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
    return GridCell{Saturating::add(x, dx), Saturating::add(y, dy)};
  };
  remapCellMaps(sameStyle, mapping);
  remapCuts(mapping, mapping);

  std::vector<GlyphPath> moved;
  moved.reserve(paths.size());
  for (const GlyphPath& path : paths) moved.push_back(path.offset(dx, dy));
  keepFittingPaths(*this, std::move(moved));

  std::vector<ShapeRegion> kept;
  for (const ShapeRegion& region : regions) {
    if (auto r = movedRegion(region, Saturating::add(region.x, dx), Saturating::add(region.y, dy), *this)) kept.push_back(*r);
  }
  regions = std::move(kept);
}

void PixelGrid::centerHorizontal() {
  const std::optional<InkBounds> b = inkBounds();
  if (!b) return;
  // The operand is never negative, so the division truncates like a floor; odd space goes right.
  shift((width - (b->maxX - b->minX + 1)) / 2 - b->minX, 0);
}

void PixelGrid::flipHorizontal() {
  const std::int64_t w = width;
  const std::uint64_t m = rowMask();
  for (GridRows::Reference row : rows) row = Bits::shiftRight(reversedBits(row & m), 64 - w);
  remapCellMaps(PixelStyle::mirroredHorizontally, [w](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
    return GridCell{w - 1 - x, y};
  });
  // A left edge lies between x − 1 and x; mirrored, it lies between w − 1 − x and w − x.
  remapCuts(
      [w](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
        return GridCell{w - x, y};
      },
      [w](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
        return GridCell{w - 1 - x, y};
      });

  std::vector<GlyphPath> mirrored;
  mirrored.reserve(paths.size());
  for (GlyphPath path : paths) {
    for (GlyphPath::Point& point : path.points) point.x = Saturating::sub(w, point.x);
    std::reverse(path.points.begin(), path.points.end());
    mirrored.push_back(std::move(path));
  }
  keepFittingPaths(*this, std::move(mirrored));

  std::vector<ShapeRegion> kept;
  for (ShapeRegion region : regions) {
    region.style = PixelStyle::mirroredHorizontally(region.style.rawValue);
    const std::int64_t x = Saturating::sub(Saturating::sub(w, region.width), region.x);
    if (auto r = movedRegion(region, x, region.y, *this)) kept.push_back(*r);
  }
  regions = std::move(kept);
}

void PixelGrid::flipVertical() {
  const std::int64_t h = height;
  std::reverse(rows.begin(), rows.end());
  remapCellMaps(PixelStyle::mirroredVertically, [h](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
    return GridCell{x, h - 1 - y};
  });
  // A top edge lies between y − 1 and y; mirrored, it lies between h − 1 − y and h − y.
  remapCuts(
      [h](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
        return GridCell{x, h - 1 - y};
      },
      [h](std::int64_t x, std::int64_t y) -> std::optional<GridCell> {
        return GridCell{x, h - y};
      });

  std::vector<GlyphPath> mirrored;
  mirrored.reserve(paths.size());
  for (GlyphPath path : paths) {
    for (GlyphPath::Point& point : path.points) point.y = Saturating::sub(h, point.y);
    std::reverse(path.points.begin(), path.points.end());
    mirrored.push_back(std::move(path));
  }
  keepFittingPaths(*this, std::move(mirrored));

  std::vector<ShapeRegion> kept;
  for (ShapeRegion region : regions) {
    region.style = PixelStyle::mirroredVertically(region.style.rawValue);
    const std::int64_t y = Saturating::sub(Saturating::sub(h, region.height), region.y);
    if (auto r = movedRegion(region, region.x, y, *this)) kept.push_back(*r);
  }
  regions = std::move(kept);
}

}  // namespace kadrill
