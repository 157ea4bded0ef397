/*
 * Shows the glyph being edited in a zoomable view, turns pointer and keyboard input into session
 * gestures, and repaints as little as it can. The session owns the edited state. After an input or
 * a change of font, tool or setting, a refresh recomputes the layout, updates the weight handles
 * and the key cursor, and compares what should be shown with what was last asked for. That
 * comparison marks either the whole view or a few rectangles stale, and painting then replays a
 * display list for the stale parts, laying the badge and the cursor ring on top. The weight
 * handles are child widgets of the viewport, so that assistive technology can step them, while
 * their presses fall through to the canvas's drag handling.
 */
#include "editor/canvas/glyph_editor_canvas.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QBackingStore>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "editor/canvas/draw_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/screen/editor_screen_texts.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "render/display_list_qt.h"
#include "ui/announcement.h"
#include "ui/focus_ring.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QRectF toQRect(const RectF& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// The weight handle as assistive technology sees it: a slider named by its column or row whose
// value reads "2 of 4", stepped by the increase and decrease actions.
class WeightHandleAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit WeightHandleAccessible(WeightHandleWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

  // The cast holds because the factory below builds this interface for a WeightHandleWidget and
  // nothing else.
  WeightHandleWidget* handleWidget() const { return static_cast<WeightHandleWidget*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return toQString(handleWidget()->handle().label);
    if (t == QAccessible::Value) return toQString(handleWidget()->handle().value);
    return QAccessibleWidget::text(t);
  }
  // The handle's own drawing is all it shows: no children.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }

  QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
  void doAction(const QString& name) override {
    if (name == increaseAction()) handleWidget()->adjust(true);
    if (name == decreaseAction()) handleWidget()->adjust(false);
  }

  // Qt finds the value interface through this call. The cast to the base comes before the
  // conversion to void*, because with two bases the address of that part can differ from the
  // address of the object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QVariant currentValue() const override { return QVariant::fromValue(static_cast<int>(handleWidget()->handle().weight)); }
  // Steps toward the wanted weight, one undoable step at a time.
  void setCurrentValue(const QVariant& value) override {
    // A value out of range is pulled in, so 9 becomes 4; a value that is not a number converts to
    // 0 and becomes 1.
    const int wanted = std::clamp(value.toInt(), 1, 4);
    // The weight is read afresh on each turn: adjust emits adjusted, the canvas refreshes and
    // hands this handle its new weight. Going from 1 to 4 takes three turns, and the guard ends
    // the loop if a step leaves the weight as it was.
    for (int guard = 0; guard < 4 && handleWidget()->handle().weight != wanted; ++guard)
      handleWidget()->adjust(handleWidget()->handle().weight < wanted);
  }
  QVariant maximumValue() const override { return 4; }
  QVariant minimumValue() const override { return 1; }
  QVariant minimumStepSize() const override { return 1; }
};

// Null for another kind of object tells Qt that this factory has nothing for it, so that the
// object gets its interface elsewhere.
QAccessibleInterface* weightHandleAccessible(const QString&, QObject* object) {
  if (auto* widget = qobject_cast<WeightHandleWidget*>(object)) return new WeightHandleAccessible(widget);
  return nullptr;
}

}  // namespace

// ---- the canvas

GlyphEditorCanvas::GlyphEditorCanvas(GlyphEditorSession& session, QWidget* parent)
    : QWidget(parent), session_(session), host_(new ZoomableScrollView(this)) {
  host_->setRange(CanvasLayout::minMagnification, CanvasLayout::maxMagnification);
  host_->setMagnificationBinding({[this] { return session_.state().magnification; },
                                  [this](double magnification) {
                                    session_.setMagnification(magnification);
                                    refresh();
                                  }});
  host_->setContentPainter([this](QPainter& painter) { paintView(painter); });
  host_->setOnDrag([this](QPointF point, bool ended, DragKeys keys) {
    // The drag arrives in the host's content coordinates, and the session works in canvas
    // coordinates, so the point is converted with the frame of the latest layout.
    const GlyphHitTest::Point at = CanvasLayout::canvasPoint(frame_, point.x(), point.y());
    if (ended) {
      session_.endDrag(at);
    } else {
      session_.handleDrag(at, keys, frame_.scale);
    }
    refresh();
  });
  host_->setOnDelete([this] {
    const GlyphEditorSession::State& state = session_.state();
    // The state is a reference to live data. The summary and the copy of the grid are taken before
    // the deletion, or they would describe what is left instead of what went.
    const std::optional<std::string> what = EditorScreenText::selectionSummary(state.area, state.selection, state.grid);
    const PixelGrid before = state.grid;
    session_.deleteSelection();
    refresh();
    // Only the cells change on screen: a screen reader hears what went.
    if (what && !(session_.state().grid == before)) announce(this, QStringLiteral("Deleted: ") + toQString(*what));
  });
  host_->setOnEscape([this] {
    session_.clearSelection();
    cursor_.dropAnchor();
    refresh();
  });
  host_->setOnSelectAll([this] {
    session_.selectAll();
    refresh();
    // The whole grid is selected on the scheduler's next turn; show it then.
    QPointer<GlyphEditorCanvas> self(this);
    // The posted task can run after the canvas is destroyed; the guarded pointer is null by then
    // and the refresh is skipped.
    session_.scheduler().post([self] {
      if (self) self->refresh();
    });
  });
  // The canvas takes the keys through its host, which Tab reaches and a press gives the focus.
  host_->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(host_);
  // Two objects are watched for two things: the host for focus coming and going, its viewport for
  // presses of the mouse, which are delivered to the viewport.
  host_->installEventFilter(this);
  host_->viewport()->installEventFilter(this);
  // The handles are widgets and not part of the painted content, so scrolling or zooming leaves
  // them behind unless they are placed again.
  connect(host_, &ZoomableScrollView::viewChanged, this, [this] { placeHandles(); });
  // The view follows the stored magnification when it changes, never on a redraw: a redraw
  // during a pinch would otherwise set the view back to the value the pinch started from.
  connect(&session_, &GlyphEditorSession::magnificationChanged, this, [this] {
    host_->followBinding();
    syncHandles();
    repaintChanges();
  });
  // A change in the store that does not concern this session costs no layout and no repaint.
  connect(&session_.store(), &FontStore::fontsChanged, this, [this](const FontChange& change) {
    if (session_.concerns(change)) refresh();
  });
  connect(&session_.tools(), &EditorToolSelection::toolChanged, this, [this] { refresh(); });
  connect(&session_.settings(), &Settings::changed, this, [this](const QString& key) {
    if (key == SettingsKey::editorHideSilhouette) refresh();
  });
  refresh();
}

