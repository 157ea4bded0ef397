#pragma once
// The fast outline path for glyphs of plain square cells: the exposed sides of all ink cells are
// collected as unit edges on the lattice of cell boundaries, linked into closed loops and placed
// in font units. The result is the exact outline of the union of the cells, outer boundaries
// clockwise and holes counter-clockwise.

#include <cstdint>
#include <vector>

#include "geometry/outline_point.h"
#include "model/pixel_grid.h"

namespace kadrill::OutlineBuilder {

// One directed unit edge of the lattice; the ink lies on its right.
struct Edge {
  OutlinePoint end;
  // 0 east, 1 south, 2 west, 3 north: adding 1 turns right, adding 3 turns left.
  int direction = 0;
  bool used = false;

  friend bool operator==(const Edge&, const Edge&) = default;
};

// The document's pixel shape, summarised once per build: a corner radius in cells for the
// built-in shapes (0 for square corners), or the traced outline of the custom block in lattice
// units (1 per cell, y up from the bottom of the block) with the block's size in cells.
struct PixelShapeTemplate {
  enum class Form { radius, custom };

  Form form = Form::radius;
  double radius = 0.0;
  Contours contours;
  std::int64_t width = 0;
  std::int64_t height = 0;

  static PixelShapeTemplate withRadius(double radius) { return {Form::radius, radius, {}, 0, 0}; }
  static PixelShapeTemplate custom(Contours contours, std::int64_t width, std::int64_t height) {
    return {Form::custom, 0.0, std::move(contours), width, height};
  }

  friend bool operator==(const PixelShapeTemplate&, const PixelShapeTemplate&) = default;
};

// The entry of a list of grid offsets at index, the index held to the list (0 for an empty list),
// so a point on or past the grid's edge takes the edge's offset.
std::int64_t clampedAt(const std::vector<std::int64_t>& list, std::int64_t index);

// Where the baseline lies, measured down from the top of the grid: the end of the ink of the
// last row above the descender rows (the top of the grid when every row is a descender row).
std::int64_t baselinePosition(std::int64_t gridHeight, std::int64_t descenderRows, const std::vector<std::int64_t>& rowOffsets,
                              const std::vector<std::int64_t>& rowInkHeights);

// The outline of the grid's ink cells in font units (styles, cuts, regions and paths are not
// read), every x shifted by originX, y = 0 on the baseline.
Contours traceCells(const PixelGrid& grid, const std::vector<std::int64_t>& columnOffsets, const std::vector<std::int64_t>& rowOffsets,
                    const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t descenderRows);

}  // namespace kadrill::OutlineBuilder
