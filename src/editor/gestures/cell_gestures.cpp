// The gestures that draw cells: Square and Erase, the shape tools and Line.

#include "editor/editor_tool.h"
#include "editor/gestures/tool_gestures.h"
#include "library/settings.h"

namespace kadrill {
namespace {

// Colours are stored sparsely: a cell without an entry has slot 0.
std::int64_t colorSlotOf(const PixelGrid& grid, std::int64_t x, std::int64_t y) {
  const auto found = grid.colors.find(PixelGrid::cellKey(x, y));
  return found == grid.colors.end() ? 0 : found->second;
}

}  // namespace

// ---- Square and Erase

bool CellGesture::press(GestureContext& context, Point point, DragKeys keys) {
  // The press is handled as the first drag event. Only paint() sets value_, so a press outside the
  // cells, or one that erased a path or region, returns false and the next event arrives as a
  // press again.
  drag(context, point, keys);
  // An Erase press that took a path or a shape away has not started painting yet.
  return value_.has_value();
}

void CellGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  const GlyphHitTest& hit = context.hit();
  const auto cell = hit.cell(point.x, point.y);
  if (!cell) return;
  // Erase looks for a path near the pointer first, then for the topmost region under the cell, and
  // clears the cell itself when neither is there. Each path or region taken away gets its own
  // history entry.
  if (erasing_) {
    const PixelGrid& grid = context.grid();
    if (const auto path = hit.nearestPathSegment(grid.paths, point.x, point.y, 0.4)) {
      context.recordGrid();
      PixelGrid edited = grid;
      edited.paths.erase(edited.paths.begin() + static_cast<std::ptrdiff_t>(*path));
      context.setGrid(std::move(edited));
      return;
    }
    if (const auto region = grid.topRegionIndex(cell->column, cell->row)) {
      context.recordGrid();
      PixelGrid edited = grid;
      edited.removeRegion(static_cast<std::int64_t>(*region));
      context.setGrid(std::move(edited));
      return;
    }
  }
  paint(context, *cell);
}

void CellGesture::paint(GestureContext& context, GlyphHitTest::Cell cell) {
  const auto [x, y] = cell;
  const std::int64_t color = context.activeColor();
  // The first painted cell decides for the rest of the stroke, so crossing mixed cells gives them
  // one value. Pressing an ink cell of slot 2 while slot 2 is active clears; with slot 3 active it
  // keeps the ink and recolours. The grid is recorded here once, before the first change.
  if (!value_) {
    context.recordGrid();
    const PixelGrid& grid = context.grid();
    value_ = !erasing_ && (!grid.isInk(x, y) || colorSlotOf(grid, x, y) != color);
  }
  PixelGrid edited = context.grid();
  edited.setInk(*value_, x, y);
  edited.setColor(color, x, y);
  context.setGrid(std::move(edited));
}

// ---- the shape tools

bool ShapeGesture::press(GestureContext& context, Point point, DragKeys /*keys*/) {
  const auto cell = context.hit().cell(point.x, point.y);
  if (!cell) return false;
  const PixelGrid& grid = context.grid();
  context.recordGrid();
  tool_ = context.tools().tool();
  const auto style = context.tools().styleForTool(tool_);
  // Must be judged before shape() draws, since afterwards the cell would have the tool's style in
  // any case.
  turnOnClick_ = grid.isInk(cell->column, cell->row) && style && grid.style(cell->column, cell->row) == *style;
  style_ = style.value_or(PixelStyle{});
  start_ = GridCell{cell->column, cell->row};
  // Every drag event starts again from this copy, so a rectangle that shrinks leaves nothing
  // behind from its larger state.
  base_ = grid;
  shape(context, *cell);
  return true;
}

void ShapeGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  if (const auto cell = context.hit().cell(point.x, point.y)) shape(context, *cell);
}

void ShapeGesture::shape(GestureContext& context, GlyphHitTest::Cell cell) {
  const auto [x, y] = cell;
  const std::int64_t color = context.activeColor();
  // Stays set when the pointer returns to the start cell, so such a gesture does not turn the tool
  // on release.
  if (x != start_.x || y != start_.y) dragged_ = true;
  PixelGrid edited = base_;
  // On the start cell the style goes into that one cell; anywhere else the whole span becomes one
  // region. From cell (2, 3) to (4, 1) the region is at x 2, y 1, three wide and three high.
  if (x == start_.x && y == start_.y) {
    edited.setInk(true, x, y);
    edited.setStyle(style_.rawValue, x, y);
    edited.setColor(color, x, y);
  } else {
    const CellRect rect = cellsSpanning(GlyphHitTest::Cell{start_.x, start_.y}, cell);
    ShapeRegion region;
    region.x = rect.x;
    region.y = rect.y;
    region.width = rect.width;
    region.height = rect.height;
    region.style = style_;
    edited.addRegion(region);
    // Colour goes to the cells that are ink once the region is in; the others keep what they had.
    for (const GridCell& inside : region.cells())
      if (edited.isInk(inside.x, inside.y)) edited.setColor(color, inside.x, inside.y);
  }
  context.setGrid(std::move(edited));
}

bool ShapeGesture::release(GestureContext& context, Point /*point*/) {
  // A click on a cell of the tool's own style turns the tool and draws the next orientation.
  if (!turnOnClick_ || dragged_ || editorToolOrientations(tool_).empty()) return true;
  // The turn comes before the style is read, so a cell with the quarter tool's style 0 now gets
  // style 1. A tool with a single style is not turned and draws the same style again. The entry
  // recorded at the press covers this change too.
  context.tools().turn(tool_);
  PixelGrid edited = context.grid();
  edited.setInk(true, start_.x, start_.y);
  edited.setStyle(context.tools().styleForTool(tool_).value_or(PixelStyle{}).rawValue, start_.x, start_.y);
  edited.setColor(context.activeColor(), start_.x, start_.y);
  context.setGrid(std::move(edited));
  return true;
}

// ---- Line

bool LineGesture::press(GestureContext& context, Point point, DragKeys keys) {
  const auto cell = context.hit().cell(point.x, point.y);
  if (!cell) return false;
  start_ = GridCell{cell->column, cell->row};
  // The base is kept and recorded before the first line is drawn, so the whole drag is undone by
  // one entry.
  base_ = context.grid();
  context.recordGrid();
  drag(context, point, keys);
  return true;
}

void LineGesture::drag(GestureContext& context, Point point, DragKeys keys) {
  const auto cell = context.hit().cell(point.x, point.y);
  if (!cell) return;
  const GridCell end{cell->column, cell->row};
  // The inequality works as an exclusive or: Alt reverses the setting for as long as it is held.
  // With slopes on, holding Alt draws without them, and with slopes off it draws with them.
  const bool sloped = context.settings().boolValue(SettingsKey::editorLineSlopes, true) != keys.option;
  const std::int64_t color = context.activeColor();
  // Redrawn from the base at each event, so only the line to the latest cell remains.
  PixelGrid edited = base_;
  edited.drawLine(start_, end, sloped);
  for (const GridCell& c : PixelGrid::lineCells(start_, end))
    if (edited.isInk(c.x, c.y)) edited.setColor(color, c.x, c.y);
  context.setGrid(std::move(edited));
}

}  // namespace kadrill
