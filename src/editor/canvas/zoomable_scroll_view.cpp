/*
 * Derives everything it shows from three pieces of state: the content size, the shown
 * magnification and the two scroll bar positions. origin() combines them into the place of the
 * content's top left corner, and painting, pointer reports and ensureVisible all convert through
 * it. Changes of magnification, whether from the range, the binding, the wheel or a pinch, go
 * through showMagnification, which updates the bars, repaints and announces the move. Pointer and
 * key events end in callbacks the owner has set; an unset one is skipped.
 */
#include "editor/canvas/zoomable_scroll_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kadrill {
namespace {

// A getter that returns a slightly rounded copy of what the view wrote would otherwise cause a
// scroll, a repaint and a signal.
constexpr double bindingTolerance = 0.001;
// The line a wheel notch scrolls three of (the platform's wheelScrollLines), as in a scroll area.
constexpr int canvasScrollLineStep = 20;

// The flags are passed by position, Alt before Shift; other modifiers are dropped.
DragKeys keysOf(Qt::KeyboardModifiers modifiers) {
  return DragKeys{modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ShiftModifier)};
}

// Qt asks a factory with the object's class name and then with those of its base classes. The
// string is the qualified name, so renaming the class or its namespace without it loses the canvas
// role. A null result lets other factories answer.
QAccessibleInterface* canvasAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("kadrill::ZoomableScrollView") && object && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Canvas);
  return nullptr;
}

}  // namespace

ZoomableScrollView::ZoomableScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Initialising a function static runs the lambda with the first view only, not once for each
  // view.
  static const bool accessible = [] {
    QAccessible::installFactory(canvasAccessible);
    return true;
  }();
  (void)accessible;
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setSingleStep(canvasScrollLineStep);
  verticalScrollBar()->setSingleStep(canvasScrollLineStep);
  setFocusPolicy(Qt::ClickFocus);
  // No background of its own: the canvas behind shows through.
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
}

ZoomableScrollView::~ZoomableScrollView() = default;

void ZoomableScrollView::setMagnificationBinding(MagnificationBinding binding) {
  binding_ = std::move(binding);
  followBinding();
}

// Listeners of viewChanged may convert points at once, so the bars are brought up to date before
// it is emitted.
void ZoomableScrollView::setContentSize(QSizeF size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  updateScrollBars();
  viewport()->update();
  emit viewChanged();
}

// Sorting the bounds keeps std::clamp's precondition that the low one is not above the high one.
// Showing the current value again pulls it into the new range: 6 becomes 4 when the range is 1 to
// 4. The binding is not written.
void ZoomableScrollView::setRange(double minimum, double maximum) {
  minimum_ = std::min(minimum, maximum);
  maximum_ = std::max(minimum, maximum);
  showMagnification(shown_);
}

// With 2 shown, a binding of 2.0005 leaves the view alone and one of 2.01 moves it. A NaN fails
// the comparison and is ignored.
void ZoomableScrollView::followBinding() {
  if (!binding_.get) return;
  const double wanted = binding_.get();
  if (std::fabs(wanted - shown_) > bindingTolerance) showMagnification(wanted);
}

// Each axis is decided separately. Content 400 wide at 1.5 takes 600 pixels and is centred at 100
// in a viewport of 800; at 3 it takes 1200, and a scroll position of 250 puts the origin at -250.
QPointF ZoomableScrollView::origin() const {
  const QSizeF shown = contentSize_ * shown_;
  const QSize port = viewport()->size();
  const double x = shown.width() < port.width() ? (port.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
  const double y = shown.height() < port.height() ? (port.height() - shown.height()) / 2 : -verticalScrollBar()->value();
  return {x, y};
}

QPointF ZoomableScrollView::contentToViewport(QPointF content) const { return origin() + content * shown_; }

// Inverse of contentToViewport. It divides by the magnification, so the range must stay above
// zero.
QPointF ZoomableScrollView::viewportToContent(QPointF point) const { return (point - origin()) / shown_; }

void ZoomableScrollView::ensureVisible(QRectF content) {
  const QRectF shown(contentToViewport(content.topLeft()), content.size() * shown_);
  const QSize port = viewport()->size();
  // The far edge is brought in first, unless that would push the near edge out. In a length of
  // 300, edges 280 and 340 scroll by 40; edges 50 and 400 ask for 100 but get 50, which puts the
  // near edge at 0; edges -30 and 20 scroll by -30.
  const auto scroll = [](QScrollBar* bar, double low, double high, int length) {
    double by = 0;
    if (high > length) by = high - length;
    if (low - by < 0) by = low;
    if (by != 0) bar->setValue(bar->value() + static_cast<int>(std::lround(by)));
  };
  scroll(horizontalScrollBar(), shown.left(), shown.right(), port.width());
  scroll(verticalScrollBar(), shown.top(), shown.bottom(), port.height());
}

void ZoomableScrollView::updateScrollBars() {
  const int width = static_cast<int>(std::ceil(contentSize_.width() * shown_));
  const int height = static_cast<int>(std::ceil(contentSize_.height() * shown_));
  // Content that fits the area without scroll bars needs none, even while they still show.
  const QSize whole = maximumViewportSize();
  // If the area is 800 by 600 and visible bars leave 785 by 585, content of 790 by 590 measured
  // against the latter would keep both bars showing for good. When bars do appear, the smaller
  // viewport brings a resizeEvent, which measures again.
  const QSize port = width <= whole.width() && height <= whole.height() ? whole : viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, width - port.width()));
  horizontalScrollBar()->setPageStep(port.width());
  verticalScrollBar()->setRange(0, std::max(0, height - port.height()));
  verticalScrollBar()->setPageStep(port.height());
}

