/*
 * Looks up, deletes, rewrites and drags what the select tool has picked up. A shape is found again
 * by its rectangle on each use, because the selection holds a copy of the region and no index,
 * while a path is held by index alone. SelectionGrab::drag works out where the selection goes,
 * copies the base grid and has placeRegion or replacePath write into that copy. The base passed in
 * stays untouched.
 */
#include "editor/glyph_selection.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/bits.h"

namespace kadrill {
namespace {

// When two regions share a rectangle the lower index wins. Style is not compared, so a region
// whose style has changed since it was picked up is still found.
std::optional<std::size_t> firstRegionWithRect(const PixelGrid& grid, const CellRect& rect) {
  for (std::size_t i = 0; i < grid.regions.size(); ++i) {
    const ShapeRegion& r = grid.regions[i];
    if (r.x == rect.x && r.y == rect.y && r.width == rect.width && r.height == rect.height) return i;
  }
  return std::nullopt;
}

CellRect rectOf(const ShapeRegion& region) { return CellRect{region.x, region.y, region.width, region.height}; }

// A 1 × 1 shape is written as an ink cell with its own style and colour, not as a region; exists()
// accepts that form when no region has the rectangle.
void placeSingleCell(const ShapeRegion& cell, std::int64_t colorSlot, PixelGrid& grid) {
  grid.setInk(true, cell.x, cell.y);
  grid.setStyle(cell.style.rawValue, cell.x, cell.y);
  grid.setColor(colorSlot, cell.x, cell.y);
}

// Cells outside the grid or without ink get no colour entry. A slot below 1 removes the entry, and
// a slot above 255 is stored as 255, since the entry is one byte: a bare cast would turn 300 into
// 44.
void colorInkedCells(const ShapeRegion& region, std::int64_t colorSlot, PixelGrid& grid) {
  for (const GridCell& c : region.cells()) {
    if (!grid.isInside(c.x, c.y) || !grid.isInk(c.x, c.y)) continue;
    if (colorSlot < 1) {
      grid.colors.erase(PixelGrid::cellKey(c.x, c.y));
    } else {
      grid.colors[PixelGrid::cellKey(c.x, c.y)] = static_cast<std::uint8_t>(std::min<std::int64_t>(colorSlot, 255));
    }
  }
}

// Lower bound first, upper bound last, so an impossible range ends at its upper bound.
std::int64_t clampLowFirst(std::int64_t value, std::int64_t lo, std::int64_t hi) { return std::min(std::max(value, lo), hi); }

}  // namespace

std::optional<std::size_t> GlyphSelection::pathIndex() const {
  if (const auto* index = std::get_if<std::size_t>(&value_)) return *index;
  return std::nullopt;
}

bool GlyphSelection::exists(const PixelGrid& grid) const {
  if (const auto index = pathIndex()) return *index < grid.paths.size();
  // Not a path, so region() is not null: the variant has only these two alternatives.
  const ShapeRegion& r = *region();
  if (firstRegionWithRect(grid, rectOf(r))) return true;
  return r.width == 1 && r.height == 1 && grid.isInside(r.x, r.y) && grid.isInk(r.x, r.y);
}

void GlyphSelection::deleteFrom(PixelGrid& grid) const {
  if (const auto index = pathIndex()) {
    if (*index < grid.paths.size()) grid.paths.erase(grid.paths.begin() + static_cast<std::ptrdiff_t>(*index));
    return;
  }
  const ShapeRegion& r = *region();
  if (const auto found = firstRegionWithRect(grid, rectOf(r))) {
    grid.removeRegion(static_cast<std::int64_t>(*found));
  } else {
    grid.setInk(false, r.x, r.y);
  }
}

// The result's size decides its form. A 3 × 2 region shrunk to 1 × 1 loses its region and becomes
// a cell; a cell grown to 2 × 2 is cleared and becomes a region.
void GlyphSelection::placeRegion(const CellRect& old, const ShapeRegion& region, std::int64_t colorSlot, PixelGrid& grid) {
  const bool single = region.width == 1 && region.height == 1;
  if (const auto found = firstRegionWithRect(grid, old)) {
    if (single) {
      grid.removeRegion(static_cast<std::int64_t>(*found));
      placeSingleCell(region, colorSlot, grid);
    } else {
      grid.replaceRegion(static_cast<std::int64_t>(*found), region);
      // Colouring comes after the region is written because colorInkedCells passes over cells that
      // have no ink yet.
      colorInkedCells(region, colorSlot, grid);
    }
    return;
  }
  // The old cell is cleared before the new one is set: in a drag back to its start both are the
  // same cell, and clearing last would erase it.
  grid.setInk(false, old.x, old.y);
  if (single) {
    placeSingleCell(region, colorSlot, grid);
  } else {
    grid.addRegion(region);
    colorInkedCells(region, colorSlot, grid);
  }
}

std::optional<SelectionGrab::Result> SelectionGrab::drag(std::int64_t column, std::int64_t row, const PixelGrid& base) const {
  const std::int64_t dxWanted = Saturating::sub(column, startCell.column);
  const std::int64_t dyWanted = Saturating::sub(row, startCell.row);
  if (const ShapeRegion* r = origin.region()) {
    ShapeRegion moved = *r;
    if (!anchor) {
      // Keeps the whole region inside: 3 wide at x 2 in a grid of 10, it may move by -2 to 5, so a
      // wanted 9 ends at x 7. A region wider than the grid ends at the upper bound, flush with the
      // right edge.
      moved.x = r->x + clampLowFirst(dxWanted, -r->x, base.width - r->width - r->x);
      moved.y = r->y + clampLowFirst(dyWanted, -r->y, base.height - r->height - r->y);
    } else {
      // A resize spans the anchor and the pointer cell, both included, and ignores startCell. With
      // the anchor at x 5 and the pointer in column 2, x is 2 and the width 4; the pointer may
      // cross to the other side of the anchor.
      moved.x = std::min(column, anchor->x);
      moved.y = std::min(row, anchor->y);
      moved.width = Saturating::add(std::llabs(Saturating::sub(anchor->x, column)), 1);
      moved.height = Saturating::add(std::llabs(Saturating::sub(anchor->y, row)), 1);
    }
    moved.x = std::clamp<std::int64_t>(moved.x, -PixelGrid::maxSize, PixelGrid::maxSize);
    moved.y = std::clamp<std::int64_t>(moved.y, -PixelGrid::maxSize, PixelGrid::maxSize);
    moved.width = std::clamp<std::int64_t>(moved.width, 1, PixelGrid::maxSize);
    moved.height = std::clamp<std::int64_t>(moved.height, 1, PixelGrid::maxSize);
    // The base must still hold the selection at its original rectangle, because that is what
    // placeRegion takes out; passing an earlier result would leave the shape moved before in
    // place.
    PixelGrid grid = base;
    GlyphSelection::placeRegion(rectOf(*r), moved, color, grid);
    return Result{std::move(grid), GlyphSelection::shape(moved)};
  }

  if (!originPath) return std::nullopt;
  const auto& points = originPath->points;
  std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (!points.empty()) {
    const auto [loX, hiX] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const auto [loY, hiY] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    minX = loX->x, maxX = hiX->x, minY = loY->y, maxY = hiY->y;
  }
  // Path points are intersections, so the largest x may equal the grid's width. A path from x 2 to
  // 6 in a grid of 10 may move by -2 to 4. An anchor has no effect here: paths are only moved.
  const std::int64_t dx = clampLowFirst(dxWanted, Saturating::sub(0, minX), Saturating::sub(base.width, maxX));
  const std::int64_t dy = clampLowFirst(dyWanted, Saturating::sub(0, minY), Saturating::sub(base.height, maxY));
  PixelGrid grid = base;
  const std::size_t index = *origin.pathIndex();
  grid.replacePath(static_cast<std::int64_t>(index), originPath->offset(dx, dy).points, originPath->closed, originPath->filled);
  return Result{std::move(grid), origin};
}

}  // namespace kadrill