GlyphEditorCanvas::~GlyphEditorCanvas() = default;

void GlyphEditorCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refresh();
}

// The order matters. The layout sets the frame that the handles and the repaint measure with, and
// the cursor is clamped to the current grid before the repaint records its place.
void GlyphEditorCanvas::refresh() {
  relayout();
  syncHandles();
  followCursor();
  repaintChanges();
}

// ---- the keys

bool GlyphEditorCanvas::cursorShown() const { return cursorTakenUp_ && host_->hasFocus(); }

// Clamps the cursor first, since a smaller grid or another tool can leave it outside the places it
// may stand, and then describes that place to assistive technology.
void GlyphEditorCanvas::followCursor() {
  const PixelFontDocument font = session_.font();
  const EditorTool tool = session_.tools().tool();
  cursor_.clampTo(CanvasCursor::boundsFor(tool, font.gridWidth, font.gridHeight));
  const GlyphEditorSession::State& state = session_.state();
  // Only a change is sent on (Qt sends every setting), so a redraw that changed nothing announces
  // nothing.
  const QString name = toQString(canvasAccessibleName(state.character, font));
  if (host_->accessibleName() != name) host_->setAccessibleName(name);
  const QString description = toQString(cursor_.description(tool, state.grid, font, state.pathDraft));
  if (host_->accessibleDescription() != description) host_->setAccessibleDescription(description);
}

// Decides for both the shortcut override and the key press, so the two agree. Left and Right
// without Shift belong to the canvas only once the cursor is taken up, while Up and Down do at any
// time. The keypad flag is masked out, so the keypad's arrows and Enter count as plain keys.
bool GlyphEditorCanvas::takesKey(const QKeyEvent& event) const {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      return modifiers == Qt::ShiftModifier || (plain && cursorTakenUp_);
    case Qt::Key_Up:
    case Qt::Key_Down:
      return plain || modifiers == Qt::ShiftModifier;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return plain;
    default:
      return false;
  }
}

bool GlyphEditorCanvas::event(QEvent* event) {
  // The picture of the view holds the colours it was drawn in.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    shown_.markAllStale();
    host_->viewport()->update();
  }
  // The cursor's keys are the canvas's while it has the focus, not a shortcut's elsewhere.
  if (event->type() == QEvent::ShortcutOverride && takesKey(*static_cast<QKeyEvent*>(event))) {
    // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
    // shortcut bound to it.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void GlyphEditorCanvas::takeUpCursor() {
  cursorTakenUp_ = true;
  refresh();
}

