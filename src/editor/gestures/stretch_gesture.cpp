// The stretch grid's gesture: a drag weighs a column or a row of the whole font, a click steps it.

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/gestures/tool_gestures.h"

namespace kadrill {
namespace {

// Measured on each axis by itself, not along the diagonal: a move of 7 by 7 takes no axis yet, one
// of 8 by 0 does.
constexpr double axisLockPoints = 8;
// Shorter than the axis lock, so a press on the grid let go 6 points away is neither a click nor a
// drag and changes nothing.
constexpr double clickDistancePoints = 5.0;

std::string weightText(RasterAxis axis, std::int64_t index, std::int64_t weight) {
  // Indices count from 0 and the text from 1: column 0 at weight 2 reads "Column 1 · 2×".
  return std::string(axis == RasterAxis::row ? "Row " : "Column ") + std::to_string(index + 1) + " \u00B7 " + std::to_string(weight) +
         "\u00D7";
}

// The reference points into the font passed in, so that font must outlive it, and a later
// setWeight on the same font shows through it.
const std::vector<std::int64_t>& weightsOf(const PixelFontDocument& font, RasterAxis axis) {
  return axis == RasterAxis::row ? font.rowWeights : font.columnWeights;
}

// The size is cast to signed so that a negative index compares as negative. An empty list holds no
// index at all.
bool holdsIndex(const std::vector<std::int64_t>& weights, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(weights.size());
}

}  // namespace

// Outside the unnamed namespace because the session's writeWeight uses it too. The font's setters
// take the weight before the index, the reverse of the order here, and both are plain integers, so
// a swap would still compile.
void setWeight(PixelFontDocument& font, RasterAxis axis, std::int64_t index, std::int64_t weight) {
  if (axis == RasterAxis::row) {
    font.setRowWeight(weight, index);
  } else {
    font.setColumnWeight(weight, index);
  }
}

bool StretchGesture::press(GestureContext& context, Point point, DragKeys keys) {
  const GlyphHitTest& hit = context.hit();
  const PixelFontDocument font = context.font();
  if (point.x >= 0 && point.y >= 0) {
    // On the grid: the axis follows the first move.
    const auto cell = hit.cell(point.x, point.y);
    if (!cell) return false;
    drag_.column = cell->column;
    drag_.row = cell->row;
  } else if (point.y >= 0) {
    // Left of the grid: a row's handle.
    const auto units = static_cast<std::int64_t>(std::floor(std::max(point.y / hit.scale, 0.001)));
    drag_.row = std::clamp<std::int64_t>(GridMetrics::cellIndex(units, hit.metrics.rowOffsets), 0, font.gridHeight - 1);
    drag_.axis = RasterAxis::row;
    drag_.pinnedToHandle = true;
  } else {
    // Above the grid: a column's handle.
    if (point.x < 0) return false;
    // Column offsets do not count the leading overhang, so it comes off first. The clamp then
    // keeps a press over the overhang on column 0.
    const auto units = static_cast<std::int64_t>(std::floor(point.x / hit.scale)) - hit.leadingOverhangUnits;
    drag_.column = std::clamp<std::int64_t>(GridMetrics::cellIndex(units, hit.metrics.columnOffsets), 0, font.gridWidth - 1);
    drag_.axis = RasterAxis::column;
    drag_.pinnedToHandle = true;
  }
  // Has to precede the first weight written, since finish compares the layout with this record.
  context.recordLayout();
  // Both weights are kept because a press on the grid does not know its axis yet.
  drag_.startColumnWeight = font.columnWeight(drag_.column);
  drag_.startRowWeight = font.rowWeight(drag_.row);
  start_ = point;
  context.setRasterDrag(drag_);
  // With no movement a press on the grid stops at the axis lock, while a handle, whose axis is
  // set, shows its weight at once.
  drag(context, point, keys);
  return true;
}

void StretchGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  const double dx = point.x - start_.x;
  const double dy = point.y - start_.y;
  if (!drag_.axis) {
    if (std::fabs(dx) < axisLockPoints && std::fabs(dy) < axisLockPoints) return;
    // A mostly vertical move takes the row, a mostly horizontal one the column, and a tie such as
    // 9 by 9 the row. The axis then stays for the rest of the drag.
    drag_.axis = std::fabs(dx) <= std::fabs(dy) ? RasterAxis::row : RasterAxis::column;
    context.setRasterDrag(drag_);
  }
  const RasterAxis axis = *drag_.axis;
  const bool rows = axis == RasterAxis::row;
  const std::int64_t steps =
      GlyphHitTest::dragSteps(rows ? GlyphHitTest::Axis::row : GlyphHitTest::Axis::column, dx, dy, context.hit().scale);
  const std::int64_t index = rows ? drag_.row : drag_.column;
  // Counted from the weight at the press, not from the current one, so dragging back restores it.
  // A start of 3 with 2 steps gives 5, held at 4.
  const std::int64_t weight = std::clamp<std::int64_t>((rows ? drag_.startRowWeight : drag_.startColumnWeight) + steps, 1, 4);
  PixelFontDocument font = context.font();
  const auto& weights = weightsOf(font, axis);
  // Moves within one step leave the font unwritten, though the badge still follows the pointer.
  if (holdsIndex(weights, index) && weights[static_cast<std::size_t>(index)] != weight) {
    setWeight(font, axis, index, weight);
    context.writeFont(font);
  }
  context.setBadge(weightText(axis, index, weight), point);
}

bool StretchGesture::release(GestureContext& context, Point point) {
  // A click steps the weight through 1–4: on a handle always, on the grid before an axis was taken.
  if (!drag_.pinnedToHandle && drag_.axis) return true;
  if (!(std::hypot(point.x - start_.x, point.y - start_.y) < clickDistancePoints)) return true;
  // A click on the grid has no axis and steps the column; a row is stepped from its handle alone.
  const RasterAxis axis = drag_.pinnedToHandle && drag_.axis == RasterAxis::row ? RasterAxis::row : RasterAxis::column;
  const std::int64_t index = axis == RasterAxis::row ? drag_.row : drag_.column;
  PixelFontDocument font = context.font();
  const auto& weights = weightsOf(font, axis);
  if (!holdsIndex(weights, index)) return true;
  // Wraps round: 1 gives 2, 3 gives 4, and 4 gives 1.
  const std::int64_t weight = weights[static_cast<std::size_t>(index)] % 4 + 1;
  setWeight(font, axis, index, weight);
  context.writeFont(font);
  context.showCanvasNotice(weightText(axis, index, weight), point);
  return true;
}

void StretchGesture::finish(GestureContext& context) {
  // A press that left the layout as it was must not leave an undo step that does nothing.
  if (context.layoutRecordUnchanged()) context.takeBackRecord();
  context.setRasterDrag(std::nullopt);
  context.clearBadge();
}

}  // namespace kadrill
