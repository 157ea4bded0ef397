/*
 * Turns the keyboard cursor's state into two things: the points of a pointer gesture and a spoken
 * description. The state is a place, an optional anchor and the side of the cell last crossed;
 * move and clampTo change all or part of it, and span, gesture and description only read it.
 * Bounds come from boundsFor and depend on the tool, so after a change of tool or grid size
 * clampTo has to run with the new bounds before the place is used. Gesture points pass through
 * pointAt, which picks a spot on a cell, an intersection or a handle band according to the tool.
 */
#include "editor/canvas/canvas_cursor.h"

#include <algorithm>
#include <cstdlib>

#include "editor/canvas/canvas_layout.h"
#include "model/pixel_cuts.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// How far inside its cell the Cut tool's click lands from the edge it cuts, as a share of the
// cell: near enough that the edge is the nearest one.
constexpr double cutEdgeShare = 0.15;

// An ink cell's shape, when it is not the plain square: what the tools that set it call it, with
// the corner or side it turns to.
std::string shapeText(PixelStyle style) {
  // The order of both tables is tied to the style codes, each group indexing from its own first
  // code. Code 9, for example, is in the triangle group, and 9 − 7 = 2 gives "triangle
  // south-west". Reordering a table changes what is spoken for stored glyphs.
  static const char* const corners[] = {"north-east", "south-east", "south-west", "north-west"};
  static const char* const sides[] = {"north", "east", "south", "west"};
  const int code = style.rawValue;
  if (code == 0) return {};
  if (code == 1) return "round";
  if (code == 2) return "chamfered";
  if (code >= 3 && code < 7) return std::string("quarter circle ") + corners[code - 3];
  if (code >= 7 && code < 11) return std::string("triangle ") + corners[code - 7];
  if (code >= 11 && code < 15) return std::string("concave ") + corners[code - 11];
  if (code >= 15 && code < 19) return std::string("half circle ") + sides[code - 15];
  return "shaped";
}

// ", inked", and what else the cell holds: its shape and its palette colour.
std::string inkText(const PixelGrid& grid, const PixelFontDocument& font, std::int64_t column, std::int64_t row) {
  // An empty cell returns here, so a style or colour still stored under its key is not spoken.
  if (!grid.isInk(column, row)) return ", empty";
  std::string text = ", inked";
  if (const std::string shape = shapeText(grid.style(column, row)); !shape.empty()) text += ", " + shape;
  const auto colour = grid.colors.find(PixelGrid::cellKey(column, row));
  // Colour numbers count from one, hence the − 1 when indexing the palette; zero and below are
  // left out. A number past the palette's end is still spoken, but without a hex value: colour 3
  // with two palette entries gives ", colour 3".
  if (colour != grid.colors.end() && colour->second >= 1) {
    text += ", colour " + number(colour->second);
    if (colour->second <= static_cast<std::int64_t>(font.palette.size())) text += " " + font.palette[colour->second - 1].hexString();
  }
  return text;
}

// These tools need a point on every cell of the extended area; gesture gives the others just the
// two ends of the drag.
bool sweeps(EditorTool tool) { return tool == EditorTool::toggle || tool == EditorTool::erase || tool == EditorTool::cut; }

// The cell whose stored cuts hold the edge, and the edge's bit there.
std::pair<GridCell, PixelCuts> edgeOwner(CanvasCursor::Place at, CanvasCursor::Side side) {
  // An edge shared by two cells is stored once, as the left or top bit of the cell after it. The
  // right edge of column 4 is therefore the left bit of column 5, and for the last column the
  // owner lies one past the grid, which is harmless for a key lookup.
  switch (side) {
    case CanvasCursor::Side::left:
      return {GridCell{at.column, at.row}, PixelCuts::left};
    case CanvasCursor::Side::right:
      return {GridCell{at.column + 1, at.row}, PixelCuts::left};
    case CanvasCursor::Side::top:
      return {GridCell{at.column, at.row}, PixelCuts::top};
    case CanvasCursor::Side::bottom:
      return {GridCell{at.column, at.row + 1}, PixelCuts::top};
  }
  return {GridCell{at.column, at.row}, PixelCuts::left};
}