void GlyphEditorCanvas::keyPressEvent(QKeyEvent* event) {
  if (!takesKey(*event)) {
    // The base class ignores the key, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  const int key = event->key();
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
    // The first press shows where the cursor stands; the next ones apply the tool there.
    if (cursorTakenUp_) {
      applyAtCursor();
    } else {
      takeUpCursor();
    }
    return;
  }
  // Unlike Space and Enter, an arrow acts on its very first press: it takes up the cursor and
  // moves it in one go.
  cursorTakenUp_ = true;
  const PixelFontDocument font = session_.font();
  const EditorTool tool = session_.tools().tool();
  const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
  cursor_.move(key == Qt::Key_Left    ? -1
               : key == Qt::Key_Right ? 1
                                      : 0,
               key == Qt::Key_Up     ? -1
               : key == Qt::Key_Down ? 1
                                     : 0,
               extend, CanvasCursor::boundsFor(tool, font.gridWidth, font.gridHeight));
  // With Select the extension is the area, as a drag over the cells spans it.
  if (tool == EditorTool::select && extend && !session_.isGestureActive()) {
    // The anchor and the cursor's new place are the two ends of the area. This runs after the
    // move, so the area already takes in the cell just reached.
    if (const auto& anchor = cursor_.anchor())
      session_.extendArea({anchor->column, anchor->row}, {cursor_.place().column, cursor_.place().row});
  }
  refresh();
  // The shape is measured after the refresh, when the frame and the cursor's place are up to date.
  // It is in canvas coordinates, and the margin is added to get the content coordinates that the
  // host scrolls in.
  const QRectF shape = cursorShape().boundingRect();
  host_->ensureVisible(shape.translated(frame_.margin, frame_.margin));
}

// Plays the tool at the cursor as if the pointer had done it: the points go through the same drag
// calls as a real gesture, so the session needs no separate path for keys. The last point is
// handed over twice, as the final drag step and as the release.
void GlyphEditorCanvas::applyAtCursor() {
  // A gesture of the pointer under way finishes first.
  if (session_.isGestureActive() || !(frame_.scale > 0)) return;
  const std::vector<GlyphHitTest::Point> points = cursor_.gesture(session_.tools().tool(), session_.hitTest(frame_.scale));
  for (const GlyphHitTest::Point& point : points) session_.handleDrag(point, DragKeys{}, frame_.scale);
  session_.endDrag(points.back());
  refresh();
}

bool GlyphEditorCanvas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Focus that comes by Tab or Backtab shows the cursor at once. Focus from a press of the mouse
    // does not, so pointer users see no ring. Both focus events repaint, because the ring is shown
    // only while the host has the focus.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (event->type() == QEvent::FocusIn && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) cursorTakenUp_ = true;
    repaintChanges();
  } else if (watched == host_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // The pointer is back: the arrows step through the glyphs again.
    if (cursorTakenUp_) {
      // The anchor goes too, so that a span begun with the keys does not carry over to the next
      // time the cursor is taken up.
      cursorTakenUp_ = false;
      cursor_.dropAnchor();
      repaintChanges();
    }
  }
  // The events are watched and not consumed: the host and its viewport still handle them.
  return QWidget::eventFilter(watched, event);
}

// Gives the outline of what the cursor stands on, in canvas coordinates: a circle on a lattice
// point for the stroke tool, a weight handle for the stretch-grid tool, or else a cell or the
// selected span. The path is empty when there is nothing to stand on.
QPainterPath GlyphEditorCanvas::cursorShape() const {
  QPainterPath shape;
  const PixelFontDocument font = session_.font();
  const EditorTool tool = session_.tools().tool();
  const GlyphHitTest hit = session_.hitTest(frame_.scale);
  const CanvasCursor::Place place = cursor_.place();
  const double magnification = std::max(1.0, host_->shownMagnification());
  if (tool == EditorTool::stroke) {
    const GlyphHitTest::Point at = hit.latticePoint(GlyphHitTest::Lattice{place.column, place.row});
    // Six points on screen at any magnification from 1 up: at 3 the radius is 2 and is shown three
    // times as large. Below 1 the divisor stays 1, so the circle shrinks with the content.
    const double radius = 6 / magnification;
    shape.addEllipse(QPointF(at.x, at.y), radius, radius);
    return shape;
  }
  // A negative coordinate places the cursor on a handle instead of a cell. With a negative column
  // it stands on the handle of its row, with a negative row on the handle of its column. The
  // handle's body is in content coordinates, so the margin comes off again.
  if (tool == EditorTool::raster && (place.column < 0 || place.row < 0)) {
    const auto handle =
        CanvasLayout::weightHandle(font, frame_, place.column < 0 ? CanvasLayout::HandleAxis::row : CanvasLayout::HandleAxis::column,
                                   place.column < 0 ? place.row : place.column);
    if (handle) shape.addRoundedRect(toQRect(handle->body).translated(-frame_.margin, -frame_.margin), 5, 5);
    return shape;
  }
  const CellRect cells = cursor_.span().value_or(CellRect{place.column, place.row, 1, 1});
  const auto& m = hit.metrics;
  // Looks up a metric with the index held inside the list, so a span reaching past the grid takes
  // the value of the last column or row.
  const auto within = [](const std::vector<std::int64_t>& list, std::int64_t index) {
    return static_cast<double>(
        list[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(list.size()) - 1))]);
  };
  if (m.columnInkWidths.empty() || m.rowInkHeights.empty() || cells.width <= 0 || cells.height <= 0) return shape;
  const double left = within(m.columnOffsets, cells.x);
  // The right edge is that of the last column's ink, without the gap after it. A span from column
  // 2 of width 3 ends at column 4, so the edge is the offset of column 4 plus its ink width.
  const double right = within(m.columnOffsets, cells.x + cells.width - 1) + within(m.columnInkWidths, cells.x + cells.width - 1);
  // Down the left side and up the right one, row by row, so that sheared rows keep their slant.
  QPolygonF outline;
  const auto add = [&](double x, double y) {
    const GlyphHitTest::Point at = hit.canvasPoint(x, y);
    outline << QPointF(at.x, at.y);
  };
  // Each row gives its top and bottom corner on either side, four points in all. A single row
  // makes a plain quadrilateral, and the second loop runs backwards so that the outline does not
  // cross itself.
  for (std::int64_t row = cells.y; row < cells.y + cells.height; ++row) {
    add(left, within(m.rowOffsets, row));
    add(left, within(m.rowOffsets, row) + within(m.rowInkHeights, row));
  }
  for (std::int64_t row = cells.y + cells.height - 1; row >= cells.y; --row) {
    add(right, within(m.rowOffsets, row) + within(m.rowInkHeights, row));
    add(right, within(m.rowOffsets, row));
  }
  shape.addPolygon(outline);
  shape.closeSubpath();
  return shape;
}

