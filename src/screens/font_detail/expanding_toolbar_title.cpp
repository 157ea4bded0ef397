#include "screens/font_detail/expanding_toolbar_title.h"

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

namespace kadrill {

ExpandingToolbarTitle::ExpandingToolbarTitle(QString title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), animation_(this, "progress") {
  animation_.setDuration(animationMilliseconds);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ExpandingToolbarTitle::setTitle(QString title) {
  if (title == title_) return;
  title_ = std::move(title);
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
  emit progressChanged(progress_);
}

int ExpandingToolbarTitle::expandedWidth() const { return fontMetrics().horizontalAdvance(title_) + leadingMargin; }

QSize ExpandingToolbarTitle::sizeHint() const { return {static_cast<int>(std::ceil(progress_ * expandedWidth())), fontMetrics().height()}; }

void ExpandingToolbarTitle::paintEvent(QPaintEvent*) {
  if (width() <= 0) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(QRect(leadingMargin, 0, expandedWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
}

void ExpandingToolbarTitle::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

ToolbarSymbolButton::ToolbarSymbolButton(std::string symbol, QString title, QWidget* parent)
    : QToolButton(parent), symbol_(std::move(symbol)), title_(new ExpandingToolbarTitle(std::move(title), this)) {
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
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

int ToolbarSymbolButton::lift() const {
  if (!opticallyCentred_) return 0;
  return static_cast<int>(std::lround(-OpticalCentre::offset(symbol_, 1.0).y()));
}

QSize ToolbarSymbolButton::sizeHint() const {
  const QSize title = title_->sizeHint();
  const int height = std::max(symbolSize, title.height()) + 2 * padding;
  return {padding + symbolSize + title.width() + padding, std::max(height, 28)};
}

void ToolbarSymbolButton::placeTitle() {
  const QSize size = title_->sizeHint();
  title_->setGeometry(padding + shift_ + symbolSize, (height() - size.height()) / 2 - lift(), size.width(), size.height());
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
  const QRect box(padding + shift_, (height() - symbolSize) / 2 - lift(), symbolSize, symbolSize);
  if (const auto image = symbolImage(symbol_, colour, box.size() * devicePixelRatio())) {
    QImage scaled = *image;
    scaled.setDevicePixelRatio(devicePixelRatio());
    painter.drawImage(box.topLeft(), scaled);
  }
}

}  // namespace kadrill
