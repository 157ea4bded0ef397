/*
 * Lays one shape over a rectangle of cells and keeps the grid's ink, styles and cuts in step with
 * it. Extents are computed with saturating sums, so far-away positions cannot overflow. The grid
 * holds its regions in stacking order, the last on top; adding or moving one checks the rectangle
 * first, then inks its cells, drops their styles and prunes cuts at the end. The question whether
 * a side is full runs from regionSideIsFull through fillsCellSide to edgesAllCut, which reads ink
 * and effective cuts.
 */
#include "model/shape_region.h"

#include <algorithm>

#include "model/pixel_grid.h"
#include "platform/bits.h"

namespace kadrill {

// ---- ShapeRegion

bool ShapeRegion::contains(std::int64_t cx, std::int64_t cy) const {
  // The last column is x + width − 1: a region at x = 8 with width 2 holds columns 8 and 9, and
  // one with width 0 holds none.
  return x <= cx && cx <= Saturating::sub(Saturating::add(x, width), 1) && y <= cy && cy <= Saturating::sub(Saturating::add(y, height), 1);
}

std::vector<GridCell> ShapeRegion::cells() const {
  std::vector<GridCell> out;
  if (width < 1 || height < 1) return out;
  const std::int64_t x1 = Saturating::add(x, width);
  const std::int64_t y1 = Saturating::add(y, height);
  // The product is formed just for sides of at most 48, where it can neither overflow nor reserve
  // a huge block.
  if (width <= PixelGrid::maxSize && height <= PixelGrid::maxSize) out.reserve(static_cast<std::size_t>(width * height));
  for (std::int64_t cy = y; cy < y1; ++cy) {
    for (std::int64_t cx = x; cx < x1; ++cx) out.push_back(GridCell{cx, cy});
  }
  return out;
}

// At x = −2 with width 5 on an 8-column grid, columns 0 to 2 remain, so the result has x = 0 and
// width 3. A width or height below 1 gives no result. A region wholly inside a grid of up to 48 ×
// 48 comes back equal, which addRegion and replaceRegion use as their inside test.
std::optional<ShapeRegion> ShapeRegion::clampedToGrid(std::int64_t gridWidth, std::int64_t gridHeight) const {
  const std::int64_t x0 = std::max<std::int64_t>(0, x);
  const std::int64_t x1 = std::min(gridWidth - 1, Saturating::sub(Saturating::add(x, width), 1));
  const std::int64_t y0 = std::max<std::int64_t>(0, y);
  const std::int64_t y1 = std::min(gridHeight - 1, Saturating::sub(Saturating::add(y, height), 1));
  if (x1 < x0 || y1 < y0) return std::nullopt;
  return ShapeRegion{std::min<std::int64_t>(x0, 48), std::min<std::int64_t>(y0, 48), std::min<std::int64_t>(x1 - x0, 47) + 1,
                     std::min<std::int64_t>(y1 - y0, 47) + 1, style};
}

// Tests just the coordinate across the side; regionSideIsFull has already checked that the region
// contains the cell.
bool ShapeRegion::fillsCellSide(CellSide side, std::int64_t cx, std::int64_t cy, const PixelGrid& grid) const {
  const std::int64_t lastX = Saturating::sub(Saturating::add(x, width), 1);
  const std::int64_t lastY = Saturating::sub(Saturating::add(y, height), 1);
  std::vector<GridCell> edges;
  PixelCuts flag;
  switch (side) {
    case CellSide::left:
      if (cx != x) return false;
      for (std::int64_t k = 0; k < height; ++k) edges.push_back(GridCell{x, Saturating::add(y, k)});
      flag = PixelCuts::left;
      break;
    case CellSide::right:
      if (cx != lastX) return false;
      // A cell owns its left and top edges, so the right side is read from the left edges one
      // column further on: a region over columns 8 and 9 asks column 10. When that column is off
      // the grid no cut is found and the side is not full.
      for (std::int64_t k = 0; k < height; ++k) edges.push_back(GridCell{Saturating::add(cx, 1), Saturating::add(y, k)});
      flag = PixelCuts::left;
      break;
    case CellSide::top:
      if (cy != y) return false;
      for (std::int64_t k = 0; k < width; ++k) edges.push_back(GridCell{Saturating::add(x, k), y});
      flag = PixelCuts::top;
      break;
    case CellSide::bottom:
      if (cy != lastY) return false;
      for (std::int64_t k = 0; k < width; ++k) edges.push_back(GridCell{Saturating::add(x, k), Saturating::add(cy, 1)});
      flag = PixelCuts::top;
      break;
  }
  return grid.edgesAllCut(edges, flag);
}

void ShapeRegion::removeOverlapping(LeanVector<ShapeRegion>& regions, std::int64_t cx, std::int64_t cy) {
  regions.eraseIf([cx, cy](const ShapeRegion& region) { return region.contains(cx, cy); });
}

// ---- the region operations of a grid

bool PixelGrid::addRegion(const ShapeRegion& region) {
  const auto clamped = region.clampedToGrid(width, height);
  if (!clamped || !(*clamped == region)) return false;
  regions.eraseIf([&region](const ShapeRegion& other) { return other.hasSameRect(region); });
  for (const GridCell& cell : region.cells()) {
    setInkBit(cell.x, cell.y);
    styles.erase(cellKey(cell.x, cell.y));
  }
  regions.push_back(region);
  // Pruning waits until the cells are inked, so that stored cuts between cells this region has
  // just inked survive.
  pruneCuts();
  return true;
}

void PixelGrid::removeRegion(std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(regions.size())) return;
  // Copied before the erase, since the cells are still needed once the entry is gone.
  const ShapeRegion removed = regions[static_cast<std::size_t>(index)];
  regions.erase(regions.begin() + index);
  for (const GridCell& cell : removed.cells()) {
    if (!isInside(cell.x, cell.y)) continue;
    // With regions over rows 0–6 and 5–11 of the same columns, removing the first clears rows 0–4
    // and leaves rows 5–6 to the second. Clearing a covered cell would dissolve that second region
    // too.
    const bool covered = std::any_of(regions.begin(), regions.end(), [&cell](const ShapeRegion& r) { return r.contains(cell.x, cell.y); });
    if (covered) continue;
    clearCell(cell.x, cell.y);
  }
}

