#include "screens/version_history/version_row.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "screens/version_history/version_history_model.h"
#include "ui/accessible_role.h"
#include "ui/elided_label.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {
const QString backTooltip = QStringLiteral("Jump back to this version");
// The list's own inset around a row's content, plus the row's 2 points above and below.
constexpr int insetX = 10;
constexpr int insetY = 4 + 2;
}  // namespace

VersionRow::VersionRow(const FontVersion& version, const QString& dateText, Actions actions, QWidget* parent)
    : QWidget(parent), version_(version), actions_(std::move(actions)) {
  setFocusPolicy(Qt::StrongFocus);
  // Space opens the version, as a click does.
  setAccessibleRole(this, QAccessible::Button);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  content_ = new QWidget(this);
  content_->installEventFilter(this);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(insetX, insetY, insetX, insetY);
  row->setSpacing(10);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);

  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  const QString title = userText(VersionHistoryModel::versionTitle(version));
  title_ = new ElidedLabel(title, content_);
  // A long note (what another program changed, and when) is cut in the row: its whole text shows
  // on hover.
  title_->setToolTip(plainToolTip(title));
  QFont titleFont = studioFont(TextStyle::callout);
  titleFont.setWeight(version.isNamed ? QFont::DemiBold : QFont::Normal);
  title_->setFont(titleFont);
  titleLine->addWidget(title_, 0);
  if (version.isNamed) {
    bookmark_ = plainLabel(content_);
    bookmark_->setAccessibleName(QStringLiteral("Named version"));
    titleLine->addWidget(bookmark_, 0, Qt::AlignVCenter);
  }
  titleLine->addStretch(1);
  column->addLayout(titleLine);

  if (std::optional<std::string> summary = VersionHistoryModel::summaryLine(version)) {
    summary_ = new ElidedLabel(QString::fromStdString(*summary), content_);
    summary_->setFont(studioFont(TextStyle::caption));
    summary_->setShade(StudioForeground::secondary);
    column->addWidget(summary_);
  }
  date_ = new ElidedLabel(dateText, content_);
  date_->setFont(studioFont(TextStyle::caption2));
  date_->setShade(StudioForeground::tertiary);
  column->addWidget(date_);
  row->addLayout(column, 1);

  back_ = new QToolButton(content_);
  back_->setAutoRaise(true);
  back_->setToolTip(backTooltip);
  // Every row has one: each says which version it goes back to.
  back_->setAccessibleName(QStringLiteral("Back to ") + userLine(VersionHistoryModel::versionTitle(version)));
  back_->setAccessibleDescription(backTooltip);
  back_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  back_->setFocusPolicy(Qt::TabFocus);
  back_->setCursor(Qt::ArrowCursor);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (actions_.back) actions_.back();
  });
  row->addWidget(back_, 0, Qt::AlignVCenter);

  swipeIdle_ = new QTimer(this);
  swipeIdle_->setSingleShot(true);
  swipeIdle_->setInterval(250);
  connect(swipeIdle_, &QTimer::timeout, this, &VersionRow::endSwipe);
  slide_ = new QVariantAnimation(this);
  slide_->setDuration(slideMilliseconds);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOffset(value.toDouble()); });

  setAccessibleName(title);
  setAccessibleDescription(summary_ ? summary_->text() + QStringLiteral(", ") + dateText : dateText);
  recolour();
}

void VersionRow::makeSwipeButtons() {
  if (swipeDelete_) return;
  // The swipe's actions, beside the content as it slides away: "Back" first, "Delete" at the edge.
  const auto swipeButton = [this](const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(studioFont(TextStyle::callout));
    button->hide();
    return button;
  };
  swipeBack_ = swipeButton(QStringLiteral("Back"));
  swipeBack_->setToolTip(backTooltip);
  connect(swipeBack_, &QPushButton::clicked, this, [this] {
    closeSwipe();
    if (actions_.back) actions_.back();
  });
  swipeDelete_ = swipeButton(QStringLiteral("Delete"));
  connect(swipeDelete_, &QPushButton::clicked, this, [this] {
    closeSwipe();
    if (actions_.remove) actions_.remove();
  });
}

QPushButton* VersionRow::swipeDeleteButton() {
  makeSwipeButtons();
  return swipeDelete_;
}

QPushButton* VersionRow::swipeBackButton() {
  makeSwipeButtons();
  return swipeBack_;
}

QSize VersionRow::sizeHint() const { return content_->sizeHint(); }
QSize VersionRow::minimumSizeHint() const { return content_->minimumSizeHint(); }

bool VersionRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::eventFilter(watched, event);
}

void VersionRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setOffset(offset_);
}

