// The cut rules of a grid: which edges may carry a cut, how shape regions limit them, and how
// stored bits are pruned and carried through transforms. A stored bit stays until pruned and
// counts only while both cells of its edge are ink inside the grid.

#include <algorithm>

#include "model/pixel_grid.h"
#include "platform/bits.h"

namespace kadrill {

// Asks about one edge at a time: a value holding both bits is answered for the left edge alone,
// and an empty value gives false.
bool PixelGrid::canCut(PixelCuts edge, std::int64_t x, std::int64_t y) const {
  if (!isInk(x, y)) return false;  // also false outside the grid and for x > 63
  if (edge.contains(PixelCuts::left)) return x > 0 && isInk(x - 1, y);
  if (edge.contains(PixelCuts::top) && y > 0) return isInk(x, y - 1);
  return false;
}

// Filters on reading and leaves the stored bits as they are, so a hidden cut shows again once both
// its cells are ink. A stored 3 with ink to the left but none above reads as 1.
PixelCuts PixelGrid::effectiveCuts(std::int64_t x, std::int64_t y) const {
  if (!isInside(x, y)) return PixelCuts();
  auto it = cuts.find(cellKey(x, y));
  if (it == cuts.end()) return PixelCuts();
  PixelCuts out(it->second);
  if (!canCut(PixelCuts::left, x, y)) out.remove(PixelCuts::left);
  if (!canCut(PixelCuts::top, x, y)) out.remove(PixelCuts::top);
  return out;
}

// True when one region holds both cells of the edge, or when the side facing the edge is full in
// either cell. A value other than left is treated as top. The saturating subtraction keeps the
// neighbour's coordinate from overflowing at the smallest integer.
bool PixelGrid::regionsAllowCut(PixelCuts edge, std::int64_t x, std::int64_t y) const {
  const bool leftEdge = edge == PixelCuts::left;
  const GridCell a{x, y};
  const GridCell b = leftEdge ? GridCell{Saturating::sub(x, 1), y} : GridCell{x, Saturating::sub(y, 1)};
  for (const ShapeRegion& region : regions) {
    if (region.contains(a.x, a.y) && region.contains(b.x, b.y)) return true;
  }
  // The same edge named from both of its cells: the left edge of (5, 2) is also the right side of
  // (4, 2).
  const std::pair<GridCell, CellSide> sides[] = {{a, leftEdge ? CellSide::left : CellSide::top},
                                                 {b, leftEdge ? CellSide::right : CellSide::bottom}};
  for (const auto& [cell, side] : sides) {
    if (regionSideIsFull(cell.x, cell.y, side)) return true;
  }
  return false;
}

// Walks from the given edge both ways along its line until a pair of cells is not all ink. The
// starting cell is neither tested nor returned. For the left edge of (3, 4), with ink in columns 2
// and 3 of rows 2 to 5, the result is (3, 3), (3, 2), (3, 5).
std::vector<GridCell> PixelGrid::cutRun(PixelCuts edge, std::int64_t x, std::int64_t y) const {
  std::vector<GridCell> out;
  const bool leftEdge = edge == PixelCuts::left;
  const bool topEdge = !leftEdge && edge.contains(PixelCuts::top);
  if (!leftEdge && !topEdge) return out;
  auto joins = [&](const GridCell& cell) {
    if (!isInk(cell.x, cell.y)) return false;
    return leftEdge ? (cell.x > 0 && isInk(cell.x - 1, cell.y)) : (cell.y > 0 && isInk(cell.x, cell.y - 1));
  };
  for (const std::int64_t direction : {-1, +1}) {
    // No bound is needed here, since isInk is false outside the grid and so ends the walk.
    for (std::int64_t k = direction;; k += direction) {
      const GridCell cell = leftEdge ? GridCell{x, Saturating::add(y, k)} : GridCell{Saturating::add(x, k), y};
      if (!joins(cell)) break;
      out.push_back(cell);
    }
  }
  return out;
}

// Lists stored cuts that count now and whose two cells share a region. A full side, which is
// enough for regionsAllowCut, is not enough here.
std::vector<CutEdge> PixelGrid::cutEdges(const CellRect& rect) const {
  std::vector<CutEdge> out;
  if (cuts.empty() || regions.empty()) return out;
  auto inRect = [&rect](const GridCell& cell) {
    return rect.x <= cell.x && cell.x < Saturating::add(rect.x, rect.width) && rect.y <= cell.y &&
           cell.y < Saturating::add(rect.y, rect.height);
  };
  for (const auto& [key, value] : cuts) {  // ascending keys: row by row, left to right
    const GridCell cell = cellOfKey(key);
    for (const PixelCuts edge : {PixelCuts::left, PixelCuts::top}) {
      if (!PixelCuts(value).contains(edge) || !canCut(edge, cell.x, cell.y)) continue;
      const GridCell other = edge == PixelCuts::left ? GridCell{cell.x - 1, cell.y} : GridCell{cell.x, cell.y - 1};
      const bool shared = std::any_of(regions.begin(), regions.end(), [&](const ShapeRegion& region) {
        return region.contains(cell.x, cell.y) && region.contains(other.x, other.y);
      });
      // One cell inside the rectangle is enough, so cuts on its border are included: with x = 4
      // and width 3, the left edges of columns 4 and 7 both qualify.
      if (shared && (inRect(cell) || inRect(other))) out.push_back(CutEdge{cell.x, cell.y, edge});
    }
  }
  return out;
}

// Applies the ink rule to the stored bits for good, and drops entries left with no bits. A 3
// stored at (0, 2) loses its left bit, as column 0 has no left neighbour, and stays as 2 if (0, 1)
// and (0, 2) are ink.
void PixelGrid::pruneCuts() {
  if (cuts.empty()) return;
  CellMap kept;
  for (const auto& [key, value] : cuts) {
    const GridCell cell = cellOfKey(key);
    std::uint8_t bits = value;
    const bool leftStays = cell.x > 0 && cell.x < width && cell.y < height && isInk(cell.x, cell.y) && isInk(cell.x - 1, cell.y);
    const bool topStays =
        cell.x >= 0 && cell.x < width && cell.y > 0 && cell.y < height && isInk(cell.x, cell.y) && isInk(cell.x, cell.y - 1);
    if (!leftStays) bits &= static_cast<std::uint8_t>(~PixelCuts::left.rawValue);
    if (!topStays) bits &= static_cast<std::uint8_t>(~PixelCuts::top.rawValue);
    if (bits != 0) kept.emplace(key, bits);
  }
  cuts = std::move(kept);
}

// Moves left and top bits by separate mappings, since one cell's two edges may land in different
// cells. A null mapping drops its kind of bit. The size and ink after the transform must already
// be in place, because both the inside check and the final prune use them.
void PixelGrid::remapCuts(const CutMapping& leftMapping, const CutMapping& topMapping) {
  if (cuts.empty()) return;
  CellMap moved;
  auto carry = [&](const CutMapping& mapping, PixelCuts bit, const GridCell& from) {
    if (!mapping) return;
    const std::optional<GridCell> to = mapping(from.x, from.y);
    if (!to || !isInside(to->x, to->y)) return;
    // Merged with "or", as a left and a top bit from different cells can arrive at the same one.
    moved[cellKey(to->x, to->y)] |= bit.rawValue;
  };
  for (const auto& [key, value] : cuts) {
    const GridCell cell = cellOfKey(key);
    const PixelCuts bits(value);
    if (bits.contains(PixelCuts::left)) carry(leftMapping, PixelCuts::left, cell);
    if (bits.contains(PixelCuts::top)) carry(topMapping, PixelCuts::top, cell);
  }
  cuts = std::move(moved);
  pruneCuts();
}

}  // namespace kadrill