// Gathers what the view shows apart from the edited grid, in a form that can be compared with the
// marks of the last repaint. A difference in the cursor, the tool or the metrics leads to a full
// repaint.
GlyphEditorCanvas::Marks GlyphEditorCanvas::currentMarks() const {
  const GlyphEditorSession::State& state = session_.state();
  PixelFontDocument font = session_.font();
  std::vector<PixelFontDocument::MetricLine> metricLines = font.metricLines();
  std::optional<PixelGrid> underlayGrid;
  // The underlay's grid is copied out before the glyphs are dropped below; it has to be compared
  // because a change to that letter shows behind the edited one.
  if (state.underlayCharacter)
    if (const auto found = font.glyphs.find(*state.underlayCharacter); found != font.glyphs.end()) underlayGrid = found->second;
  // Every edit alters the glyphs and may alter the time and the revision. Left in, they would make
  // each comparison fail and turn each changed cell into a full repaint.
  font.glyphs = {};
  font.modifiedAt = {};
  font.revision = 0;
  Marks marks{std::move(font),
              std::move(metricLines),
              std::move(underlayGrid),
              frame_,
              session_.tools().tool(),
              session_.settings().boolValue(SettingsKey::editorHideSilhouette, false),
              studioColor(StudioColor::accent, palette()),
              state.character,
              state.magnification,
              false,
              state.canvasNotice ? state.canvasNotice : state.canvasBadgeText,
              state.canvasBadgePosition,
              state.underlayCharacter,
              state.underlayHidden,
              std::nullopt,
              std::nullopt,
              state.area};
  if (cursorShown()) {
    marks.cursor = cursor_.place();
    marks.cursorAnchor = cursor_.anchor();
  }
  // The selection, the path draft, the stretch drag and the reference image are not compared in
  // detail. While one of them is present the marks are not quiet, and the whole view repaints.
  marks.quiet = !state.selection && state.pathDraft.empty() && !state.rasterDrag && !state.referenceImage.has_value();
  return marks;
}

// The badge's capsule in content coordinates, or an empty rectangle without a badge. Painting and
// repainting both measure with it, so the stale area matches what is drawn. The padding is 8 at
// each side and 4 above and below: text of 40 by 12 gives a capsule of 56 by 20.
QRectF GlyphEditorCanvas::badgeRect(const std::optional<std::string>& badge, GlyphHitTest::Point position) const {
  if (!badge) return {};
  QFont badgeFont = studioFont(TextStyle::caption2);
  badgeFont.setWeight(QFont::DemiBold);
  const QFontMetricsF metrics(badgeFont);
  const QSizeF size(metrics.horizontalAdvance(toQString(*badge)) + 16, metrics.height() + 8);
  const PointF centre = CanvasLayout::badgeCentre(position, frame_.width);
  return QRectF(frame_.margin + centre.x - size.width() / 2, frame_.margin + centre.y - size.height() / 2, size.width(), size.height());
}

