// The pointer gestures of the editor session: the gesture under way gets each event, its end
// commits, and the canvas keys. Every gesture but a path click ends in finishGesture.

#include <algorithm>

#include "editor/gestures/tool_gestures.h"
#include "editor/glyph_editor_session.h"

namespace kadrill {

GestureContext GlyphEditorSession::gestureContext() {
  // Before any pointer event no geometry: the steps taken outside an event (a release, a grab
  // begun by hand, the keyboard's area) look at none.
  if (!gestureHit_) gestureHit_.emplace();
  // handleDrag replaces the geometry with each pointer event, and steps between events get the
  // latest one.
  return GestureContext(*this, *gestureHit_);
}

// Does nothing without a gesture, so callers need no check of their own. The step must not reset
// gesture_, whose object it is working on.
template <typename Step>
void GlyphEditorSession::withGesture(Step step) {
  if (!gesture_) return;
  GestureContext context = gestureContext();
  step(*gesture_, context);
}

void GlyphEditorSession::handleDrag(GlyphHitTest::Point point, DragKeys keys, double scale) {
  // Taken anew for each event, as the scale may differ from the one at the press.
  gestureHit_ = hitTest(scale);
  GestureContext context(*this, *gestureHit_);
  // There is no separate press event: the first drag event without a gesture is the press, and
  // later ones go to the gesture it made, whatever tool is picked by then.
  if (gesture_) {
    gesture_->drag(context, point, keys);
    return;
  }
  if (state_.adjustingReference && state_.referenceImage.has_value()) {
    gesture_ = std::make_unique<ReferenceGesture>();
  } else {
    gesture_ = makeToolGesture(tools_.tool());
  }
  // A refused press leaves no gesture, so the next event is tried as a press again. A pointer that
  // comes in from outside the grid thus starts on the first point its tool accepts.
  if (!gesture_->press(context, point, keys)) gesture_.reset();
}

void GlyphEditorSession::endDrag(GlyphHitTest::Point point) {
  bool commits = tools_.tool() != EditorTool::stroke;  // a click of the Path tool beside every intersection
  // The release decides when there is a gesture; without one the value set above stands.
  withGesture([&](EditorGesture& gesture, GestureContext& context) { commits = gesture.release(context, point); });
  if (commits) {
    finishGesture();
    return;
  }
  // Neither finish nor commitGrid runs on this way out. The gesture goes before the deferred
  // change is handled, because externalGlyphChanged would put it off again while a gesture holds
  // the glyph.
  gesture_.reset();
  if (changeDuringGesture_) externalGlyphChanged();
}

void GlyphEditorSession::finishGesture() {
  // The gesture finishes while it still exists, and is gone before the commit: a reload in
  // commitGrid asks gesture_ whether a selection is being moved and would keep a stale one.
  withGesture([](EditorGesture& gesture, GestureContext& context) { gesture.finish(context); });
  gesture_.reset();
  commitGrid();
  // Skipped if commitGrid had to reload, since reloadFromFont clears the flag.
  if (changeDuringGesture_) externalGlyphChanged();
}

// A gesture that does not hold the glyph, such as moving the reference image, does not put off
// changes from outside.
bool GlyphEditorSession::isGestureActive() const { return gesture_ && gesture_->holdsGlyph(); }

void GlyphEditorSession::resetDragState() {
  // The gesture is dropped without its finish and without a commit. One that outlives the reset,
  // as the stretch gesture does, keeps getting events until its release.
  if (gesture_ && !gesture_->outlivesReset()) gesture_.reset();
}

void GlyphEditorSession::clickPathPoint(GlyphHitTest::Lattice point) {
  const auto& draft = state_.pathDraft;
  // With a draft of A, B, C a click on A closes the path and one on C ends it open. A second click
  // on a lone point takes the next branch, where finishPathDraft drops the draft as too short.
  if (draft.size() >= 2 && point == draft.front()) {
    finishPathDraft(true);
  } else if (!draft.empty() && point == draft.back()) {
    finishPathDraft(false);
  } else {
    state_.pathDraft.push_back(point);
  }
}

// ---- selection grabs

SelectGesture& GlyphEditorSession::selectGesture() {
  // A running select gesture keeps its state; a gesture of another kind is replaced without being
  // finished.
  if (auto* select = dynamic_cast<SelectGesture*>(gesture_.get())) return *select;
  auto made = std::make_unique<SelectGesture>();
  SelectGesture& select = *made;
  gesture_ = std::move(made);
  return select;
}

void GlyphEditorSession::beginSelectionGrab(std::optional<GridCell> anchor, const GlyphSelection& selection, GlyphHitTest::Cell pressCell) {
  // Comes before withGesture, which would skip the step if there were no gesture.
  SelectGesture& select = selectGesture();
  withGesture([&](EditorGesture&, GestureContext& context) { select.beginGrab(context, anchor, selection, pressCell); });
}

void GlyphEditorSession::dragSelectionGrab(GlyphHitTest::Cell cell) {
  auto* select = dynamic_cast<SelectGesture*>(gesture_.get());
  if (!select) return;
  withGesture([&](EditorGesture&, GestureContext& context) { select->dragGrab(context, cell); });
}

// ---- stretch grid

void GlyphEditorSession::writeWeight(RasterAxis axis, std::int64_t index, std::int64_t weight) {
  // Records no undo entry; a caller that wants one pushes it first, as adjustWeight does.
  PixelFontDocument font = font_.get();
  setWeight(font, axis, index, weight);
  writeFont(font);
}

void GlyphEditorSession::adjustWeight(RasterAxis axis, std::int64_t index, bool increment) {
  const PixelFontDocument font = font_.get();
  const auto& weights = axis == RasterAxis::row ? font.rowWeights : font.columnWeights;
  if (index < 0 || index >= static_cast<std::int64_t>(weights.size())) return;
  const std::int64_t current = weights[static_cast<std::size_t>(index)];
  const std::int64_t next = increment ? std::min<std::int64_t>(current + 1, 4) : std::max<std::int64_t>(current - 1, 1);
  // At the ends of the range, 4 going up or 1 going down, nothing changes and no undo entry is
  // left.
  if (next == current) return;
  pushUndo(UndoEntry{UndoEntry::GridWeights::of(font)});
  writeWeight(axis, index, next);
}

void GlyphEditorSession::evenGrid() {
  PixelFontDocument font = font_.get();
  // Also without an undo entry of its own; resetGridWeights pushes the old layout before it calls
  // this.
  font.resetToEven();
  writeFont(font);
}

void GlyphEditorSession::resetGridWeights() {
  pushUndo(UndoEntry{UndoEntry::GridWeights::of(font_.get())});
  evenGrid();
}

// ---- canvas keys

void GlyphEditorSession::deleteSelection() {
  // The tool is checked here because removeSelected does not: the inspector's action reaches it
  // under any tool.
  if (tools_.tool() != EditorTool::select) return;
  removeSelected();
}

void GlyphEditorSession::extendArea(GlyphHitTest::Cell from, GlyphHitTest::Cell to) {
  GestureContext context = gestureContext();
  // The static spanArea needs only a context, so the keyboard extends the area without starting a
  // gesture.
  SelectGesture::spanArea(context, from, to);
}

void GlyphEditorSession::clearSelection() {
  state_.selection.reset();
  state_.area.reset();
}

void GlyphEditorSession::selectAll() {
  tools_.setTool(EditorTool::select);
  // After the tool change has cleared the area.
  scheduler_.post([session = QPointer<GlyphEditorSession>(this)] {
    if (session) session->selectWholeGrid();
  });
}

void GlyphEditorSession::selectWholeGrid() {
  // At least one cell each way, so a grid of 0 by 0 still gives an area of 1 by 1.
  state_.area = CellRect{0, 0, std::max<std::int64_t>(1, state_.grid.width), std::max<std::int64_t>(1, state_.grid.height)};
  state_.selection.reset();
}

}  // namespace kadrill
