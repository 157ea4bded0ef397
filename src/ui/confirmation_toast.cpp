#include "ui/confirmation_toast.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/announcement.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

// ---- the wait

ConfirmationToastState::ConfirmationToastState(Scheduler& scheduler) : scheduler_(scheduler) {}

ConfirmationToastState::~ConfirmationToastState() { scheduler_.cancel(wait_); }

void ConfirmationToastState::setMessage(std::optional<QString> message) {
  if (message == message_) return;
  message_ = std::move(message);
  if (onChange_) onChange_();
  restartWait();
}

void ConfirmationToastState::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  restartWait();
}

void ConfirmationToastState::restartWait() {
  scheduler_.cancel(wait_);
  wait_ = 0;
  if (!shown_ || !message_) return;
  if (onAnnounce_) onAnnounce_(*message_);
  wait_ = scheduler_.postAfter(displaySeconds, [this] {
    wait_ = 0;
    setMessage(std::nullopt);
  });
}

// ---- the overlay

namespace {

constexpr int innerHorizontal = 16;
constexpr int innerVertical = 10;
constexpr int outerTop = 8;
constexpr int outerSide = 24;
constexpr int shadowRoom = 16;  // below the capsule, for its shadow
constexpr int shadowSteps = 5;  // rings, each 1 pixel wider on every side than the one inside it
constexpr int shadowDrop = 4;   // how far the shadow sits below the capsule
constexpr int iconGap = 6;

// What assistive technologies read of the toast: the message it shows.
class ToastAccessible final : public QAccessibleWidget {
 public:
  explicit ToastAccessible(ConfirmationToast* toast) : QAccessibleWidget(toast, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<ConfirmationToast*>(widget())->shownText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* toastAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("kadrill::ConfirmationToast") && object && object->isWidgetType())
    return new ToastAccessible(static_cast<ConfirmationToast*>(object));
  return nullptr;
}

}  // namespace

ConfirmationToast::ConfirmationToast(QWidget* content, Scheduler& scheduler, QString symbol)
    : QWidget(content), state_(scheduler), symbol_(std::move(symbol)) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(toastAccessibleFactory);
    return true;
  }();
  (void)factoryInstalled;

  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);

  animation_ = new QVariantAnimation(this);
  animation_->setDuration(animationMilliseconds);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    // A frame changes only the capsule's column: the overlay spans the content's width, and
    // repainting all of it would redraw everything under it at every frame.
    update(travelArea());
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    if (!state_.message()) hide();
  });

  state_.setOnChange([this] { messageChanged(); });
  state_.setOnAnnounce([this](const QString& message) { announce(message); });

  content->installEventFilter(this);
  hide();
  layOut();
  state_.setShown(content->isVisible());
}

ConfirmationToast::~ConfirmationToast() {
  if (parentWidget()) parentWidget()->removeEventFilter(this);
}

bool ConfirmationToast::reduceMotion() { return !QApplication::isEffectEnabled(Qt::UI_General); }

QFont ConfirmationToast::textFont() const { return studioFont(14, QFont::DemiBold); }

int ConfirmationToast::iconSize() const { return QFontMetrics(textFont()).height(); }

QString ConfirmationToast::lineText() const {
  // One line: a message wider than the room is cut with an ellipsis.
  const int room = std::max(0, width() - 2 * outerSide - 2 * innerHorizontal - iconSize() - iconGap);
  return QFontMetrics(textFont()).elidedText(shownText_, Qt::ElideRight, room);
}

QRect ConfirmationToast::capsuleGeometry() const {
  const QFontMetrics metrics(textFont());
  const int height = 2 * innerVertical + std::max(metrics.height(), iconSize());
  const int capsuleWidth = 2 * innerHorizontal + iconSize() + iconGap + metrics.horizontalAdvance(lineText());
  return {(width() - capsuleWidth) / 2, outerTop, capsuleWidth, height};
}

QRect ConfirmationToast::travelArea() const {
  // From the top edge, where the capsule comes in, to below its rest place, with its shadow and
  // the antialiased edge around it.
  constexpr int shadowReach = shadowSteps + 1;
  const QRect capsule = capsuleGeometry();
  return QRect(capsule.left() - shadowReach, 0, capsule.width() + 2 * shadowReach, capsule.bottom() + shadowDrop + shadowReach + 1)
      .intersected(rect());
}

void ConfirmationToast::layOut() {
  const QWidget* content = parentWidget();
  // Hidden, it has nothing to place: its font is first measured when a message shows it.
  if (!content || isHidden()) return;
  const QFontMetrics metrics(textFont());
  setGeometry(0, 0, content->width(), outerTop + 2 * innerVertical + std::max(metrics.height(), iconSize()) + shadowRoom);
  update();
}

void ConfirmationToast::paintEvent(QPaintEvent*) {
  if (progress_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(progress_);
  QRectF capsule = capsuleGeometry();
  // In from the top edge, unless motion is reduced: then it only fades.
  if (!reduceMotion()) capsule.translate(0, -(1.0 - progress_) * capsule.bottom());
  const double radius = capsule.height() / 2;

  // The shadow: black at 12 % in all, blurred over about 10 pixels, 4 pixels down.
  painter.setPen(Qt::NoPen);
  for (int step = shadowSteps; step >= 1; --step) {
    const double spread = step * 2.0;
    painter.setBrush(QColor(0, 0, 0, 31 / shadowSteps));
    painter.drawRoundedRect(capsule.translated(0, shadowDrop).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                            radius + spread / 2, radius + spread / 2);
  }
  // The translucent material on an opaque base of the background, so the shadow stays behind.
  QPainterPath shape;
  shape.addRoundedRect(capsule, radius, radius);
  painter.fillPath(shape, studioColor(StudioColor::background, palette()));
  painter.fillPath(shape, studioMaterial(palette()));

  const int icon = iconSize();
  const QRectF iconRect(capsule.left() + innerHorizontal, capsule.center().y() - icon / 2.0, icon, icon);
  if (auto symbol = symbolIcon(symbol_.toStdString(), studioColor(StudioColor::accent, palette())))
    symbol->paint(&painter, iconRect.toRect());
  painter.setFont(textFont());
  painter.setPen(studioForeground(StudioForeground::primary, palette()));
  const QRectF textRect(iconRect.right() + iconGap, capsule.top(), capsule.right() - innerHorizontal - iconRect.right() - iconGap,
                        capsule.height());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lineText());
}

void ConfirmationToast::messageChanged() {
  const bool present = state_.message().has_value();
  if (present) {
    shownText_ = *state_.message();
    show();
    layOut();
    raise();
  }
  update();
  const double target = present ? 1.0 : 0.0;
  if (progress_ == target && animation_->state() != QAbstractAnimation::Running) return;
  animation_->stop();
  animation_->setStartValue(progress_);
  animation_->setEndValue(target);
  animation_->start();
}

void ConfirmationToast::announce(const QString& message) {
  shownText_ = message;
  kadrill::announce(this, message);
}

bool ConfirmationToast::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    switch (event->type()) {
      case QEvent::Resize:
        layOut();
        break;
      case QEvent::Show:
      case QEvent::Hide:
        state_.setShown(parentWidget()->isVisible());
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_confirmation_toast.cpp"
