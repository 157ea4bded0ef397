// The Select tool's gesture: an area spanned, extended, moved or copied, or a shape region or path
// picked up and moved or resized by a corner.

#include <algorithm>
#include <cmath>

#include "editor/gestures/tool_gestures.h"

namespace kadrill {
namespace {

// Divided by the magnification before use, so a handle is equally easy to hit at any zoom: at 2
// the reach is 5.5 canvas units.
constexpr double handleRadiusPoints = 11;

// The smallest rectangle holding the rectangle and the cell.
CellRect extended(const CellRect& rect, GlyphHitTest::Cell cell) { return CellRect::unionOf(rect, CellRect{cell.column, cell.row, 1, 1}); }

bool holds(const CellRect& rect, GlyphHitTest::Cell cell) {
  // The far sides are exclusive: x 2 with width 3 holds columns 2, 3 and 4.
  return cell.column >= rect.x && cell.column < rect.x + rect.width && cell.row >= rect.y && cell.row < rect.y + rect.height;
}

}  // namespace

// Tries the cases in order: Shift extends, a press inside the area moves it, a corner of the
// selected shape resizes, a shape or path under the pointer is picked up, and otherwise a new area
// begins. Each sets one of unionBase_, move_, grab_ and anchor_, by which drag() knows what is
// under way.
bool SelectGesture::press(GestureContext& context, Point point, DragKeys keys) {
  const GlyphHitTest& hit = context.hit();
  const GlyphHitTest::Cell pointer = hit.clampedCell(point.x, point.y);
  const auto hitCell = hit.cell(point.x, point.y);
  const PixelGrid& grid = context.grid();
  const std::optional<GlyphSelection>& selection = context.selection();

  if (keys.shift) {
    // An existing area comes before a selected region as the base. A selected path offers no
    // rectangle, so with no area the press goes on as if Shift were not held.
    std::optional<CellRect> base = context.area();
    if (!base && selection) {
      if (const ShapeRegion* region = selection->region())
        base = CellRect{region->x, region->y, std::max<std::int64_t>(1, region->width), std::max<std::int64_t>(1, region->height)};
    }
    if (base) {
      context.setSelection(std::nullopt);
      unionBase_ = base;
      context.setArea(extended(*base, pointer));
      return true;
    }
  }
  const std::optional<CellRect>& area = context.area();
  if (area && hitCell && holds(*area, *hitCell)) {
    context.recordGrid();
    // Alt is read here once, so pressing or letting go of it during the drag does not switch
    // between moving and copying.
    move_ = AreaMove{grid, grid.copyArea(*area), *area, pointer, keys.option};
    return true;
  }
  context.setArea(std::nullopt);
  // The selection may describe something no longer in the grid, so it is checked before its
  // corners can be grabbed.
  if (selection && selection->isShape() && selection->exists(grid)) {
    const ShapeRegion& region = *selection->region();
    const auto corners = hit.regionOutline(CellRect{region.x, region.y, region.width, region.height}, true);
    const GlyphHitTest::Corner* nearest = nullptr;
    double nearestDistance = INFINITY;
    for (const auto& corner : corners) {
      const double distance = std::hypot(corner.point.x - point.x, corner.point.y - point.y);
      // The nearest corner wins, which matters on small shapes where several handles are within
      // reach.
      if (distance < nearestDistance) {
        nearestDistance = distance;
        nearest = &corner;
      }
    }
    if (nearest && nearestDistance <= handleRadiusPoints / context.magnification()) {
      beginGrab(context, nearest->anchor, *selection, pointer);
      return true;
    }
  }
  if (hitCell) {
    if (auto picked = hit.selectionAt(grid, point.x, point.y)) {
      context.setSelection(*picked);
      beginGrab(context, std::nullopt, *picked, *hitCell);
      return true;
    }
  }
  anchor_ = pointer;
  // Spanning an area does not touch the grid, so nothing is recorded.
  spanArea(context, pointer, pointer);
  return true;
}

void SelectGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  const GlyphHitTest::Cell pointer = context.hit().clampedCell(point.x, point.y);
  if (move_) {
    const PixelGrid& grid = context.grid();
    const std::int64_t dx = pointer.column - move_->start.column;
    const std::int64_t dy = pointer.row - move_->start.row;
    // Each event pastes onto the grid as it was at the press, so content pushed past the border
    // comes back whole. Picked up at column 5 and now at 7, an area from x 3 is pasted at x 5.
    PixelGrid edited = move_->base;
    // Cleared before the paste, since the new place may overlap the old one and would otherwise
    // lose cells.
    if (!move_->copying) edited.clearArea(move_->origin);
    edited.paste(move_->content, move_->origin.x + dx, move_->origin.y + dy);
    context.setArea(
        CellRect::clampedToGrid(grid.width, grid.height,
                                CellRect{move_->origin.x + dx, move_->origin.y + dy, std::max<std::int64_t>(1, move_->origin.width),
                                         std::max<std::int64_t>(1, move_->origin.height)}));
    context.setGrid(std::move(edited));
    return;
  }
  if (unionBase_) {
    context.setArea(extended(*unionBase_, pointer));
    return;
  }
  if (anchor_) {
    spanArea(context, *anchor_, pointer);
    return;
  }
  context.setArea(std::nullopt);
  dragGrab(context, pointer);
}

void SelectGesture::spanArea(GestureContext& context, GlyphHitTest::Cell from, GlyphHitTest::Cell to) {
  // Area and selection exclude each other here, so spanning drops the selected shape or path.
  context.setSelection(std::nullopt);
  context.setArea(cellsSpanning(from, to));
}

void SelectGesture::finish(GestureContext& context) {
  // Only a grab or a move has recorded anything. If the grid equals its base again, as after a
  // plain click that selects, the entry is taken back and undo has no empty step.
  if (grab_ && context.grid() == grab_->base) context.takeBackRecord();
  if (move_ && context.grid() == move_->base) context.takeBackRecord();
}

void SelectGesture::beginGrab(GestureContext& context, std::optional<GridCell> anchor, const GlyphSelection& selection,
                              GlyphHitTest::Cell pressCell) {
  const PixelGrid& grid = context.grid();
  context.recordGrid();
  SelectionGrab grab;
  grab.anchor = anchor;
  grab.startCell = pressCell;
  grab.origin = selection;
  if (const auto index = selection.pathIndex()) {
    // An index past the end leaves originPath unset instead of reading outside the list.
    if (*index < grid.paths.size()) grab.originPath = grid.paths[*index];
  } else if (const ShapeRegion* region = selection.region()) {
    // The region's colour is taken from its top left cell, with slot 0 when that cell has no
    // entry.
    const auto found = grid.colors.find(PixelGrid::cellKey(region->x, region->y));
    grab.color = found == grid.colors.end() ? 0 : found->second;
  }
  grab_ = Grab{std::move(grab), grid};
}

void SelectGesture::dragGrab(GestureContext& context, GlyphHitTest::Cell cell) {
  if (!grab_) return;
  // Computed from the grid at the press, so the steps of a drag do not add up. Without a result
  // the last valid grid and selection stay.
  auto result = grab_->grab.drag(cell.column, cell.row, grab_->base);
  if (!result) return;
  context.setGrid(std::move(result->grid));
  context.setSelection(std::move(result->selection));
}

}  // namespace kadrill
