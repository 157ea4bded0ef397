#include "ui/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/accessibility_hidden.h"
#include "ui/studio_colors.h"

namespace kadrill {

namespace {

constexpr const char* ownFocusProperty = "kadrillDrawsOwnFocus";
constexpr const char* radiusProperty = "kadrillFocusRingRadius";
constexpr const char* ringName = "kadrillFocusRing";
constexpr const char* aroundProperty = "kadrillFocusRingAround";

QPainterPath rounded(const QRectF& rect, double radius) {
  QPainterPath path;
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  path.addRoundedRect(rect, r, r);
  return path;
}

// The ring of one window: a child of the window laid over the focused widget, clipped to what of
// the widget's surroundings shows, and passed over by the mouse and by assistive technology.
class FocusRingWidget final : public QWidget {
 public:
  explicit FocusRingWidget(QWidget* window) : QWidget(window) {
    setObjectName(QLatin1String(ringName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    hideFromAccessibility(this);
    hide();
  }

  // Lays the ring around `target` (in this window), or hides it.
  void follow(QWidget* target) {
    if (target_ == target) return place();
    for (const QPointer<QWidget>& watched : watched_)
      if (watched) watched->removeEventFilter(this);
    watched_.clear();
    target_ = target;
    if (target_) {
      // Scrolling, sliding and switching pages move or hide one of the widget's ancestors. A
      // popup or a dialog has a parent in another window, whose moves are not this ring's.
      for (QWidget* up = target_; up && !up->isWindow(); up = up->parentWidget()) {
        up->installEventFilter(this);
        watched_.emplace_back(up);
      }
    }
    place();
  }

  void place() {
    QWidget* window = parentWidget();
    if (!target_ || !window || !target_->isVisible() || target_->window() != window) {
      hide();
      return;
    }
    const QRect shape(target_->mapTo(window, QPoint(0, 0)), target_->size());
    // Where the ring may show: within the widget's parent, as far as the scroll areas and panels
    // around it show that.
    QWidget* around = target_->parentWidget() ? target_->parentWidget() : window;
    const QRect room = shownPart(around);
    const QRect ring = shape.adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach) & room;
    if ((shape & room).isEmpty()) {
      hide();
      return;
    }
    // Qt redraws all of a moved widget's old rectangle, mask or not: a ring much larger than its
    // band is hidden while it moves. Hiding and showing again lays out the window anew, so a ring
    // little larger than its band (a button's, carried along at every frame of a toolbar title's
    // slide) just moves.
    if (geometry() != ring && isVisible()) {
      const int band = 2 * (ring.width() + ring.height()) * 2 * focusRingReach;
      if (static_cast<qint64>(ring.width()) * ring.height() > 4 * static_cast<qint64>(band)) hide();
    }
    setGeometry(ring);
    // The ring's inner edge: the widget's edge, or further in on a side without room outside.
    const QRect inner = ring.adjusted(focusRingReach, focusRingReach, -focusRingReach, -focusRingReach);
    const int inset = std::max(
        {0, inner.left() - shape.left(), inner.top() - shape.top(), shape.right() - inner.right(), shape.bottom() - inner.bottom()});
    const QVariant own = target_->property(radiusProperty);
    const double radius = own.isValid() ? own.toDouble() : shape.height() < 30 ? shape.height() / 2.0 : 8.0;
    inner_ = QRectF(inner.translated(-ring.topLeft()));
    innerRadius_ = std::max(2.0, radius - inset);
    // The ring covers its band and no more: what it lies over (a whole canvas, a list) is not
    // drawn again when the ring comes, goes or is drawn, only the band along its edges. The band
    // reaches two pixels inside the widget (the background line with its soft edge) and, at the
    // corners, as far in as the rounding.
    const QRect within = inner.translated(-ring.topLeft());
    const int edge = 2;
    const int corner = static_cast<int>(std::ceil(innerRadius_)) + edge;
    setMask(QRegion(rect()) -
            (QRegion(within.adjusted(corner, edge, -corner, -edge)) + QRegion(within.adjusted(edge, corner, -edge, -corner))));
    // Four strips along the edges hold the band: the top and bottom ones as wide as the ring, the
    // sides between them.
    const int top = std::min(height(), within.top() + corner);
    const int bottom = std::min(height() - top, height() - 1 - within.bottom() + corner);
    const int left = std::min(width(), within.left() + corner);
    const int right = std::min(width() - left, width() - 1 - within.right() + corner);
    const int middle = height() - top - bottom;
    bandStrips_ = {QRect(0, 0, width(), top), QRect(0, height() - bottom, width(), bottom), QRect(0, top, left, middle),
                   QRect(width() - right, top, right, middle)};
    // Raising a ring that is on top already would draw all of its rectangle anew.
    if (!onTop()) raise();
    show();
    update(mask());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        if (target_) place();
        break;
      case QEvent::ParentChange:
        // Another chain of ancestors to follow.
        if (QPointer<QWidget> target = target_) {
          target_ = nullptr;
          follow(target);
        }
        break;
      default:
        break;
    }
    return QWidget::eventFilter(watched, event);
  }

