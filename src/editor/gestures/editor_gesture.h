#pragma once
// A pointer gesture of one editor tool, from its press to its release, with the state only that
// tool needs; and the small context every gesture works over: the working grid, the canvas
// geometry, the undo history and the font. The session keeps the gesture under way and hands it
// each event; the keyboard cell cursor reaches the same gestures through the same events.

#include <cstdint>
#include <optional>
#include <string>

#include "editor/glyph_hit_test.h"
#include "editor/glyph_selection.h"
#include "model/cell_rect.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

class EditorToolSelection;
class GlyphEditorSession;
class Settings;

// The modifier keys held during a pointer event; option is the Alt key.
struct DragKeys {
  bool option = false;
  bool shift = false;
  friend bool operator==(const DragKeys&, const DragKeys&) = default;
};

enum class RasterAxis { column, row };

// A stretch-grid drag as the canvas shows it: the column or row it weighs and, once the pointer
// has moved far enough, the axis it follows.
struct RasterDrag {
  std::optional<RasterAxis> axis;
  bool pinnedToHandle = false;
  std::int64_t column = 0;
  std::int64_t row = 0;
  std::int64_t startColumnWeight = 1;
  std::int64_t startRowWeight = 1;
};

// What a gesture may read and change of the editor, for one event.
class GestureContext {
 public:
  using Point = GlyphHitTest::Point;

  GestureContext(GlyphEditorSession& session, const GlyphHitTest& hit) : session_(session), hit_(hit) {}

  // The canvas geometry at the event's scale.
  const GlyphHitTest& hit() const { return hit_; }

  // ---- the working grid and its history
  const PixelGrid& grid() const;
  void setGrid(PixelGrid grid);
  // The working grid as it is now goes onto the undo history.
  void recordGrid();
  // The font's grid layout as it is now goes onto the undo history.
  void recordLayout();
  // Takes back the last entry of the history: the gesture changed nothing.
  void takeBackRecord();
  // Whether the last entry of the history is the font's layout as it is now.
  bool layoutRecordUnchanged() const;

  // ---- the font, for the stretch grid
  PixelFontDocument font() const;
  void writeFont(const PixelFontDocument& font);

  // ---- what the tools draw with
  std::int64_t activeColor() const;
  double magnification() const;
  EditorToolSelection& tools() const;
  Settings& settings() const;

  // ---- what the canvas shows beside the grid
  const std::optional<CellRect>& area() const;
  void setArea(std::optional<CellRect> area);
  const std::optional<GlyphSelection>& selection() const;
  void setSelection(std::optional<GlyphSelection> selection);
  void showCanvasNotice(std::string text, Point position);
  void clearCanvasNotice();
  // The badge beside the pointer while the stretch grid weighs a column or row.
  void setBadge(std::string text, Point position);
  void clearBadge();
  void setRasterDrag(std::optional<RasterDrag> drag);
  Point referenceOffset() const;
  void setReferenceOffset(Point offset);
  // A click of the Path tool on an intersection: closes, finishes or extends the draft.
  void clickPathPoint(GlyphHitTest::Lattice point);

 private:
  GlyphEditorSession& session_;
  const GlyphHitTest& hit_;
};

// The rectangle between two cells, both included.
CellRect cellsSpanning(GlyphHitTest::Cell a, GlyphHitTest::Cell b);
// The font with one column's or row's weight set.
void setWeight(PixelFontDocument& font, RasterAxis axis, std::int64_t index, std::int64_t weight);

class EditorGesture {
 public:
  using Point = GlyphHitTest::Point;

  virtual ~EditorGesture() = default;
  // The first event. False when it starts nothing there: the next event is a first one again.
  virtual bool press(GestureContext& context, Point point, DragKeys keys) = 0;
  // Every further event of the gesture.
  virtual void drag(GestureContext& context, Point point, DragKeys keys) = 0;
  // The last event: what a click (rather than a drag) does. False when the gesture ends without a
  // commit, as a click of the Path tool, which only adds a point to the draft.
  virtual bool release(GestureContext& /*context*/, Point /*point*/) { return true; }
  // The close before the commit, after a release or on its own: takes back the history entry of a
  // gesture that changed nothing.
  virtual void finish(GestureContext& /*context*/) {}
  // Whether an outside change of the glyph waits for the gesture to end.
  virtual bool holdsGlyph() const { return true; }
  // Whether it goes on when the tool or the glyph changes under it; the others are dropped then,
  // and what they drew stays.
  virtual bool outlivesReset() const { return false; }
  // Whether it moves the selection, which must then stay although it is not in the grid yet.
  virtual bool movesSelection() const { return false; }
};

}  // namespace kadrill