void GlyphEditorCanvas::repaintChanges() {
  Marks marks = currentMarks();
  const PixelGrid& grid = session_.state().grid;
  std::optional<QRegion> region;
  // Both the old and the new marks have to be quiet: when a selection has just gone, its old
  // drawing still needs to be wiped from the whole view.
  if (paintedMarks_ && marks.quiet && paintedMarks_->quiet) {
    // The badge follows the pointer during a gesture, and an area moves with its cells: their old
    // and new places repaint.
    Marks painted = *paintedMarks_;
    const QRectF oldBadge = badgeRect(painted.badge, painted.badgePosition);
    const QRectF newBadge = badgeRect(marks.badge, marks.badgePosition);
    // The old badge and area are overwritten in the copy, so that a difference in them alone does
    // not fail the comparison. Their old and new places are added to the region further down.
    painted.badge = marks.badge;
    painted.badgePosition = marks.badgePosition;
    const std::optional<CellRect> oldArea = painted.area;
    painted.area = marks.area;
    if (painted == marks) {
      if (const auto area = CanvasDrawing::changedArea(marks.font, frame_, marks.character, marks.hideSilhouette, marks.magnification,
                                                       paintedGrid_, grid)) {
        const double magnification = host_->shownMagnification();
        const auto inViewport = [&](const QRectF& content) {
          const QPointF topLeft = host_->contentToViewport(content.topLeft());
          // Rounds outward and adds a pixel on each side for smoothed edges. A span from 10.4 to
          // 15.6 is widened to 10 to 16 and then to 9 to 17.
          return QRectF(topLeft, content.size() * magnification).toAlignedRect().adjusted(-1, -1, 1, 1);
        };
        // From here the region exists, even if it stays empty. An empty region means that nothing
        // needs repainting, an absent one that everything does.
        region.emplace();
        for (const RectF& rect : *area)
          *region += inViewport(QRectF(frame_.margin + rect.x, frame_.margin + rect.y, rect.width, rect.height));
        if (oldBadge != newBadge) {
          if (!oldBadge.isEmpty()) *region += inViewport(oldBadge);
          if (!newBadge.isEmpty()) *region += inViewport(newBadge);
        }
        // The area's frame is drawn with the Select tool only.
        if (oldArea != marks.area && marks.tool == EditorTool::select) {
          for (const auto& area : {oldArea, marks.area}) {
            if (!area) continue;
            if (const auto bounds = CanvasDrawing::areaFrameBounds(marks.font, frame_, *area, marks.magnification))
              *region += inViewport(QRectF(frame_.margin + bounds->x, frame_.margin + bounds->y, bounds->width, bounds->height));
          }
        }
      }
    }
  }
  if (!region) {
    shown_.markAllStale();
    host_->viewport()->update();
  } else if (!region->isEmpty()) {
    shown_.markStale(*region);
    host_->viewport()->update(*region);
  }
  // Recorded when the repaint is asked for, not when it is painted. The next comparison starts
  // from here, and the stale parts asked for in between add up.
  paintedGrid_ = grid;
  paintedMarks_ = std::move(marks);
}

// Fits the frame to the widget's size and centres the host in it. Sizes round up to whole pixels
// and are at least 1: content 500.3 wide in a widget of 800 gives a host 501 wide at x 149. The
// content size itself keeps its fraction.
void GlyphEditorCanvas::relayout() {
  frame_ = CanvasLayout::fit(session_.font(), session_.tools().tool(), width(), height());
  const double contentWidth = frame_.contentWidth();
  const double contentHeight = frame_.contentHeight();
  const int w = std::max(1, static_cast<int>(std::ceil(contentWidth)));
  const int h = std::max(1, static_cast<int>(std::ceil(contentHeight)));
  host_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  host_->setContentSize(QSizeF(contentWidth, contentHeight));
}

std::vector<WeightHandleWidget*> GlyphEditorCanvas::weightHandleWidgets() const {
  std::vector<WeightHandleWidget*> widgets;
  for (const auto& handle : handles_)
    if (handle) widgets.push_back(handle.data());
  return widgets;
}

// Matches the number of handle widgets to the handles that the layout wants, then fills them by
// index. With a tool other than the stretch grid the wanted list is empty, so the handles all go.
void GlyphEditorCanvas::syncHandles() {
  std::vector<CanvasLayout::WeightHandle> wanted;
  if (session_.tools().tool() == EditorTool::raster && frame_.scale > 0) wanted = CanvasLayout::weightHandles(session_.font(), frame_);
  // Handles are kept and updated in place, so that an accessible step running on one survives
  // the redraw it causes.
  while (handles_.size() > wanted.size()) {
    if (handles_.back()) {
      handles_.back()->hide();
      // Deletion waits for the event loop, because this can run inside a signal that the handle
      // itself is emitting.
      handles_.back()->deleteLater();
    }
    handles_.pop_back();
  }
  while (handles_.size() < wanted.size()) {
    auto* handle = new WeightHandleWidget(session_, host_->viewport());
    // The refresh this triggers hands the new weight back to the handle, which the accessible
    // stepping loop relies on to know when to stop.
    connect(handle, &WeightHandleWidget::adjusted, this, [this] { refresh(); });
    handles_.emplace_back(handle);
  }
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (handles_[i]) handles_[i]->setHandle(wanted[i], host_->shownMagnification());
  placeHandles();
}

void GlyphEditorCanvas::placeHandles() {
  const double magnification = host_->shownMagnification();
  for (const auto& handle : handles_) {
    if (!handle) continue;
    const RectF& body = handle->handle().body;
    const QPointF topLeft = host_->contentToViewport(QPointF(body.x, body.y));
    // Passes the handle its own data with the magnification now shown, so it repaints after a zoom
    // but not after a mere scroll.
    handle->setHandle(handle->handle(), magnification);
    // The geometry rounds outward to whole pixels, so that the scaled body is not cut off at the
    // widget's edge.
    handle->setGeometry(QRectF(topLeft, QSizeF(body.width, body.height) * magnification).toAlignedRect());
    handle->show();
  }
}

