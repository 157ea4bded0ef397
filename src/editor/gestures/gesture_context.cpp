/*
 * Connects the gestures to the editor session: the context calls read and write the session's
 * state, history, font, tools and settings on their behalf. Grid and font changes and new notices
 * go through the session's own functions, while the area, selection, badge and reference offset
 * are written straight into its state. Gestures record before they change the grid, because an
 * entry holds what is current at the moment of the call. The factory at the end turns a tool into
 * a new gesture, which then receives its events together with a context.
 */
#include <algorithm>
#include <cstdlib>

#include "editor/gestures/editor_gesture.h"
#include "editor/gestures/tool_gestures.h"
#include "editor/glyph_editor_session.h"

namespace kadrill {

using Entry = GlyphEditorSession::UndoEntry;

// Refers to the session's live grid, so a gesture that needs the grid as it was at the press must
// keep a copy.
const PixelGrid& GestureContext::grid() const { return session_.state_.grid; }
void GestureContext::setGrid(PixelGrid grid) { session_.setGrid(std::move(grid)); }
void GestureContext::recordGrid() { session_.pushUndo(Entry{Entry::Pixels{session_.state_.grid}}); }
void GestureContext::recordLayout() { session_.pushUndo(Entry{Entry::GridWeights::of(session_.font_.get())}); }
// Discards the newest entry whatever it holds, so it is for a gesture whose own record is still
// the last one.
void GestureContext::takeBackRecord() { session_.state_.history.discardLast(); }

bool GestureContext::layoutRecordUnchanged() const {
  const auto& entries = session_.state_.history.undoEntries;
  if (entries.empty()) return false;
  // Gives null when the last entry is of another kind, such as pixels, and the answer is then
  // false. A layout entry is compared by value with the font's present weights.
  const auto* layout = std::get_if<Entry::GridWeights>(&entries.back().value);
  return layout && *layout == Entry::GridWeights::of(session_.font_.get());
}

// Hands out a copy: edits to it reach the font only through writeFont.
PixelFontDocument GestureContext::font() const { return session_.font_.get(); }
void GestureContext::writeFont(const PixelFontDocument& font) { session_.writeFont(font); }

std::int64_t GestureContext::activeColor() const { return session_.state_.activeColor; }
double GestureContext::magnification() const { return session_.state_.magnification; }
EditorToolSelection& GestureContext::tools() const { return session_.tools_; }
Settings& GestureContext::settings() const { return session_.settings_; }

const std::optional<CellRect>& GestureContext::area() const { return session_.state_.area; }
void GestureContext::setArea(std::optional<CellRect> area) { session_.state_.area = area; }
const std::optional<GlyphSelection>& GestureContext::selection() const { return session_.state_.selection; }
void GestureContext::setSelection(std::optional<GlyphSelection> selection) { session_.state_.selection = std::move(selection); }
void GestureContext::showCanvasNotice(std::string text, Point position) { session_.showCanvasNotice(std::move(text), position); }
void GestureContext::clearCanvasNotice() { session_.state_.canvasNotice.reset(); }

void GestureContext::setBadge(std::string text, Point position) {
  session_.state_.canvasBadgeText = std::move(text);
  session_.state_.canvasBadgePosition = position;
}

// Resets the text alone; the position keeps its last value until the next setBadge.
void GestureContext::clearBadge() { session_.state_.canvasBadgeText.reset(); }
void GestureContext::setRasterDrag(std::optional<RasterDrag> drag) { session_.state_.rasterDrag = drag; }
GestureContext::Point GestureContext::referenceOffset() const { return session_.state_.referenceOffset; }
void GestureContext::setReferenceOffset(Point offset) { session_.state_.referenceOffset = offset; }
void GestureContext::clickPathPoint(GlyphHitTest::Lattice point) { session_.clickPathPoint(point); }

CellRect cellsSpanning(GlyphHitTest::Cell a, GlyphHitTest::Cell b) {
  // The added 1 counts both end cells: columns 5 and 2 give x 2 and width 4, and a cell with
  // itself gives one by one.
  return CellRect{std::min(a.column, b.column), std::min(a.row, b.row), std::abs(a.column - b.column) + 1, std::abs(a.row - b.row) + 1};
}

// ---- the reference image

bool ReferenceGesture::press(GestureContext& context, Point point, DragKeys keys) {
  // Both starting values must be set before drag() is called, which computes from them.
  base_ = context.referenceOffset();
  start_ = point;
  drag(context, point, keys);
  return true;
}

void ReferenceGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  // Adds the whole movement since the press to the first offset rather than step to step: offset
  // 10, pressed at 100, pointer at 130 gives 40.
  context.setReferenceOffset(Point{base_.x + point.x - start_.x, base_.y + point.y - start_.y});
}

// Each call makes a new object owned by the caller, so no state passes from one gesture to the
// next.
std::unique_ptr<EditorGesture> makeToolGesture(EditorTool tool) {
  switch (tool) {
    case EditorTool::toggle:
      return std::make_unique<CellGesture>(false);
    case EditorTool::erase:
      return std::make_unique<CellGesture>(true);
    case EditorTool::line:
      return std::make_unique<LineGesture>();
    case EditorTool::stroke:
      return std::make_unique<PathGesture>();
    case EditorTool::cut:
      return std::make_unique<CutGesture>();
    case EditorTool::select:
      return std::make_unique<SelectGesture>();
    case EditorTool::raster:
      return std::make_unique<StretchGesture>();
    default:
      // One class serves all the shape tools because it reads the current tool at its press. A
      // tool added to the enum without a case of its own would land here as well.
      return std::make_unique<ShapeGesture>();  // the shape tools
  }
}

}  // namespace kadrill
