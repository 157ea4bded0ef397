#pragma once
// The editing canvas of the glyph editor: fits the glyph's grid into the widget's size, hosts the
// drawing in a ZoomableScrollView framed to the canvas and centred, lays the stretch-grid weight
// handles around it, shows the pointer badge and the canvas notices, and routes the pointer and
// the canvas keys to the editor session. It repaints on every change of the font, the tool and
// the silhouette setting, and after every event it hands on; the screen around it calls refresh()
// after changing the session's state any other way.
//
// The keys work the canvas as the pointer does: Tab reaches it and shows its cell cursor, which
// the arrows move (Shift extends an area from where it started) and Space or Return applies the
// current tool at, as a click or a drag would. Until the cursor shows (Tab, Up, Down, Shift with
// an arrow, or Space) the left and right arrows are left to the editor, which steps through the
// glyphs with them; a press of the pointer on the canvas hides the cursor again. Assistive
// technology reads the canvas as the glyph and its grid, and the cursor's place as its
// description.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/canvas/canvas_cursor.h"
#include "editor/canvas/canvas_layout.h"
#include "editor/canvas/canvas_pictures.h"
#include "editor/glyph_editor_session.h"
#include "editor/glyph_underlay.h"
#include "platform/codec.h"

class QPainter;

namespace kadrill {

class ZoomableScrollView;
class WeightHandleWidget;

class GlyphEditorCanvas : public QWidget {
  Q_OBJECT

 public:
  // The session (and the store, tools, settings and scheduler it was made with) must outlive
  // the canvas.
  explicit GlyphEditorCanvas(GlyphEditorSession& session, QWidget* parent = nullptr);
  ~GlyphEditorCanvas() override;

  // Redraws from the session and the font: new layout, handles and magnification. Repaints only
  // what changed since the last repaint: while nothing but the edited cells, the pointer badge and
  // the Select tool's area changed (a stroke, an area moved), the cells and what they touch and
  // the area's old and new place; when nothing changed, nothing.
  void refresh();

  ZoomableScrollView* host() const { return host_; }
  const CanvasLayout::Frame& frame() const { return frame_; }
  // The handles shown now (only with the stretch-grid tool), columns first.
  std::vector<WeightHandleWidget*> weightHandleWidgets() const;

  // Paints the canvas content (drawing, frame, badge and cell cursor) in content coordinates,
  // all of it afresh: what the host shows magnified, and what a picture of the canvas shows.
  void paintContent(QPainter& painter);
  // How many times the grid lines have been stroked for the view on screen (instrumentation):
  // once for as long as they, the view's size and its transform stay as they are.
  int gridLinesStrokes() const { return guides_.drawings(0); }
  // How much of the view (in its pixels) has been drawn afresh on screen (instrumentation): what a
  // change asked for, and the whole view after a change of its size or transform; never what
  // something laid over it uncovers.
  long long viewAreaDrawn() const { return shown_.drawnArea(); }

  const CanvasCursor& cursor() const { return cursor_; }
  // Whether the cell cursor shows: the keys have taken it up and the canvas has the focus.
  bool cursorShown() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  void placeHandles();
  void syncHandles();
  const Codec::RgbaImage* referencePixels();
  // Whether the canvas takes the key: the cursor's keys, and the left and right arrows only while
  // the cursor is taken up.
  bool takesKey(const QKeyEvent& event) const;
  void takeUpCursor();
  // Applies the current tool at the cursor through the session's drag handling.
  void applyAtCursor();
  // The cursor in the bounds of the current tool and grid, and its texts for assistive technology.
  void followCursor();
  // The cursor's outline in canvas coordinates.
  QPainterPath cursorShape() const;
  // Everything the drawing reads beside the edited grid; when it is unchanged, a change of the
  // grid repaints only the cells it touches.
  struct Marks {
    // The font without its glyphs and dates: beside the edited grid the drawing reads of them only
    // the metric lines and the underlay's glyph, so that an edit of another glyph (the edited
    // one's own commit among them) changes nothing here.
    PixelFontDocument font;
    std::vector<PixelFontDocument::MetricLine> metricLines;
    std::optional<PixelGrid> underlayGrid;
    CanvasLayout::Frame frame;
    EditorTool tool = EditorTool::toggle;
    bool hideSilhouette = false;
    QColor accent;
    std::string character;
    double magnification = 1;
    bool quiet = false;  // no selection, path draft, stretch drag or reference image
    std::optional<std::string> badge;
    GlyphHitTest::Point badgePosition;
    std::optional<std::string> underlayCharacter;
    bool underlayHidden = false;
    // The cell cursor while it shows.
    std::optional<CanvasCursor::Place> cursor;
    std::optional<CanvasCursor::Place> cursorAnchor;
    // The Select tool's area: a move repaints where its frame was and where it is.
    std::optional<CellRect> area;
    bool operator==(const Marks&) const = default;
  };
  Marks currentMarks() const;
  // Where the pointer badge is drawn, in the host's content coordinates; empty without a badge.
  QRectF badgeRect(const std::optional<std::string>& badge, GlyphHitTest::Point position) const;
  // Asks the host to repaint what differs from what it last painted.
  void repaintChanges();
  // The host's paint on screen: from the picture of the view, drawing into it first what changed.
  // Any other paint (a picture of the widget) is drawn afresh.
  void paintView(QPainter& painter);
  // The canvas's drawing as a display list, with where its guides (the grid lines and what is
  // drawn over them) start.
  struct Drawing {
    DisplayList list;
    std::optional<std::size_t> guidesAt;
  };
  Drawing drawing();
  // The content; with `pictured` (the part of the view drawn, into its picture) the guides are
  // laid from their pictures.
  void drawContent(QPainter& painter, const Drawing& drawing, const QRegion* pictured);
  // The canvas's outline (in canvas coordinates) as a clip for the part of the view.
  QPainterPath outlineWithin(const QRegion& part) const;
  // Where the view's pixels are all opaque (inside the canvas's rounded corners), in its coordinates.
  QRegion opaqueArea() const;

  // What the host was last asked to paint.
  std::optional<Marks> paintedMarks_;
  PixelGrid paintedGrid_;

  GlyphEditorSession& session_;
  ZoomableScrollView* host_ = nullptr;
  CanvasLayout::Frame frame_;
  std::vector<QPointer<WeightHandleWidget>> handles_;
  GlyphUnderlay::ComponentMerge underlayMerge_;
  // The guides as last drawn (the grid lines first), and the view as last drawn, kept over
  // repaints on screen.
  GuidePictures guides_;
  ViewPicture shown_;
  // The last reference image converted to pixels, by the image's cache key.
  std::optional<std::int64_t> referenceKey_;
  Codec::RgbaImage referencePixels_;
  CanvasCursor cursor_;
  bool cursorTakenUp_ = false;
};

// One column or row weight handle: drawn over the band beside the grid, transparent for the
// pointer (presses reach the canvas's drag handling), and the accessible control of its weight,
// which assistive technology can step up and down.
class WeightHandleWidget : public QWidget {
  Q_OBJECT

 public:
  WeightHandleWidget(GlyphEditorSession& session, QWidget* parent);

  void setHandle(const CanvasLayout::WeightHandle& handle, double magnification);
  const CanvasLayout::WeightHandle& handle() const { return handle_; }
  // The accessible adjustment: one step up or down through the session.
  void adjust(bool increment);

 signals:
  void adjusted();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GlyphEditorSession& session_;
  CanvasLayout::WeightHandle handle_;
  double magnification_ = 1;
};

}  // namespace kadrill
