#include "app/library/sync_status_control.h"

#include <QPainter>
#include <QTimerEvent>
#include <QToolButton>

#include "ui/live_shade.h"
#include "ui/studio_colors.h"
#include "ui/studio_fill.h"
#include "ui/symbols.h"

namespace kadrill {

SyncStatusControl::SyncStatusControl(std::function<void()> openSettings, std::function<void()> syncNow, QWidget* parent)
    : QWidget(parent), openSettings_(std::move(openSettings)), syncNow_(std::move(syncNow)) {
  setFixedSize(18, 14);
  button_ = new QToolButton(this);
  button_->setAutoRaise(true);
  button_->setGeometry(rect());
  button_->setIconSize(QSize(11, 11));
  button_->setCursor(Qt::PointingHandCursor);
  button_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  connect(button_, &QToolButton::clicked, this, [this] {
    if (face_ == Face::settingsLink && openSettings_) openSettings_();
    if (face_ == Face::syncButton && syncNow_) syncNow_();
  });
  setState(CloudSyncStatus::checking, true);
}

SyncStatusControl::Face SyncStatusControl::faceFor(CloudSyncStatus status) {
  switch (status) {
    case CloudSyncStatus::checking:
      return Face::spinner;
    case CloudSyncStatus::off:
      return Face::settingsLink;
    default:
      return Face::syncButton;
  }
}

QString SyncStatusControl::tooltipFor(CloudSyncStatus status, bool syncEnabled) {
  switch (faceFor(status)) {
    case Face::spinner:
      return QStringLiteral("Checking the sync folder …");
    case Face::settingsLink:
      return syncEnabled ? QStringLiteral("No sync folder on this device — open Settings (Ctrl+,)")
                         : QStringLiteral("Sync is off — turn it on in Settings (Ctrl+,)");
    case Face::syncButton:
      break;
  }
  return QStringLiteral("Sync with the sync folder now (Ctrl+Shift+R)");
}

void SyncStatusControl::setState(CloudSyncStatus status, bool syncEnabled) {
  face_ = faceFor(status);
  setToolTip(tooltipFor(status, syncEnabled));
  button_->setToolTip(toolTip());
  button_->setAccessibleName(toolTip());
  button_->setVisible(face_ != Face::spinner);
  if (face_ == Face::settingsLink) {
    followIcon(button_, "icloud.slash", StudioForeground::tertiary);
  } else if (face_ == Face::syncButton) {
    followIcon(button_, "arrow.triangle.2.circlepath", StudioForeground::secondary);
  }
  // The spinner fills its place with the colour of the fill beneath, so that a turn repaints its
  // own few pixels and not the panel below them as well.
  setAttribute(Qt::WA_OpaquePaintEvent, face_ == Face::spinner && fillBeneath());
  if (face_ == Face::spinner && spinTimer_ == 0) spinTimer_ = startTimer(80);
  if (face_ != Face::spinner && spinTimer_ != 0) {
    killTimer(spinTimer_);
    spinTimer_ = 0;
  }
  update();
}

void SyncStatusControl::timerEvent(QTimerEvent* event) {
  if (event->timerId() != spinTimer_) return QWidget::timerEvent(event);
  spinStep_ = (spinStep_ + 1) % 8;
  update();
}

void SyncStatusControl::paintEvent(QPaintEvent*) {
  if (face_ != Face::spinner) return;
  // The small indeterminate spinner: eight spokes, the brightest turning. Each of its eight steps
  // is stroked once into a picture of its own and the picture drawn at every turn after: the
  // spinner turns for as long as the library loads, and stroking eight antialiased spokes at each
  // turn cost the main thread far more than the turn itself.
  const QColor ink = studioForeground(StudioForeground::primary, palette());
  const double ratio = devicePixelRatioF();
  if (spinInk_ != ink || spinRatio_ != ratio || spinSize_ != size()) {
    spinSteps_ = {};
    spinInk_ = ink;
    spinRatio_ = ratio;
    spinSize_ = size();
  }
  QPixmap& step = spinSteps_.at(static_cast<std::size_t>(spinStep_));
  if (step.isNull()) {
    step = QPixmap((QSizeF(size()) * ratio).toSize());
    step.setDevicePixelRatio(ratio);
    step.fill(Qt::transparent);
    QPainter drawing(&step);
    drawing.setRenderHint(QPainter::Antialiasing);
    drawing.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 8; ++i) {
      QColor spoke = ink;
      spoke.setAlphaF(0.15f + 0.85f * static_cast<float>((i + 8 - spinStep_) % 8) / 8.0f);
      drawing.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
      drawing.drawLine(QPointF(0, -3), QPointF(0, -6));
      drawing.rotate(45);
    }
  }
  QPainter painter(this);
  if (testAttribute(Qt::WA_OpaquePaintEvent)) {
    if (const StudioFill* fill = fillBeneath()) painter.fillRect(rect(), studioColor(fill->color(), fill->palette()));
  }
  painter.drawPixmap(QPointF(0, 0), step);
}

const StudioFill* SyncStatusControl::fillBeneath() const {
  for (const QWidget* up = parentWidget(); up; up = up->parentWidget()) {
    if (const auto* fill = qobject_cast<const StudioFill*>(up)) return fill;
    // A widget that draws a background of its own lies between.
    if (up->autoFillBackground() || up->testAttribute(Qt::WA_StyledBackground)) return nullptr;
  }
  return nullptr;
}

}  // namespace kadrill

#include "moc_sync_status_control.cpp"
