#pragma once
// The canvas's keyboard cursor, without a window: the place the arrows have moved it to and,
// while Shift extends it, the place the extension started from. With the cell tools it stands on
// cells; with the Path tool on grid intersections; with the stretch grid also on the weight
// handles beside the grid (column −1 is a row's handle, row −1 a column's).
//
// The cursor applies a tool by making the pointer gesture a click or a drag there would make, so
// that the keys and the pointer reach the glyph through the same drag handling and undo.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_tool.h"
#include "editor/glyph_hit_test.h"
#include "model/cell_rect.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

class CanvasCursor {
 public:
  struct Place {
    std::int64_t column = 0;
    std::int64_t row = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };
  // Where the cursor may stand, both ends included.
  struct Bounds {
    std::int64_t minColumn = 0;
    std::int64_t minRow = 0;
    std::int64_t maxColumn = 0;
    std::int64_t maxRow = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
  };
  // The side of its cell the cursor last crossed: the edge the Cut tool cuts there.
  enum class Side { left, top, right, bottom };

  static Bounds boundsFor(EditorTool tool, std::int64_t columns, std::int64_t rows);

  const Place& place() const { return place_; }
  const std::optional<Place>& anchor() const { return anchor_; }
  Side side() const { return side_; }

  // One step. Extending keeps (or sets) the anchor where the extension began; a plain step drops
  // it. A step out of the bounds, or into the corner above and left of the grid, stays put.
  void move(std::int64_t dx, std::int64_t dy, bool extend, const Bounds& bounds);
  void dropAnchor() { anchor_.reset(); }
  // Brings the place and the anchor into new bounds (another tool, another grid size).
  void clampTo(const Bounds& bounds);
  // The cells between the anchor and the place, both included; nothing without an anchor.
  std::optional<CellRect> span() const;

  // The pointer events that apply the tool at the cursor, in canvas coordinates: every point goes
  // to the drag handling as a running gesture, the last one also ends it. A click without an
  // anchor (and always with Select, whose area the extension has set already); with an anchor a
  // drag from it to the place, which for Square, Erase and Cut passes over every cell between.
  std::vector<GlyphHitTest::Point> gesture(EditorTool tool, const GlyphHitTest& hit) const;

  // What the cursor stands on, for assistive technology: the cell and whether it is inked (with
  // Cut, the edge it cuts), the intersection (and its place in the path draft), or the weight
  // handle with its weight; then the extended area.
  std::string description(EditorTool tool, const PixelGrid& grid, const PixelFontDocument& font,
                          const std::vector<GlyphHitTest::Lattice>& draft) const;

 private:
  GlyphHitTest::Point pointAt(EditorTool tool, const GlyphHitTest& hit, Place at) const;

  Place place_;
  std::optional<Place> anchor_;
  Side side_ = Side::left;
};

// What assistive technology calls the canvas: the glyph and its grid.
std::string canvasAccessibleName(const std::string& character, const PixelFontDocument& font);

}  // namespace kadrill