const char* sideName(CanvasCursor::Side side) {
  switch (side) {
    case CanvasCursor::Side::left:
      return "left edge";
    case CanvasCursor::Side::right:
      return "right edge";
    case CanvasCursor::Side::top:
      return "top edge";
    case CanvasCursor::Side::bottom:
      return "bottom edge";
  }
  return "left edge";
}

}  // namespace

// Intersections outnumber cells by one in each direction, so 8 columns give places 0 to 8 with the
// stroke tool and 0 to 7 otherwise. The max with 0 keeps each upper bound from falling below its
// lower one on an empty grid, which std::clamp in clampTo requires.
CanvasCursor::Bounds CanvasCursor::boundsFor(EditorTool tool, std::int64_t columns, std::int64_t rows) {
  const std::int64_t lastColumn = std::max<std::int64_t>(0, columns - 1);
  const std::int64_t lastRow = std::max<std::int64_t>(0, rows - 1);
  switch (tool) {
    case EditorTool::stroke:
      return Bounds{0, 0, std::max<std::int64_t>(0, columns), std::max<std::int64_t>(0, rows)};
    case EditorTool::raster:
      return Bounds{-1, -1, lastColumn, lastRow};
    default:
      return Bounds{0, 0, lastColumn, lastRow};
  }
}

// The target is tested before anything is stored, so a refused step leaves place and side alone. A
// refused plain step still drops the anchor, which lets an arrow key at the border end an
// extension.
void CanvasCursor::move(std::int64_t dx, std::int64_t dy, bool extend, const Bounds& bounds) {
  const Place to{place_.column + dx, place_.row + dy};
  const bool inside = to.column >= bounds.minColumn && to.column <= bounds.maxColumn && to.row >= bounds.minRow && to.row <= bounds.maxRow;
  // Above and left of the grid there is no handle.
  if (!inside || (to.column < 0 && to.row < 0)) {
    if (!extend) anchor_.reset();
    return;
  }
  // The anchor must be taken before the place is overwritten, or the extension would start one
  // cell late. Later extending steps find it set and leave it.
  if (extend && !anchor_) anchor_ = place_;
  if (!extend) anchor_.reset();
  place_ = to;
  // The side is named from the new cell: a step to the right enters it through its left edge. If
  // both deltas are non-zero the vertical one decides.
  if (dx != 0) side_ = dx > 0 ? Side::left : Side::right;
  if (dy != 0) side_ = dy > 0 ? Side::top : Side::bottom;
}

void CanvasCursor::clampTo(const Bounds& bounds) {
  const auto clamp = [&bounds](Place& at) {
    at.column = std::clamp(at.column, bounds.minColumn, bounds.maxColumn);
    at.row = std::clamp(at.row, bounds.minRow, bounds.maxRow);
    // Both coordinates can end at −1 when each was clamped there; moving the column to 0 puts the
    // cursor on the first column's handle instead of the corner.
    if (at.column < 0 && at.row < 0) at.column = 0;
  };
  clamp(place_);
  if (anchor_) clamp(*anchor_);
  // Smaller bounds can press both ends onto one place; the extension then ends and the cursor acts
  // as a plain click. An absent anchor never equals a place.
  if (anchor_ == place_) anchor_.reset();
}

std::optional<CellRect> CanvasCursor::span() const {
  if (!anchor_) return std::nullopt;
  // The ends may lie in any order: anchor (5, 2) and place (3, 4) give column 3, row 2, width 3
  // and height 3.
  return CellRect{std::min(anchor_->column, place_.column), std::min(anchor_->row, place_.row),
                  std::abs(anchor_->column - place_.column) + 1, std::abs(anchor_->row - place_.row) + 1};
}

