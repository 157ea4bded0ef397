#pragma once
// Small cell-level values shared by the grid operations: a cell position, a side of one cell and
// a rectangle of cells.

#include <cstdint>
#include <functional>
#include <optional>

#include "model/hasher.h"

namespace kadrill {

// One cell (x, y); y grows downwards. Cells outside a grid are legal values.
struct GridCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const GridCell&) const = default;
};

// A side of one cell, as the region side tests and outline tracing take it.
enum class CellSide { left, right, top, bottom };

struct CellRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;

  // The part of the rectangle inside a grid of gridWidth × gridHeight cells; absent when none
  // (every rectangle of width or height 0 or less is absent).
  static std::optional<CellRect> clampedToGrid(std::int64_t gridWidth, std::int64_t gridHeight, const CellRect& rect);
  // The rectangle spanning both (`union` is a keyword); never narrower or lower than one cell.
  static CellRect unionOf(const CellRect& a, const CellRect& b);

  bool operator==(const CellRect&) const = default;
  void hash(Hasher& hasher) const {
    hasher.combine(x);
    hasher.combine(y);
    hasher.combine(width);
    hasher.combine(height);
  }
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::CellRect> {
  std::size_t operator()(const kadrill::CellRect& rect) const noexcept {
    kadrill::Hasher hasher;
    rect.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
