#include "screens/version_history/version_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/version_history/elided_label.h"
#include "screens/version_history/version_history_model.h"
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
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(insetX, insetY, insetX, insetY);
  row->setSpacing(10);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);

  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  const QString title = QString::fromStdString(VersionHistoryModel::versionTitle(version));
  title_ = new ElidedLabel(title, this);
  QFont titleFont = studioFont(TextStyle::callout);
  titleFont.setWeight(version.isNamed ? QFont::DemiBold : QFont::Normal);
  title_->setFont(titleFont);
  titleLine->addWidget(title_, 0);
  if (version.isNamed) {
    bookmark_ = new QLabel(this);
    bookmark_->setAccessibleName(QStringLiteral("Named version"));
    titleLine->addWidget(bookmark_, 0, Qt::AlignVCenter);
  }
  titleLine->addStretch(1);
  column->addLayout(titleLine);

  if (std::optional<std::string> summary = VersionHistoryModel::summaryLine(version)) {
    summary_ = new ElidedLabel(QString::fromStdString(*summary), this);
    summary_->setFont(studioFont(TextStyle::caption));
    summary_->setShade(StudioForeground::secondary);
    column->addWidget(summary_);
  }
  date_ = new ElidedLabel(dateText, this);
  date_->setFont(studioFont(TextStyle::caption2));
  date_->setShade(StudioForeground::tertiary);
  column->addWidget(date_);
  row->addLayout(column, 1);

  back_ = new QToolButton(this);
  back_->setAutoRaise(true);
  back_->setToolTip(backTooltip);
  back_->setAccessibleName(QStringLiteral("Back"));
  back_->setAccessibleDescription(backTooltip);
  back_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  back_->setFocusPolicy(Qt::TabFocus);
  back_->setCursor(Qt::ArrowCursor);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (actions_.back) actions_.back();
  });
  row->addWidget(back_, 0, Qt::AlignVCenter);

  setAccessibleName(title);
  setAccessibleDescription(summary_ ? summary_->text() + QStringLiteral(", ") + dateText : dateText);
  recolour();
}

void VersionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (pressed_ || hovered_ || hasFocus()) {
    painter.fillRect(rect().adjusted(4, 1, -4, -1), studioPrimary(palette(), pressed_ ? 0.12 : 0.05));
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
  // The whole row takes the click, as long as the press ends on it.
  if (rect().contains(event->position().toPoint()) && actions_.open) actions_.open();
}

void VersionRow::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (actions_.menu) actions_.menu(event->globalPos());
}

void VersionRow::keyPressEvent(QKeyEvent* event) {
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
}

}  // namespace kadrill
