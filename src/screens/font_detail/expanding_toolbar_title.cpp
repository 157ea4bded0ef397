/*
 * Draws a tool button whose title unfolds beside its symbol. The title's progress, from 0 to 1,
 * scales the width in its size hint; each change is signalled to the button, which renews its own
 * geometry and places the title again. The title paints its own text, while the button paints the
 * panel and a cached picture of the symbol, raised by a fractional amount when optical centring is
 * on.
 */
#include "screens/font_detail/expanding_toolbar_title.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "ui/optical_centre.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

// The picture moved down by a fraction of a pixel (0 ≤ fraction < 1), one row taller: each row
// blends the row above it into its own, in premultiplied colour.
QImage shiftedDown(const QImage& source, double fraction) {
  // Premultiplied channels can be averaged one by one; with straight alpha, the colour stored in
  // transparent pixels would tint the blended edges.
  const QImage in = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(in.width(), in.height() + 1, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  const double keep = 1 - fraction;
  for (int y = 0; y < out.height(); ++y) {
    // The first row has none above it and the added last row has none of its own; both gaps count
    // as transparent. With a fraction of 0.25, a single opaque row (alpha 255) becomes two rows of
    // alpha 191 and 64.
    const auto* own = y < in.height() ? reinterpret_cast<const QRgb*>(in.constScanLine(y)) : nullptr;
    const auto* above = y > 0 ? reinterpret_cast<const QRgb*>(in.constScanLine(y - 1)) : nullptr;
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb a = own ? own[x] : 0;
      const QRgb b = above ? above[x] : 0;
      const auto mix = [&](int (*channel)(QRgb)) { return static_cast<int>(std::lround(keep * channel(a) + fraction * channel(b))); };
      line[x] = qRgba(mix(qRed), mix(qGreen), mix(qBlue), mix(qAlpha));
    }
  }
  return out;
}

}  // namespace

ExpandingToolbarTitle::ExpandingToolbarTitle(QString title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), animation_(this, "progress") {
  animation_.setDuration(animationMilliseconds);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Mouse events pass through to the button underneath, so the title acts as part of it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ExpandingToolbarTitle::setTitle(QString title) {
  if (title == title_) return;
  title_ = std::move(title);
  // A negative width means not measured; expandedWidth() measures again when next asked.
  measuredWidth_ = -1;
  updateGeometry();
  update();
}

void ExpandingToolbarTitle::setExpanded(bool expanded, bool reduceMotion) {
  expanded_ = expanded;
  const qreal target = expanded ? 1.0 : 0.0;
  animation_.stop();
  if (reduceMotion || progress_ == target) {
    setProgress(target);
    return;
  }
  // Starting from the present progress lets a reversal halfway continue without a jump.
  animation_.setStartValue(progress_);
  animation_.setEndValue(target);
  animation_.start();
}

void ExpandingToolbarTitle::setProgress(qreal progress) {
  progress = std::clamp<qreal>(progress, 0, 1);
  if (progress == progress_) return;
  progress_ = progress;
  updateGeometry();
  update();
  // Emitted after the new value is stored, because the button's handler reads sizeHint() at once.
  emit progressChanged(progress_);
}

int ExpandingToolbarTitle::expandedWidth() const {
  if (measuredWidth_ < 0) measuredWidth_ = fontMetrics().horizontalAdvance(title_);
  return measuredWidth_ + leadingMargin;
}

QSize ExpandingToolbarTitle::sizeHint() const {
  // Folded away, the title takes no width: its text need not be measured.
  const int width = progress_ > 0 ? static_cast<int>(std::ceil(progress_ * expandedWidth())) : 0;
  return {width, fontMetrics().height()};
}

void ExpandingToolbarTitle::paintEvent(QPaintEvent*) {
  if (width() <= 0) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setPen(palette().color(QPalette::ButtonText));
  // The text is laid out at its full width whatever the current one, so the clip uncovers it as
  // the widget grows.
  painter.drawText(QRect(leadingMargin, 0, expandedWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
}

void ExpandingToolbarTitle::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    measuredWidth_ = -1;
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

ToolbarSymbolButton::ToolbarSymbolButton(std::string symbol, QString title, QWidget* parent)
    : QToolButton(parent), symbol_(std::move(symbol)), title_(new ExpandingToolbarTitle(std::move(title), this)) {
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  // No layout manages the title inside the button, so each step must both announce the button's
  // new size and move the child by hand.
  connect(title_, &ExpandingToolbarTitle::progressChanged, this, [this] {
    updateGeometry();
    placeTitle();
  });
}

void ToolbarSymbolButton::setLabelShift(int pixels) {
  shift_ = pixels;
  placeTitle();
  update();
}

void ToolbarSymbolButton::setOpticallyCentred(bool centred) {
  opticallyCentred_ = centred;
  placeTitle();
  update();
}

// Gives the upward shift of the symbol in logical pixels; the sign is turned because y grows
// downwards.
double ToolbarSymbolButton::lift() const {
  if (!opticallyCentred_) return 0;
  // One unit is a pixel at the 13-pixel body size and grows with the application font.
  const double unit = fontPixelSize(QApplication::font()) / bodyPixelSize;
  return -OpticalCentre::offset(symbol_, unit).y();
}

QSize ToolbarSymbolButton::sizeHint() const {
  const QSize title = title_->sizeHint();
  const int height = std::max(symbolSize, title.height()) + 2 * padding;
  return {padding + symbolSize + title.width() + padding, std::max(height, 28)};
}

void ToolbarSymbolButton::placeTitle() {
  const QSize size = title_->sizeHint();
  // Only the symbol is lifted; the title keeps its line.
  title_->setGeometry(padding + shift_ + symbolSize, (height() - size.height()) / 2, size.width(), size.height());
}

void ToolbarSymbolButton::resizeEvent(QResizeEvent* event) {
  QToolButton::resizeEvent(event);
  placeTitle();
}

void ToolbarSymbolButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // The button's panel only (hover, press, checked); the label is drawn below.
  if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On))
    painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
  const QColor colour = isChecked() ? studioColor(StudioColor::accent, palette()) : palette().color(QPalette::ButtonText);
  const double ratio = devicePixelRatioF();
  const QPoint box(padding + shift_, (height() - symbolSize) / 2);
  // The lift is fractional (1.62 and 2.12 units differ): whole device pixels move the picture,
  // the rest is blended between neighbouring rows.
  const double deviceLift = lift() * ratio;
  // Rounding up keeps the remainder within the 0 to 1 range that shiftedDown() needs, also for a
  // negative lift. A lift of 2.12 device pixels moves the picture up 3 and blends it down 0.88.
  const double whole = std::ceil(deviceLift);
  // The picture is rendered again only when colour, pixel ratio or lift changes; a null one is
  // tried again at each paint.
  if (drawn_.isNull() || drawnColour_ != colour.rgba() || drawnRatio_ != ratio || drawnLift_ != deviceLift) {
    const auto image = symbolImage(symbol_, colour, QSize(symbolSize, symbolSize) * ratio);
    drawn_ = image ? shiftedDown(*image, whole - deviceLift) : QImage();
    drawn_.setDevicePixelRatio(ratio);
    drawnColour_ = colour.rgba();
    drawnRatio_ = ratio;
    drawnLift_ = deviceLift;
  }
  // The painter works in logical pixels, so the whole device pixels are divided by the ratio: 3 at
  // a ratio of 2 is 1.5.
  if (!drawn_.isNull()) painter.drawImage(QPointF(box.x(), box.y() - whole / ratio), drawn_);
}

}  // namespace kadrill

#include "moc_expanding_toolbar_title.cpp"
