#pragma once
// What the select tool holds (one shape region, a single ink cell held as a 1 × 1 region, or a
// path by its index) and a move or resize of it under way.

#include <cstdint>
#include <optional>
#include <variant>

#include "editor/glyph_hit_test.h"
#include "model/pixel_grid.h"
#include "model/shape_region.h"

namespace kadrill {

class GlyphSelection {
 public:
  static GlyphSelection shape(const ShapeRegion& region) { return GlyphSelection(region); }
  static GlyphSelection path(std::size_t index) { return GlyphSelection(index); }

  bool isShape() const { return std::holds_alternative<ShapeRegion>(value_); }
  bool isPath() const { return std::holds_alternative<std::size_t>(value_); }
  // The region of a shape selection, the index of a path selection.
  const ShapeRegion* region() const { return std::get_if<ShapeRegion>(&value_); }
  std::optional<std::size_t> pathIndex() const;

  // Whether the selection still refers to something in the grid. A shape matches a region by its
  // rectangle alone (not its style), or else is a single ink cell inside the grid.
  bool exists(const PixelGrid& grid) const;
  // Removes the selected thing: the path, the first region with the rectangle, or else the cell.
  void deleteFrom(PixelGrid& grid) const;
  // Writes a moved or resized region into the grid in place of the old rectangle, giving its
  // ink cells the colour slot.
  static void placeRegion(const CellRect& old, const ShapeRegion& region, std::int64_t colorSlot, PixelGrid& grid);

  // Shapes are equal by rectangle and style, paths by index.
  friend bool operator==(const GlyphSelection&, const GlyphSelection&) = default;

 private:
  explicit GlyphSelection(ShapeRegion region) : value_(region) {}
  explicit GlyphSelection(std::size_t index) : value_(index) {}
  std::variant<ShapeRegion, std::size_t> value_;
};

// A move (no anchor) or a resize (the fixed cell opposite the grabbed corner) of the selection.
struct SelectionGrab {
  std::optional<GridCell> anchor;
  GlyphHitTest::Cell startCell;
  GlyphSelection origin = GlyphSelection::path(0);
  std::optional<GlyphPath> originPath;
  std::int64_t color = 0;

  struct Result {
    PixelGrid grid;
    GlyphSelection selection;
  };
  // The base grid with the selection moved or resized to the pointer cell; every call starts
  // afresh from the base and the origin. Absent for a path grab without its path.
  std::optional<Result> drag(std::int64_t column, std::int64_t row, const PixelGrid& base) const;

  friend bool operator==(const SelectionGrab&, const SelectionGrab&) = default;
};

}  // namespace kadrill