// Gives the reference image as RGBA bytes, or null when there is none or it is of a type not known
// here. Pixels held in that form are handed out directly, while a QImage is converted into a
// member that the returned pointer refers to.
const Codec::RgbaImage* GlyphEditorCanvas::referencePixels() {
  const std::any& held = session_.state().referenceImage;
  if (!held.has_value()) return nullptr;
  if (const auto* pixels = std::any_cast<Codec::RgbaImage>(&held)) return pixels;
  const auto* image = std::any_cast<QImage>(&held);
  if (image == nullptr || image->isNull()) return nullptr;
  // The key changes when the image's contents do, so the conversion runs once per image and not on
  // every redraw.
  if (referenceKey_ != image->cacheKey()) {
    const QImage rgba = image->convertToFormat(QImage::Format_RGBA8888);
    referencePixels_ = Codec::RgbaImage{rgba.width(), rgba.height(), {}};
    referencePixels_.pixels.resize(static_cast<std::size_t>(rgba.width()) * static_cast<std::size_t>(rgba.height()) * 4);
    for (int y = 0; y < rgba.height(); ++y) {
      const uchar* line = rgba.constScanLine(y);
      // Rows are copied one by one, four bytes a pixel, into a buffer without padding. In an image
      // 3 pixels wide the second row starts at byte 12.
      std::copy(line, line + static_cast<std::ptrdiff_t>(rgba.width()) * 4,
                referencePixels_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba.width() * 4);
    }
    referenceKey_ = image->cacheKey();
  }
  return &referencePixels_;
}

void GlyphEditorCanvas::paintContent(QPainter& painter) { drawContent(painter, drawing(), nullptr); }

void GlyphEditorCanvas::paintView(QPainter& painter) {
  QWidget* viewport = host_->viewport();
  QBackingStore* store = viewport->backingStore();
  const QPaintEngine* engine = painter.paintEngine();
  // The painter may be drawing somewhere other than the window's backing store, as when the widget
  // is rendered into an image. The kept picture belongs to the view on screen, so the content is
  // then drawn directly and in full.
  if (store == nullptr || engine == nullptr || engine->paintDevice() != store->paintDevice()) {
    paintContent(painter);
    return;
  }
  // Made once for the parts inside the canvas's outline and on it, which are drawn apart.
  std::optional<Drawing> made;
  shown_.paint(painter, host_->exposed(), viewport->size(), viewport->devicePixelRatioF(), painter.transform(), opaqueArea(),
               [&](QPainter& on, const QRegion& part) {
                 if (!made) made = drawing();
                 drawContent(on, *made, &part);
               });
}

GlyphEditorCanvas::Drawing GlyphEditorCanvas::drawing() {
  Drawing made;
  // Written as a negation so that a scale that is not a number is turned away along with zero. The
  // list stays empty and there is no index for the guides.
  if (!(frame_.scale > 0)) return made;
  // The scene holds a reference to this copy, so it has to live until drawCanvas returns.
  const PixelFontDocument font = session_.font();
  const CanvasScene scene{session_.state(),
                          font,
                          session_.tools().tool(),
                          session_.settings().boolValue(SettingsKey::editorHideSilhouette, false),
                          fromQColor(studioColor(StudioColor::accent, palette())),
                          referencePixels(),
                          &underlayMerge_};
  made.guidesAt = drawCanvas(made.list, scene, frame_);
  return made;
}

QPainterPath GlyphEditorCanvas::outlineWithin(const QRegion& part) const {
  // Clipping rasterises the clip's path over every row it spans, the canvas's whole height for its
  // outline; the outline within a band of rows is the same path cut off above and below it (its
  // corners drawn as the rounded rectangle draws them), so only the bands the part takes, each a
  // little wider than its rows, are clipped to.
  std::vector<std::pair<int, int>> rows;
  // Widens by two rows on either side. The bottom of a QRect is its last row, hence the 3: rows 10
  // to 19 become the band from 8 to 22.
  for (const QRect& rect : part) rows.emplace_back(rect.top() - 2, rect.bottom() + 3);
  std::ranges::sort(rows);
  std::vector<std::pair<int, int>> bands;
  for (const auto& [top, bottom] : rows) {
    // Bands that overlap or touch are joined: 8 to 22 and 23 to 30 become 8 to 30. A painter path
    // fills by the odd-even rule by default, so two overlapping pieces would cancel out and leave
    // a hole in the clip.
    if (!bands.empty() && top <= bands.back().second + 1) {
      bands.back().second = std::max(bands.back().second, bottom);
    } else {
      bands.emplace_back(top, bottom);
    }
  }
  const double w = frame_.width;
  const double h = frame_.height;
  const double d = 2 * CanvasLayout::cornerRadius;
  const auto canvasY = [this](int y) { return host_->viewportToContent(QPointF(0, y)).y() - frame_.margin; };
  QPainterPath outline;
  for (const auto& [from, to] : bands) {
    const double top = std::max(0.0, canvasY(from));
    const double bottom = std::min(h, canvasY(to));
    if (top >= bottom) continue;
    // A band that starts within the rounded corners takes their whole arcs, beginning at y 0.
    // Angles run anticlockwise from the right, so the negative sweeps go clockwise: up the left
    // corner, across the top and down the right one. The lines between the arcs are added by
    // arcTo.
    if (top < d / 2) {
      outline.arcMoveTo(0, 0, d, d, 180);
      outline.arcTo(0, 0, d, d, 180, -90);
      outline.arcTo(w - d, 0, d, d, 90, -90);
    } else {
      outline.moveTo(0, top);
      outline.lineTo(w, top);
    }
    // The same at the bottom, continuing clockwise from the right side to the left; closing the
    // subpath then draws the left edge.
    if (bottom > h - d / 2) {
      outline.arcTo(w - d, h - d, d, d, 0, -90);
      outline.arcTo(0, h - d, d, d, 270, -90);
    } else {
      outline.lineTo(w, bottom);
      outline.lineTo(0, bottom);
    }
    outline.closeSubpath();
  }
  return outline;
}

