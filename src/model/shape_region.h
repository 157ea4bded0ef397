#pragma once
// One cell shape laid over a rectangle of cells. The region owns its cells: they are ink, hold
// no cell styles of their own, and clearing any of them dissolves the region.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/cell_rect.h"
#include "model/hasher.h"
#include "model/lean_vector.h"
#include "model/pixel_style.h"

namespace kadrill {

struct PixelGrid;

struct ShapeRegion {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 1;
  std::int64_t height = 1;
  PixelStyle style;

  // Whether (cx, cy) lies in the rectangle.
  bool contains(std::int64_t cx, std::int64_t cy) const;
  // Whether two regions have the same rectangle, whatever their styles.
  bool hasSameRect(const ShapeRegion& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }

  // The cells of the rectangle row by row from the top, left to right; cells outside a grid are
  // listed too. Empty for a width or height below 1.
  std::vector<GridCell> cells() const;

  // The part inside a grid of gridWidth × gridHeight cells; absent when none.
  std::optional<ShapeRegion> clampedToGrid(std::int64_t gridWidth, std::int64_t gridHeight) const;

  // Whether (cx, cy) lies on the given side of this region and that whole side is cut off from
  // its neighbours: at least one edge along it carries an effective cut and none joins two ink
  // cells uncut.
  bool fillsCellSide(CellSide side, std::int64_t cx, std::int64_t cy, const PixelGrid& grid) const;

  // Removes, keeping the order of the rest, every region that contains (cx, cy).
  static void removeOverlapping(LeanVector<ShapeRegion>& regions, std::int64_t cx, std::int64_t cy);

  bool operator==(const ShapeRegion&) const = default;
  void hash(Hasher& hasher) const {
    hasher.combine(x);
    hasher.combine(y);
    hasher.combine(width);
    hasher.combine(height);
    hasher.combine(style.rawValue);
  }
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::ShapeRegion> {
  std::size_t operator()(const kadrill::ShapeRegion& region) const noexcept {
    kadrill::Hasher hasher;
    region.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
