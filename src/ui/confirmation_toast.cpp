#include "ui/confirmation_toast.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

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

// The capsule: a translucent fill in a capsule, the symbol and the text on it.
class ToastCapsule final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    // The translucent material lies on an opaque base of the window background, so the shadow
    // does not show through it.
    painter.fillPath(capsule, studioColor(StudioColor::background, palette()));
    painter.fillPath(capsule, studioMaterial(palette()));
  }
};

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

  capsule_ = new ToastCapsule(this);
  capsule_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(capsule_);
  row->setContentsMargins(innerHorizontal, innerVertical, innerHorizontal, innerVertical);
  row->setSpacing(6);
  icon_ = new QLabel(capsule_);
  text_ = new QLabel(capsule_);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(false);
  row->addWidget(icon_);
  row->addWidget(text_);

  auto* shadow = new QGraphicsDropShadowEffect(capsule_);
  shadow->setColor(QColor(0, 0, 0, 31));  // black at 12 %
  shadow->setBlurRadius(10);
  shadow->setOffset(0, 4);
  capsule_->setGraphicsEffect(shadow);

  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(0);
  setGraphicsEffect(opacity_);

  animation_ = new QVariantAnimation(this);
  animation_->setDuration(animationMilliseconds);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setProgress(value.toDouble()); });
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

QRect ConfirmationToast::capsuleGeometry() const {
  const QSize hint = capsule_->sizeHint();
  const int available = std::max(0, width() - 2 * outerSide);
  const int capsuleWidth = std::min(hint.width(), available);
  return {(width() - capsuleWidth) / 2, outerTop, capsuleWidth, hint.height()};
}

void ConfirmationToast::layOut() {
  const QWidget* content = parentWidget();
  if (!content) return;
  text_->setFont(studioFont(14, QFont::DemiBold));
  const int iconSize = QFontMetrics(text_->font()).height();
  if (auto icon = symbolIcon(symbol_.toStdString(), studioColor(StudioColor::accent, palette())))
    icon_->setPixmap(icon->pixmap(QSize(iconSize, iconSize)));
  // One line: a message wider than the content is cut with an ellipsis.
  const int textRoom = std::max(0, content->width() - 2 * outerSide - 2 * innerHorizontal - iconSize - 6);
  text_->setText(QFontMetrics(text_->font()).elidedText(shownText_, Qt::ElideRight, textRoom));
  setGeometry(0, 0, content->width(), outerTop + capsule_->sizeHint().height() + shadowRoom);
  setProgress(progress_);
}

void ConfirmationToast::setProgress(double progress) {
  progress_ = progress;
  opacity_->setOpacity(progress);
  QRect place = capsuleGeometry();
  // In from the top edge, unless motion is reduced: then it only fades.
  if (!reduceMotion()) place.translate(0, static_cast<int>(std::lround(-(1.0 - progress) * (place.bottom() + 1))));
  capsule_->setGeometry(place);
}

void ConfirmationToast::messageChanged() {
  const bool present = state_.message().has_value();
  if (present) {
    shownText_ = *state_.message();
    layOut();
    show();
    raise();
  }
  const double target = present ? 1.0 : 0.0;
  if (progress_ == target && animation_->state() != QAbstractAnimation::Running) return;
  animation_->stop();
  animation_->setStartValue(progress_);
  animation_->setEndValue(target);
  animation_->start();
}

void ConfirmationToast::announce(const QString& message) {
  shownText_ = message;
  // Qt has no announcement event: an alert on this live region carries the message.
  QAccessibleEvent event(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&event);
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

void ConfirmationToast::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) layOut();
  QWidget::changeEvent(event);
}

}  // namespace kadrill