  // The ring is stroked once into images of the strips that hold its band and the images copied
  // where a repaint asks: a widget under it that redraws often (a canvas during a drag) has the
  // ring's band over it redrawn each time, and stroking the antialiased outline each time cost a
  // good part of such a redraw. Strips, not one image of the whole ring: around a canvas the
  // whole image was megabytes, made and cleared on a screen's first showing for a band of a few
  // pixels. At a fractional pixel ratio a strip's corner would fall between device pixels, and one
  // image of the whole ring is kept.
  void paintEvent(QPaintEvent* event) override {
    if (!target_) return;
    const double ratio = devicePixelRatioF();
    const QPalette& palette = target_->palette();
    const std::array<QColor, 2> colours{focusRingColor(palette), studioColor(StudioColor::background, palette)};
    const bool whole = ratio != std::round(ratio);
    const std::array<QRect, 4> strips = whole ? std::array<QRect, 4>{rect(), QRect(), QRect(), QRect()} : bandStrips_;
    if (paintedStrips_ != strips || paintedRatio_ != ratio || paintedInner_ != inner_ || paintedRadius_ != innerRadius_ ||
        paintedColours_ != colours) {
      for (std::size_t i = 0; i < strips.size(); ++i) {
        images_[i] = QImage();
        if (strips[i].isEmpty()) continue;
        images_[i] = QImage(static_cast<int>(std::ceil(strips[i].width() * ratio)), static_cast<int>(std::ceil(strips[i].height() * ratio)),
                            QImage::Format_ARGB32_Premultiplied);
        images_[i].setDevicePixelRatio(ratio);
        images_[i].fill(Qt::transparent);
        if (i < 2 || whole) {
          QPainter stroked(&images_[i]);
          stroked.translate(-strips[i].topLeft());
          paintFocusRing(stroked, inner_, innerRadius_, palette);
          continue;
        }
        // Between the corners every row of a side is the same (the ring's straight edge): the
        // rasteriser would walk the whole side row by row, so one row is stroked and copied.
        QImage row(images_[i].width(), 1, QImage::Format_ARGB32_Premultiplied);
        row.setDevicePixelRatio(ratio);
        row.fill(Qt::transparent);
        {
          QPainter stroked(&row);
          stroked.translate(-strips[i].topLeft());
          paintFocusRing(stroked, inner_, innerRadius_, palette);
        }
        const auto bytes = static_cast<std::size_t>(row.bytesPerLine());
        for (int y = 0; y < images_[i].height(); ++y) std::memcpy(images_[i].scanLine(y), row.constScanLine(0), bytes);
      }
      paintedStrips_ = strips;
      paintedRatio_ = ratio;
      paintedInner_ = inner_;
      paintedRadius_ = innerRadius_;
      paintedColours_ = colours;
      ++strokes_;
    }
    // Qt's raster engine hands a copy of more than about a hundred rows to its thread pool; for a
    // side strip a few pixels wide waking the threads costs far more than the copy, so the strips
    // are copied in runs of fewer rows.
    constexpr int rowsPerCopy = 64;
    QPainter painter(this);
    for (const QRect& part : event->region()) {
      for (std::size_t i = 0; i < strips.size(); ++i) {
        const QRect shown = part & strips[i];
        for (int top = shown.top(); top <= shown.bottom(); top += rowsPerCopy) {
          const QRect run(shown.left(), top, shown.width(), std::min(rowsPerCopy, shown.bottom() + 1 - top));
          painter.drawImage(run, images_[i], QRectF(QPointF(run.topLeft() - strips[i].topLeft()) * ratio, QSizeF(run.size()) * ratio));
        }
      }
    }
  }

 private:
  // Whether no sibling widget lies over the ring.
  bool onTop() const {
    const QObjectList& siblings = parentWidget()->children();
    for (auto sibling = siblings.crbegin(); sibling != siblings.crend(); ++sibling)
      if ((*sibling)->isWidgetType()) return *sibling == this;
    return false;
  }

  QPointer<QWidget> target_;
  std::vector<QPointer<QWidget>> watched_;
  QRectF inner_;
  double innerRadius_ = 0;
  // The strips along the edges that hold the band, in this widget, and their images.
  std::array<QRect, 4> bandStrips_;
  std::array<QImage, 4> images_;
  std::array<QRect, 4> paintedStrips_;
  double paintedRatio_ = 0;
  QRectF paintedInner_;
  double paintedRadius_ = -1;
  std::array<QColor, 2> paintedColours_;
  int strokes_ = 0;

 public:
  int strokes() const { return strokes_; }
};

}  // namespace

QRect shownPart(const QWidget* widget) {
  // Only the widget's own window counts: a dialog's or a drop-down list's parent lies in another
  // window, and nothing maps across windows.
  const QWidget* window = widget->window();
  if (widget == window) return window->rect();
  QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* up = widget->parentWidget(); up != window; up = up->parentWidget())
    shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
  return shown & window->rect();
}