void ZoomableScrollView::showMagnification(double magnification, std::optional<QPointF> anchor) {
  // A NaN would pass through std::clamp and spoil every later conversion.
  if (!std::isfinite(magnification)) return;
  const double clamped = std::clamp(magnification, minimum_, maximum_);
  const QPointF at = anchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
  // Must be read before the magnification changes. With 2 shown, a scroll position of 300 and the
  // anchor at 100, the content point is 200; at 4 the new position is 200 * 4 - 100 = 700.
  const QPointF content = viewportToContent(at);
  shown_ = clamped;
  // The ranges come before the new positions, because setValue clamps to the range in force. Where
  // the content fits, the range is 0 and centring wins over the anchor.
  updateScrollBars();
  // Scroll so that the anchor shows the same content point as before.
  const QPointF wanted = content * shown_ - at;
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(wanted.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(wanted.y())));
  // The bars may keep their values, and then scrollContentsBy does not run, so the repaint and the
  // signal are given here too. Listeners can also hear of a halfway position, between the two
  // setValue calls.
  viewport()->update();
  emit viewChanged();
}

void ZoomableScrollView::writeBinding() {
  if (binding_.set) binding_.set(shown_);
}

void ZoomableScrollView::pinch(const QNativeGestureEvent& gesture, QPointF at) {
  switch (gesture.gestureType()) {
    case Qt::BeginNativeGesture:
      pinching_ = true;
      break;
    case Qt::ZoomNativeGesture:
      // Set here as well, so that a zoom arriving without a begin is still stored at its end.
      pinching_ = true;
      // Each event carries a relative change, so they compound: two of 0.1 take 2 to 2.2 and then
      // to 2.42.
      showMagnification(shown_ * (1 + gesture.value()), at);
      break;
    case Qt::EndNativeGesture:
      if (pinching_) {
        pinching_ = false;
        writeBinding();
      }
      break;
    default:
      break;
  }
}

bool ZoomableScrollView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    pinch(*gesture, gesture->position());
    event->accept();
    // Ends the delivery here, so that the same gesture does not go on to event() and zoom twice.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool ZoomableScrollView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    // The position is relative to the whole view here, while the anchor is expected in viewport
    // coordinates.
    pinch(*gesture, viewport()->mapFrom(this, gesture->position()));
    event->accept();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // The canvas's own keys win over window shortcuts while it has the focus.
    if (keyAction(*static_cast<QKeyEvent*>(event)) != nullptr) {
      // Accepting makes Qt deliver the key as an ordinary press, which keyPressEvent then runs.
      // Without a callback for it, the key stays with the window's shortcuts.
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void ZoomableScrollView::paintEvent(QPaintEvent* event) {
  if (!contentPainter_) return;
  QPainter painter(viewport());
  const QPointF at = origin();
  // Translating before scaling keeps the offset in viewport pixels, matching contentToViewport.
  painter.translate(at);
  painter.scale(shown_, shown_);
  exposed_ = event->region();
  contentPainter_(painter);
  exposed_ = QRegion();
}

void ZoomableScrollView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  // Centred content moves on a resize without any bar changing its value.
  emit viewChanged();
}

// The distances are not needed, as origin() reads the bars at the next paint.
void ZoomableScrollView::scrollContentsBy(int, int) {
  viewport()->update();
  emit viewChanged();
}

void ZoomableScrollView::report(QMouseEvent* event, bool ended) {
  if (!onDrag_) return;
  // A copy keeps the action alive if the editor replaces it while it runs.
  const DragAction action = onDrag_;
  // The point is not clamped to the content: a drag beyond its left edge reports a negative x.
  action(viewportToContent(event->position()), ended, keysOf(event->modifiers()));
}

void ZoomableScrollView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  pressed_ = true;
  // The press is itself a report, so a plain click gives two: this one and the ended one of the
  // release.
  report(event, false);
}

void ZoomableScrollView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  report(event, false);
}

void ZoomableScrollView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  // Cleared before the report, so that the drag already counts as over while the callback runs.
  pressed_ = false;
  report(event, true);
}

const ZoomableScrollView::Action* ZoomableScrollView::keyAction(const QKeyEvent& event) const {
  const int key = event.key();
  // The keypad's Delete carries the keypad modifier, which is masked out; with Shift or Ctrl the
  // key does not match.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
    return onDelete_ ? &onDelete_ : nullptr;
  if (key == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) return onEscape_ ? &onEscape_ : nullptr;
  if (event.matches(QKeySequence::SelectAll)) return onSelectAll_ ? &onSelectAll_ : nullptr;
  return nullptr;
}

void ZoomableScrollView::keyPressEvent(QKeyEvent* event) {
  if (const Action* action = keyAction(*event)) {
    // keyAction points at a member the callback may replace, so a copy is run.
    const Action run = *action;
    run();
    event->accept();
    return;
  }
  // Every other key goes on to the editor around the canvas.
  event->ignore();
}

// Nothing the view draws shows whether it has the focus: a click elsewhere (a button of the
// inspector) does not redraw the whole canvas, as a widget's own focus change would.
void ZoomableScrollView::focusInEvent(QFocusEvent* event) { event->accept(); }
void ZoomableScrollView::focusOutEvent(QFocusEvent* event) { event->accept(); }

void ZoomableScrollView::wheelEvent(QWheelEvent* event) {
  if (!event->modifiers().testFlag(Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // A notch is 120 units: one step multiplies by 1.1, and two half notches of 60 together give the
  // same as a whole one.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  // Each turn of the wheel is a step like a zoom button's: stored at once, so that everything
  // that reads the magnification reads what the view shows.
  showMagnification(shown_ * std::pow(1.1, steps), event->position());
  writeBinding();
  event->accept();
}

}  // namespace kadrill

#include "moc_zoomable_scroll_view.cpp"