bool PixelGrid::replaceRegion(std::int64_t index, const ShapeRegion& region) {
  if (index < 0 || index >= static_cast<std::int64_t>(regions.size())) return false;
  const auto clamped = region.clampedToGrid(width, height);
  if (!clamped || !(*clamped == region)) return false;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (static_cast<std::int64_t>(i) != index && regions[i].hasSameRect(region)) return false;
  }
  // The refusals above come before this first change. Cells shared by the old and new rectangle
  // are cleared and inked again, so they lose their colour, but their cuts last because pruning
  // runs after the inking.
  removeRegion(index);
  for (const GridCell& cell : region.cells()) {
    setInkBit(cell.x, cell.y);
    styles.erase(cellKey(cell.x, cell.y));
  }
  regions.insert(regions.begin() + index, region);
  pruneCuts();
  return true;
}

std::optional<std::size_t> PixelGrid::topRegionIndex(std::int64_t x, std::int64_t y) const {
  // Tests the index before lowering it, so the unsigned counter stops at 0 and an empty list is
  // skipped.
  for (std::size_t i = regions.size(); i-- > 0;) {
    if (regions[i].contains(x, y)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> PixelGrid::firstRegionIndex(std::int64_t x, std::int64_t y) const {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i].contains(x, y)) return i;
  }
  return std::nullopt;
}

std::vector<bool> PixelGrid::regionCoverage() const {
  std::vector<bool> covered(static_cast<std::size_t>(width * height), false);
  for (const ShapeRegion& region : regions) {
    // Clamped to the grid so that a region reaching past it cannot write outside the flags.
    const std::int64_t x0 = std::max<std::int64_t>(0, region.x);
    const std::int64_t x1 = std::min(width - 1, Saturating::sub(Saturating::add(region.x, region.width), 1));
    const std::int64_t y0 = std::max<std::int64_t>(0, region.y);
    const std::int64_t y1 = std::min(height - 1, Saturating::sub(Saturating::add(region.y, region.height), 1));
    for (std::int64_t cy = y0; cy <= y1; ++cy) {
      for (std::int64_t cx = x0; cx <= x1; ++cx) covered[static_cast<std::size_t>(cy * width + cx)] = true;
    }
  }
  return covered;
}

bool PixelGrid::regionSideIsFull(std::int64_t x, std::int64_t y, CellSide side) const {
  for (const ShapeRegion& region : regions) {
    if (region.contains(x, y) && !region.fillsCellSide(side, x, y, *this)) return false;
  }
  return true;
}

bool PixelGrid::edgesAllCut(const std::vector<GridCell>& cells, PixelCuts flag) const {
  if (cells.empty()) return false;
  const bool leftEdge = flag == PixelCuts::left;
  bool cutSeen = false;
  for (const GridCell& cell : cells) {
    // Edges facing a blank cell are passed over: with 2 cut edges and 10 blank ones the side
    // counts as cut, one uncut edge between ink cells refuses it, and 12 blank ones give false.
    if (effectiveCuts(cell.x, cell.y).contains(flag) && !flag.isEmpty()) {
      cutSeen = true;
      continue;
    }
    const bool across = leftEdge ? (cell.x >= 1 && isInk(cell.x - 1, cell.y)) : (cell.y >= 1 && isInk(cell.x, cell.y - 1));
    if (isInk(cell.x, cell.y) && across) return false;
  }
  return cutSeen;
}

}  // namespace kadrill
