/*
 * Builds a banner's widgets once, in the constructor, from a model that is not changed afterwards;
 * another state needs another view. Colours are handed over as functions of the palette rather
 * than fixed values, so they can be worked out again for a different palette. The optional buttons
 * run their own callbacks, while a key or click on the banner itself runs press_. Without a press_
 * the banner takes no keys and leaves mouse releases to QWidget.
 */
#include "app/library/library_banner_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/accessible_role.h"
#include "ui/line_limited_label.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QColor tintColor(BannerTint tint, const QPalette& palette) {
  return tint == BannerTint::red ? QColor(0xFF, 0x3B, 0x30) : studioForeground(StudioForeground::secondary, palette);
}

// A strong banner has its detail in the title's tint; otherwise the detail is tertiary, one step
// quieter than a secondary title.
QColor detailColor(BannerTint tint, bool strong, const QPalette& palette) {
  return strong ? tintColor(tint, palette) : studioForeground(StudioForeground::tertiary, palette);
}

QPushButton* plainButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
  return button;
}

}  // namespace

LibraryBannerView::LibraryBannerView(LibraryBannerModel model, std::function<void()> action, std::function<void()> dismiss,
                                     std::function<void()> press, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), press_(std::move(press)) {
  // Both functions capture copies of the model's fields, not the view, so they stay valid however
  // long their holders keep them.
  const ShadeOf tint = [tint = model_.tint](const QPalette& palette) { return tintColor(tint, palette); };
  const ShadeOf detailInk = [tint = model_.tint, strong = model_.strong](const QPalette& palette) {
    return detailColor(tint, strong, palette);
  };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* icon = plainLabel(this);
  icon->setObjectName(QStringLiteral("bannerIcon"));
  followSymbol(icon, model_.icon, QSize(12, 12), tint);
  row->addWidget(icon, 0, Qt::AlignTop);
  title_ = plainLabel(QString::fromStdString(model_.title), this);
  title_->setFont(studioFont(TextStyle::caption));
  title_->setWordWrap(true);
  followShade(title_, tint);
  // The stretch of 1 gives the title all spare width, which keeps the buttons at the right edge.
  row->addWidget(title_, 1);
  // A title without a callback, or a callback without a title, makes no button; action_ then stays
  // null, and so does what actionButton() returns.
  if (model_.actionTitle && action) {
    action_ = plainButton(this);
    action_->setText(QString::fromStdString(*model_.actionTitle));
    QFont font = studioFont(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    action_->setFont(font);
    action_->setEnabled(!model_.actionBusy);
    // A widget has one style sheet and a new one replaces it, so the rules from plainButton are
    // repeated here. HexArgb keeps the ink's alpha, which the default form of name() drops.
    followStyleSheet(action_, [busy = model_.actionBusy](const QPalette& palette) {
      const QColor ink = busy ? studioForeground(StudioForeground::tertiary, palette) : studioColor(StudioColor::accent, palette);
      return QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; color: %1; }").arg(ink.name(QColor::HexArgb));
    });
    connect(action_, &QPushButton::clicked, this, [action] { action(); });
    row->addWidget(action_, 0, Qt::AlignTop);
  }
  if (model_.dismissable && dismiss) {
    dismiss_ = plainButton(this);
    followIcon(dismiss_, "xmark", detailInk);
    dismiss_->setIconSize(QSize(10, 10));
    // The button shows only an icon, so this name is what a screen reader can say for it.
    dismiss_->setAccessibleName(QStringLiteral("Dismiss"));
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    connect(dismiss_, &QPushButton::clicked, this, [dismiss] { dismiss(); });
    row->addWidget(dismiss_, 0, Qt::AlignTop);
  }
  column->addLayout(row);
  if (model_.detail) {
    // A long failure message stops after four lines; the whole of it is in the tooltip.
    detail_ = new LineLimitedLabel(QString::fromStdString(*model_.detail), 4, this);
    detail_->setFont(studioFont(TextStyle::caption2));
    followShade(detail_, detailInk);
    column->addWidget(detail_);
  }
  if (press_) {
    // A banner that is a button as a whole is one for the keyboard and a screen reader too: a Tab
    // stop, heard as a button by its title, with its detail as what it does.
    setAccessibleRole(this, QAccessible::Button);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (model_.detail) setAccessibleDescription(QString::fromStdString(*model_.detail));
  }
  setAccessibleName(QString::fromStdString(model_.title));
}

void LibraryBannerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioMaterial(palette()));
}

bool LibraryBannerView::pressesOn(const QKeyEvent& event) const {
  // Enter on the number pad arrives with KeypadModifier, which is masked out so that it counts as
  // plain. Shift+Return or Ctrl+Space keeps its modifier and does not press.
  const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const int key = event.key();
  return press_ && plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

bool LibraryBannerView::event(QEvent* event) {
  // The banner's own keys come before a shortcut of the window's (Return on the start screen).
  if (event->type() == QEvent::ShortcutOverride && pressesOn(*static_cast<QKeyEvent*>(event))) {
    // Accepting the override makes Qt send the key as an ordinary key press, which then reaches
    // keyPressEvent.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void LibraryBannerView::keyPressEvent(QKeyEvent* event) {
  if (pressesOn(*event)) {
    // The callback may cause this view to be destroyed, and press_ with it. The local copy keeps
    // the function alive until it returns, and no member is touched afterwards.
    auto press = press_;
    press();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LibraryBannerView::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the banner, so dragging off before letting go cancels the click.
  // Both the position and rect() are in the widget's own coordinates.
  if (press_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    auto press = press_;
    press();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace kadrill

#include "moc_library_banner_view.cpp"