void VersionRow::setOffset(double offset) {
  // Never to the right; to the left at most the row's width.
  offset_ = std::clamp(offset, -static_cast<double>(width()), 0.0);
  const int shift = static_cast<int>(std::lround(offset_));
  content_->setGeometry(shift, 0, width(), height());
  // The actions share the uncovered strip: "Back" up to its width, "Delete" the rest, so a long
  // swipe stretches "Delete" towards the row's leading edge.
  const int strip = -shift;
  if (strip > 0) makeSwipeButtons();
  if (!swipeDelete_) {
    update();
    return;
  }
  const int back = std::min(swipeActionWidth, strip / 2);
  swipeBack_->setGeometry(width() - strip, 0, back, height() - 1);
  swipeDelete_->setGeometry(width() - strip + back, 0, strip - back, height() - 1);
  if (strip > 0 && !swipeLookSet_) {
    swipeLookSet_ = true;
    setSwipeLook();
  }
  swipeBack_->setVisible(strip > 0);
  swipeDelete_->setVisible(strip > 0);
  update();
}

bool VersionRow::swipeActionsOpen() const {
  return (slide_->state() == QAbstractAnimation::Running ? slide_->endValue().toDouble() : offset_) < 0;
}

void VersionRow::slideTo(double offset) {
  slide_->stop();
  if (!QApplication::isEffectEnabled(Qt::UI_General) || offset == offset_) {
    setOffset(offset);
    return;
  }
  slide_->setStartValue(offset_);
  slide_->setEndValue(offset);
  slide_->start();
}

void VersionRow::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const bool horizontal = std::abs(pixels.x()) > std::abs(pixels.y());
  // A vertical scroll goes to the list; a horizontal one (or the rest of a swipe) slides the row.
  if (!swiping_ && (!horizontal || event->phase() == Qt::ScrollMomentum)) return QWidget::wheelEvent(event);
  event->accept();
  if (event->phase() == Qt::ScrollEnd) {
    endSwipe();
    return;
  }
  if (event->phase() == Qt::ScrollMomentum) return;  // the fingers have left: the end decides
  swiping_ = true;
  slide_->stop();  // the fingers take the row wherever a slide has brought it
  const int dx = event->inverted() ? -pixels.x() : pixels.x();
  setOffset(offset_ + dx);
  if (event->phase() == Qt::NoScrollPhase) swipeIdle_->start();
}

void VersionRow::endSwipe() {
  swipeIdle_->stop();
  swiping_ = false;
  const double slid = -offset_;
  if (slid >= fullSwipeShare * width() && slid > revealWidth()) {
    // A full swipe runs the first action, "Delete".
    slide_->stop();
    setOffset(0);
    if (actions_.remove) actions_.remove();
    return;
  }
  slideTo(slid >= revealWidth() / 2 ? -revealWidth() : 0);
}

void VersionRow::closeSwipe() {
  swipeIdle_->stop();
  swiping_ = false;
  slideTo(0);
}

void VersionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (pressed_ || hovered_ || hasFocus()) {
    painter.fillRect(content_->geometry().adjusted(4, 1, -4, -1), studioPrimary(palette(), pressed_ ? 0.12 : 0.05));
  }
  // The divider between rows, inset like the content.
  painter.fillRect(QRect(insetX, height() - 1, width() - 2 * insetX, 1), studioPrimary(palette(), 0.08));
}

void VersionRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  update();
  event->accept();
}

void VersionRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  update();
  event->accept();
  // With the swipe's actions open, a click on the row closes them.
  if (swipeActionsOpen()) {
    closeSwipe();
    return;
  }
  // The whole row takes the click, as long as the press ends on it.
  if (rect().contains(event->position().toPoint()) && actions_.open) actions_.open();
}

void VersionRow::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (actions_.menu) actions_.menu(event->globalPos());
}

void VersionRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && swipeActionsOpen()) {
    closeSwipe();
    return;
  }
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (actions_.open) actions_.open();
    return;
  }
  QWidget::keyPressEvent(event);
}

void VersionRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) recolour();
}

void VersionRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void VersionRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void VersionRow::recolour() {
  const QColor tint = studioColor(StudioColor::accent, palette());
  if (bookmark_) {
    const int side = static_cast<int>(textStylePixelSize(TextStyle::caption2) + 1);
    if (auto icon = symbolIcon("bookmark.fill", tint)) bookmark_->setPixmap(icon->pixmap(QSize(side, side), devicePixelRatioF()));
  }
  if (auto icon = symbolIcon("arrow.uturn.backward", tint)) back_->setIcon(*icon);
  if (swipeLookSet_) setSwipeLook();
}

// A style sheet costs each button a style of its own: the swipe's actions take theirs when a swipe
// first shows them, which most rows of a long history never do.
void VersionRow::setSwipeLook() {
  const auto actionLook = [](QPushButton* button, const QColor& fill) {
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 0; color: white; background: %1; }").arg(fill.name()));
  };
  actionLook(swipeBack_, studioColor(StudioColor::accent, palette()));
  actionLook(swipeDelete_, QColor(0xFF, 0x3B, 0x30));
}

}  // namespace kadrill

#include "moc_version_row.cpp"
