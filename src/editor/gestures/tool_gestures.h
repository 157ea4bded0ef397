#pragma once
// The gesture of each editor tool, each with the state it needs between its press and its release.

#include <memory>
#include <optional>
#include <vector>

#include "editor/editor_tool.h"
#include "editor/gestures/editor_gesture.h"
#include "model/pixel_cuts.h"
#include "model/pixel_style.h"

namespace kadrill {

// Square and Erase: inks (or clears) every cell the pointer passes, all to the value the first
// cell decided. Erase takes a path or a shape region under the press away whole instead.
class CellGesture : public EditorGesture {
 public:
  explicit CellGesture(bool erasing) : erasing_(erasing) {}
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;

 private:
  void paint(GestureContext& context, GlyphHitTest::Cell cell);

  bool erasing_;
  std::optional<bool> value_;  // ink or no ink, from the first cell
};

// The shape tools: a click sets one cell's style (a second click on the same style turns the tool),
// a drag lays a shape region over the rectangle it spans.
class ShapeGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;
  bool release(GestureContext& context, Point point) override;

 private:
  void shape(GestureContext& context, GlyphHitTest::Cell cell);

  EditorTool tool_ = EditorTool::round;
  PixelStyle style_;
  GridCell start_;
  PixelGrid base_;
  bool dragged_ = false;
  bool turnOnClick_ = false;  // the press landed on a cell of the tool's style
};

// Line: a straight run of cells from the press to the pointer, stepped or sloped.
class LineGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;

 private:
  GridCell start_;
  PixelGrid base_;
};

// Path: a drag lays one open segment between two intersections; a click adds the intersection to
// the draft and commits nothing.
class PathGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;
  bool release(GestureContext& context, Point point) override;

 private:
  GlyphHitTest::Lattice press_;
  std::optional<PixelGrid> base_;  // once dragged off the press
};

// Cut: opens (or closes) every cell edge the pointer crosses, along the first edge's direction.
class CutGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;

 private:
  // Whether an edge was found and cut.
  bool cut(GestureContext& context, Point point);

  std::optional<bool> adding_;
  std::optional<PixelCuts> edge_;
};

// Select: spans an area, extends it (Shift), moves or copies it (Alt), or picks up a shape region
// or path and moves or resizes it by a corner.
class SelectGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;
  void finish(GestureContext& context) override;
  bool movesSelection() const override { return grab_.has_value(); }

  // The area between two cells, both included, in place of the selection; the keyboard cursor's
  // Shift+arrows extend the area through it too.
  static void spanArea(GestureContext& context, GlyphHitTest::Cell from, GlyphHitTest::Cell to);
  // Starts moving (no anchor) or resizing the selection: one undo entry, the grid as base.
  void beginGrab(GestureContext& context, std::optional<GridCell> anchor, const GlyphSelection& selection, GlyphHitTest::Cell pressCell);
  // Moves or resizes the grabbed selection to the pointer cell, always from the base grid.
  void dragGrab(GestureContext& context, GlyphHitTest::Cell cell);

 private:
  struct AreaMove {
    PixelGrid base;
    PixelGrid content;
    CellRect origin;
    GlyphHitTest::Cell start;
    bool copying = false;
  };
  struct Grab {
    SelectionGrab grab;
    PixelGrid base;
  };

  std::optional<GlyphHitTest::Cell> anchor_;  // spanning an area from here
  std::optional<CellRect> unionBase_;         // extending this area
  std::optional<AreaMove> move_;
  std::optional<Grab> grab_;
};

// Stretch grid: a drag weighs a column or row (or a handle's), a click steps its weight. It goes on
// when the tool changes under it, so that its release still steps or ends it.
class StretchGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;
  bool release(GestureContext& context, Point point) override;
  void finish(GestureContext& context) override;
  bool outlivesReset() const override { return true; }

 private:
  RasterDrag drag_;
  Point start_;
};

// Moving the reference image while it is being adjusted, whatever the tool.
class ReferenceGesture : public EditorGesture {
 public:
  bool press(GestureContext& context, Point point, DragKeys keys) override;
  void drag(GestureContext& context, Point point, DragKeys keys) override;
  bool holdsGlyph() const override { return false; }

 private:
  Point base_;
  Point start_;
};

// The gesture of the tool.
std::unique_ptr<EditorGesture> makeToolGesture(EditorTool tool);

}  // namespace kadrill
