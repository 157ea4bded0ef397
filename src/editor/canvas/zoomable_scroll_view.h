#pragma once
// The canvas's host: a scroll area that shows its content magnified from `range` low to high,
// turns pointer presses, drags and releases into drag reports in unmagnified content points, and
// hands Delete, Escape and Select All to the editor. A pinch magnifies the view at once and writes
// the magnification to the binding once, when the pinch ends; each turn of the mouse wheel with
// Ctrl magnifies the view and writes the binding at once. A magnification that comes in through
// the binding moves the view only when it differs from the shown one by more than 0.001. To
// assistive technology it is a canvas, named and described by whoever hosts the content.

#include <QAbstractScrollArea>
#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <functional>
#include <optional>

#include "editor/glyph_editor_session.h"

class QNativeGestureEvent;
class QPainter;

namespace kadrill {

class ZoomableScrollView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct MagnificationBinding {
    std::function<double()> get;
    std::function<void(double)> set;
  };
  // The point in content coordinates (unmagnified, y down), whether the gesture ended, the keys.
  using DragAction = std::function<void(QPointF point, bool ended, DragKeys keys)>;
  using Action = std::function<void()>;
  // Paints the content with the painter in content coordinates.
  using ContentPainter = std::function<void(QPainter&)>;

  explicit ZoomableScrollView(QWidget* parent = nullptr);
  ~ZoomableScrollView() override;

  void setMagnificationBinding(MagnificationBinding binding);
  void setContentSize(QSizeF size);
  QSizeF contentSize() const { return contentSize_; }
  void setRange(double minimum, double maximum);
  void setOnDrag(DragAction action) { onDrag_ = std::move(action); }
  void setOnDelete(Action action) { onDelete_ = std::move(action); }
  void setOnEscape(Action action) { onEscape_ = std::move(action); }
  void setOnSelectAll(Action action) { onSelectAll_ = std::move(action); }
  void setContentPainter(ContentPainter painter) { contentPainter_ = std::move(painter); }
  // While the content painter runs: the part of the viewport being drawn, in its coordinates.
  const QRegion& exposed() const { return exposed_; }

  // The magnification the view shows now, which leads the binding during a pinch.
  double shownMagnification() const { return shown_; }
  // Takes the binding's magnification when it differs from the shown one by more than 0.001.
  void followBinding();
  // Where a content point lies in the viewport.
  QPointF contentToViewport(QPointF content) const;
  QPointF viewportToContent(QPointF viewport) const;
  // Scrolls the least that shows the rectangle of content points whole, or its top left corner
  // when it is larger than the view.
  void ensureVisible(QRectF content);

 signals:
  // The content moved in the viewport: scrolled, magnified or resized.
  void viewChanged();

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The action a key press goes to, when it has one.
  const Action* keyAction(const QKeyEvent& event) const;
  // Shows the magnification (clamped to the range), keeping the viewport point `anchor` on the
  // same content point; without an anchor the viewport's centre stays.
  void showMagnification(double magnification, std::optional<QPointF> anchor = std::nullopt);
  void pinch(const QNativeGestureEvent& gesture, QPointF at);
  void updateScrollBars();
  QPointF origin() const;
  void report(QMouseEvent* event, bool ended);
  void writeBinding();

  MagnificationBinding binding_;
  QSizeF contentSize_;
  double minimum_ = 1;
  double maximum_ = 8;
  double shown_ = 1;
  bool pinching_ = false;
  bool pressed_ = false;
  DragAction onDrag_;
  Action onDelete_;
  Action onEscape_;
  Action onSelectAll_;
  ContentPainter contentPainter_;
  QRegion exposed_;
};

}  // namespace kadrill