// The viewport pixels that the canvas surely covers, as a cross of two rectangles that leaves out
// the corner squares. For a canvas of 100 by 60 with a radius of 8 they are 84 by 60 and 100 by
// 44.
QRegion GlyphEditorCanvas::opaqueArea() const {
  if (!(frame_.scale > 0)) return {};
  const double r = CanvasLayout::cornerRadius;
  const double m = frame_.margin;
  const auto inViewport = [this](const QRectF& content) {
    // The left and top round up, the right and bottom round down. One more comes off because the
    // QRect corner is itself included: a span from 3.2 to 9.7 gives the pixels 4 to 8.
    const QRectF shown(host_->contentToViewport(content.topLeft()), host_->contentToViewport(content.bottomRight()));
    // The pixels wholly inside.
    return QRect(QPoint(static_cast<int>(std::ceil(shown.left())), static_cast<int>(std::ceil(shown.top()))),
                 QPoint(static_cast<int>(std::floor(shown.right())) - 1, static_cast<int>(std::floor(shown.bottom())) - 1));
  };
  QRegion area = inViewport(QRectF(m + r, m, frame_.width - 2 * r, frame_.height));
  area += inViewport(QRectF(m, m + r, frame_.width, frame_.height - 2 * r));
  return area & host_->viewport()->rect();
}

// Draws the canvas with its badge and cursor ring. With a region it draws for the kept picture and
// may skip or reuse parts; with null it draws everything afresh.
void GlyphEditorCanvas::drawContent(QPainter& painter, const Drawing& drawing, const QRegion* pictured) {
  if (!(frame_.scale > 0)) return;
  const GlyphEditorSession::State& state = session_.state();
  const EditorTool tool = session_.tools().tool();
  // Pen widths are divided by this, so a magnification of zero falls back to 1.
  const double magnification = state.magnification > 0 ? state.magnification : 1;
  const double w = frame_.width;
  const double h = frame_.height;
  const QColor accent = studioColor(StudioColor::accent, palette());

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(frame_.margin, frame_.margin);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, w, h), CanvasLayout::cornerRadius, CanvasLayout::cornerRadius);
  painter.save();
  // Within what the painter is clipped to already: the part of the view's picture being drawn.
  // A part all inside the outline needs none.
  if (pictured == nullptr) {
    painter.setClipPath(rounded, Qt::IntersectClip);
  } else if (!(*pictured - opaqueArea()).isEmpty()) {
    painter.setClipPath(outlineWithin(*pictured), Qt::IntersectClip);
  }
  painter.fillRect(QRectF(0, 0, w, h), Qt::black);
  const std::optional<std::size_t> guidesAt = drawing.guidesAt;
  // The guides are the commands from the index to the end of the list: with 40 commands and the
  // index at 35 there are five, numbered from 0 when they are drawn below.
  if (pictured != nullptr && guidesAt) guides_.expect(drawing.list.commands.size() - *guidesAt);
  const QWidget* viewport = host_->viewport();
  replay(drawing.list, painter, [&](std::size_t index, const DisplayList::Command& command, QPainter& on) {
    // Returning false leaves the command to replay, true says that it is dealt with. Without a
    // region, or when replay draws with another painter, nothing is skipped or reused.
    if (pictured == nullptr || &on != &painter) return false;
    if (const auto* text = std::get_if<DisplayList::Text>(&command)) {
      // A label away from the part is left out: laying out its text costs more than most parts.
      const double reach = 3 * text->pointSize * static_cast<double>(1 + text->text.size());
      const QRectF around(text->anchorPoint.x - reach, text->anchorPoint.y - reach, 2 * reach, 2 * reach);
      return !pictured->intersects(on.transform().mapRect(around).toAlignedRect());
    }
    // Laid from their pictures where the canvas's own painter draws the view (not into a layer).
    if (!guidesAt || index < *guidesAt) return false;
    return guides_.draw(on, index - *guidesAt, command, viewport->size(), viewport->devicePixelRatioF(), *pictured);
  });
  // Drops the clip but keeps the move by the margin. What follows may reach past the rounded
  // outline: half the width of the stretch frame, the badge near an edge and the cursor's ring.
  painter.restore();

  // The stretch frame shows only with the stretch-grid tool.
  if (tool == EditorTool::raster) {
    QPen pen(accent, 1.5 / magnification, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
  }

  // The pointer badge: the notice while there is one, else the running gesture's text.
  const std::optional<std::string>& badge = state.canvasNotice ? state.canvasNotice : state.canvasBadgeText;
  if (badge) {
    QFont badgeFont = studioFont(TextStyle::caption2);
    badgeFont.setWeight(QFont::DemiBold);
    const QString text = toQString(*badge);
    // The margin is taken off because the painter has already moved by it.
    const QRectF capsule = badgeRect(badge, state.canvasBadgePosition).translated(-frame_.margin, -frame_.margin);
    const QSizeF size = capsule.size();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
    painter.setFont(badgeFont);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, text);
  }

  if (cursorShown()) {
    // The application's focus ring, in device pixels, around what the cursor stands on (slanted
    // with sheared rows).
    const QPainterPath shown = painter.transform().map(cursorShape());
    painter.save();
    painter.resetTransform();
    paintFocusRing(painter, shown, palette());
    // On ink of a colour near the ring's (a palette colour), the ring would vanish into the cells
    // around: a dark line on the edge and a light one inside it show on any colour.
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip keeps the inner half of each pen. Of the white 4, two pixels remain, and the black
    // 2 drawn over it covers the outer one, which leaves one dark and one light pixel.
    painter.setClipPath(shown, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawPath(shown);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPath(shown);
    painter.restore();
  }
  painter.restore();
}