namespace {

FocusRingWidget* ringOf(QWidget* window, bool make) {
  if (!window) return nullptr;
  auto* ring = window->findChild<FocusRingWidget*>(QLatin1String(ringName), Qt::FindDirectChildrenOnly);
  if (!ring && make) ring = new FocusRingWidget(window);
  return ring;
}

// Brings a widget that takes the keyboard into view in the scroll areas around it, unless it is
// larger than the area (a grid or a list shows its own current part).
void bringWidgetIntoView(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(up);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(widget)) continue;
    const QSize viewport = area->viewport()->size();
    if (widget->width() > viewport.width() || widget->height() > viewport.height()) continue;
    // The whole control: for a text field the area's own way shows only the text cursor, and the
    // field's edges with its ring may stay out of view.
    constexpr int margin = focusRingReach + 4;
    const QPoint centre = widget->mapTo(area->widget(), widget->rect().center());
    area->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + margin, widget->height() / 2 + margin);
  }
}

class FocusFollower final : public QObject {
 public:
  explicit FocusFollower(QApplication& application) : QObject(&application) {
    connect(&application, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
  }

 private:
  void focusChanged(QWidget* old, QWidget* now) {
    if (old && (!now || now->window() != old->window()))
      if (FocusRingWidget* ring = ringOf(old->window(), false)) ring->follow(nullptr);
    if (!now || now->isWindow()) return;
    // A press gives the focus before it is placed, and its release comes later: a control the
    // pointer took stays where it is, or the release would land beside it and the click be lost.
    const bool byPointer = QGuiApplication::mouseButtons() != Qt::NoButton;
    // On the next turn: the focus also moves while a window takes its widgets apart, and what is
    // gone by then is passed over.
    QMetaObject::invokeMethod(
        this,
        [focus = QPointer<QWidget>(now), byPointer] {
          if (!focus || focus != QApplication::focusWidget() || focus->isWindow()) return;
          if (!byPointer && (focus->focusPolicy() & Qt::TabFocus)) bringWidgetIntoView(focus);
          ringOf(focus->window(), true)->follow(drawsOwnFocus(focus) ? nullptr : focusRingTarget(focus));
        },
        Qt::QueuedConnection);
  }
};

}  // namespace

QColor focusRingColor(const QPalette& palette) { return studioColor(StudioColor::accent, palette); }

void paintFocusRing(QPainter& painter, const QRectF& shape, double radius, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // The background line: half a pixel inside the edge to half a pixel outside, then the ring.
  painter.setPen(QPen(studioColor(StudioColor::background, palette), 1.5));
  painter.drawPath(rounded(shape.adjusted(0.25, 0.25, -0.25, -0.25), radius));
  const double middle = focusRingReach - focusRingWidth / 2;
  painter.setPen(QPen(focusRingColor(palette), focusRingWidth));
  painter.drawPath(rounded(shape.adjusted(-middle, -middle, middle, middle), radius + middle));
  painter.restore();
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Strokes along the outline, kept outside it: the background line from the edge, the ring
  // beyond it; then the background line's inner half.
  QPainterPath outside;
  outside.addRect(shape.boundingRect().adjusted(-2 * focusRingReach, -2 * focusRingReach, 2 * focusRingReach, 2 * focusRingReach));
  const double line = focusRingReach - focusRingWidth;
  painter.save();
  painter.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
  painter.setPen(QPen(focusRingColor(palette), 2 * focusRingReach, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(shape);
  painter.setPen(QPen(studioColor(StudioColor::background, palette), 2 * line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(shape);
  painter.restore();
  painter.setPen(QPen(studioColor(StudioColor::background, palette), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(shape);
  painter.restore();
}

void bringIntoView(QWidget* widget, const QRect& part) {
  constexpr int margin = focusRingReach + 4;
  for (QWidget* up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(up);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(widget)) continue;
    const QPoint centre = widget->mapTo(area->widget(), part.center());
    area->ensureVisible(centre.x(), centre.y(), part.width() / 2 + margin, part.height() / 2 + margin);
  }
}

void installFocusRing(QApplication& application) {
  static QPointer<FocusFollower> installed;
  if (!installed) installed = new FocusFollower(application);
}

void setDrawsOwnFocus(QWidget* widget, bool own) { widget->setProperty(ownFocusProperty, own); }

bool drawsOwnFocus(const QWidget* widget) { return widget && widget->property(ownFocusProperty).toBool(); }

void setFocusRingAround(QWidget* widget, QWidget* shown) {
  widget->setProperty(aroundProperty, QVariant::fromValue(static_cast<QObject*>(shown)));
}

QWidget* focusRingTarget(QWidget* widget) {
  auto* shown = qobject_cast<QWidget*>(widget->property(aroundProperty).value<QObject*>());
  return shown && shown->isAncestorOf(widget) ? shown : widget;
}

void setFocusRingRadius(QWidget* widget, double radius) { widget->setProperty(radiusProperty, radius); }

QWidget* focusRingOf(const QWidget* window) {
  QWidget* ring = ringOf(const_cast<QWidget*>(window), false);
  return ring && ring->isVisible() ? ring : nullptr;
}

}  // namespace kadrill