GlyphHitTest::Point CanvasCursor::pointAt(EditorTool tool, const GlyphHitTest& hit, Place at) const {
  const GlyphHitTest::Cell cell{at.column, at.row};
  switch (tool) {
    case EditorTool::stroke:
      return hit.latticePoint(GlyphHitTest::Lattice{at.column, at.row});
    case EditorTool::raster: {
      // A handle's band lies left of the grid for the rows and above it for the columns.
      GlyphHitTest::Point point = hit.cellPoint(cell);
      // Canvas coordinates start at the grid's corner, so the band has negative ones and its
      // middle is −26 / 2 = −13. The other coordinate stays that of the cell, which tells the
      // handles apart.
      const double band = -CanvasLayout::handleMargin / 2;
      if (at.column < 0) point.x = band;
      if (at.row < 0) point.y = band;
      return point;
    }
    case EditorTool::cut:
      // The side belongs to the cursor, not to the cell passed in, so a sweep aims at the same
      // side of every cell it crosses.
      switch (side_) {
        case Side::left:
          return hit.cellPoint(cell, cutEdgeShare, 0.5);
        case Side::right:
          return hit.cellPoint(cell, 1 - cutEdgeShare, 0.5);
        case Side::top:
          return hit.cellPoint(cell, 0.5, cutEdgeShare);
        case Side::bottom:
          return hit.cellPoint(cell, 0.5, 1 - cutEdgeShare);
      }
      return hit.cellPoint(cell);
    default:
      return hit.cellPoint(cell);
  }
}

std::vector<GlyphHitTest::Point> CanvasCursor::gesture(EditorTool tool, const GlyphHitTest& hit) const {
  const GlyphHitTest::Point here = pointAt(tool, hit, place_);
  if (!anchor_ || tool == EditorTool::select) return {here, here};
  if (!sweeps(tool)) return {pointAt(tool, hit, *anchor_), here};
  // Row by row from the anchor towards the place, so that the first cell decides what the stroke
  // paints and the last is the place.
  std::vector<GlyphHitTest::Point> points;
  // Equal coordinates also get a step of 1, but the loops below test for the end after adding a
  // point, so a single row or column is visited once and the step is not taken.
  const std::int64_t stepRow = place_.row >= anchor_->row ? 1 : -1;
  const std::int64_t stepColumn = place_.column >= anchor_->column ? 1 : -1;
  for (std::int64_t row = anchor_->row;; row += stepRow) {
    // Each row starts again at the anchor's column. From anchor (2, 1) to place (1, 2) the cells
    // are (2, 1), (1, 1), (2, 2), (1, 2).
    for (std::int64_t column = anchor_->column;; column += stepColumn) {
      points.push_back(pointAt(tool, hit, Place{column, row}));
      if (column == place_.column) break;
    }
    if (row == place_.row) break;
  }
  points.push_back(here);
  return points;
}

std::string CanvasCursor::description(EditorTool tool, const PixelGrid& grid, const PixelFontDocument& font,
                                      const std::vector<GlyphHitTest::Lattice>& draft) const {
  const auto [column, row] = place_;
  std::string text;
  // Handles are tested first because −1 is no cell index. Columns and rows are spoken counting
  // from one, whereas intersections below keep their zero-based distance from the grid's corner.
  if (tool == EditorTool::raster && column < 0) {
    text = "Row " + number(row + 1) + " height, " + number(font.rowWeight(row)) + " of 4";
  } else if (tool == EditorTool::raster && row < 0) {
    text = "Column " + number(column + 1) + " width, " + number(font.columnWeight(column)) + " of 4";
  } else if (tool == EditorTool::stroke) {
    text = "Point " + number(column) + " across, " + number(row) + " down";
    // If the draft passes through the same intersection twice, the first occurrence gives the
    // number.
    const auto found = std::find(draft.begin(), draft.end(), GlyphHitTest::Lattice{column, row});
    if (found != draft.end())
      text += ", draft point " + number(found - draft.begin() + 1) + " of " + number(static_cast<std::int64_t>(draft.size()));
  } else {
    text = "Column " + number(column + 1) + ", row " + number(row + 1) + inkText(grid, font, column, row);
    if (tool == EditorTool::cut) {
      const auto [owner, bit] = edgeOwner(place_, side_);
      const auto stored = grid.cuts.find(PixelGrid::cellKey(owner.x, owner.y));
      const bool cut = stored != grid.cuts.end() && PixelCuts(stored->second).contains(bit);
      text += std::string(", ") + sideName(side_) + (cut ? " cut" : "");
    }
    if (tool == EditorTool::raster) text += ", column width " + number(font.columnWeight(column)) + " of 4";
  }
  if (const auto area = span()) text += ", area " + number(area->width) + "\u00D7" + number(area->height);
  return text;
}

std::string canvasAccessibleName(const std::string& character, const PixelFontDocument& font) {
  return "Glyph " + Unicode::visibleKey(character) + ", " + number(font.gridWidth) + " by " + number(font.gridHeight) + " grid";
}

}  // namespace kadrill