// ---- weight handles

WeightHandleWidget::WeightHandleWidget(GlyphEditorSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  // A static local is initialised once, so the factory is installed with the first handle and not
  // again for each further one.
  static const bool installed = [] {
    QAccessible::installFactory(weightHandleAccessible);
    return true;
  }();
  (void)installed;
  // Presses go through to the canvas's drag handling.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Tab skips the handles, and the key cursor of the canvas reaches them instead.
  setFocusPolicy(Qt::NoFocus);
}

void WeightHandleWidget::setHandle(const CanvasLayout::WeightHandle& handle, double magnification) {
  // Both comparisons come before the assignment, which would otherwise make them compare the new
  // handle with itself.
  const bool changed = !(handle == handle_) || magnification != magnification_;
  const bool valueChanged = handle.value != handle_.value;
  handle_ = handle;
  magnification_ = magnification;
  if (changed) update();
  // The change is announced only when the value's text differs, so moving or zooming a handle
  // stays silent.
  if (valueChanged && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, QVariant::fromValue(static_cast<int>(handle_.weight)));
    QAccessible::updateAccessibility(&event);
  }
}

void WeightHandleWidget::adjust(bool increment) {
  session_.adjustWeight(
      handle_.axis == CanvasLayout::HandleAxis::column ? GlyphEditorSession::RasterAxis::column : GlyphEditorSession::RasterAxis::row,
      handle_.index, increment);
  // Sent after the session has changed, so that the refresh reads the new weight.
  emit adjusted();
}

void WeightHandleWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The widget sits where the body's corner is shown. Scaling first and then moving that corner to
  // the origin lets the rest be drawn in the layout's own coordinates at any zoom.
  painter.scale(magnification_, magnification_);
  // Drawn in content points with the body's corner at the origin.
  painter.translate(-handle_.body.x, -handle_.body.y);
  const QRectF body = toQRect(handle_.body);
  painter.setPen(Qt::NoPen);
  painter.setBrush(handle_.accent ? studioColor(StudioColor::accent, palette()) : studioPrimary(palette(), 0.09));
  painter.drawRoundedRect(body, CanvasLayout::handleBodyRadius, CanvasLayout::handleBodyRadius);
  // A handle with text shows it in place of the grip marks.
  if (handle_.text) {
    QFont font = studioFont(10, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(body, Qt::AlignCenter, toQString(*handle_.text));
    return;
  }
  QColor grip = handle_.accent ? QColor(255, 255, 255) : studioForeground(StudioForeground::secondary, palette());
  // The factor multiplies the colour's own alpha, so a secondary colour that is already
  // translucent becomes fainter still.
  grip.setAlphaF(static_cast<float>(grip.alphaF() * (handle_.accent ? 0.9 : 0.75)));
  painter.setBrush(grip);
  for (const RectF& mark : handle_.gripMarks) {
    // Half the shorter side rounds the ends fully: a mark of 2 by 8 gets a radius of 1.
    const double radius = std::min(mark.width, mark.height) / 2;
    painter.drawRoundedRect(toQRect(mark), radius, radius);
  }
}

}  // namespace kadrill

#include "moc_glyph_editor_canvas.cpp"
