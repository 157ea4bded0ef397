/*
 * Draws a rounded black panel and the pressable button looks, all from the current palette.
 * Polishing a button gives it a PressTracker child, whose PressProgress eases between 0 and 1 on
 * the pressed and released signals and repaints the button at each step. The styles hold no state
 * for single buttons: drawControl reads the progress back through pressProgress and derives scale
 * and tint from it. The close button combines these parts, painting a translucent capsule and
 * letting StudioControlStyle draw over it.
 */
#include "ui/studio_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVariantAnimation>

#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

// ---- InkPanel

namespace {

QPainterPath roundedPath(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// The border lies over the content, so it is its own widget on top; it takes no clicks.
class InkPanelBorder final : public QWidget {
 public:
  InkPanelBorder(InkPanel* panel) : QWidget(panel), panel_(panel) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The light palette's border colour is fully transparent, so nothing is drawn there.
    const QColor color = InkPanel::borderColor(palette());
    if (color.alpha() == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, the 1 wide pen stays wholly inside the widget; the radius shrinks by the
    // same half (12 becomes 11.5) so that the curve stays concentric with the panel's edge.
    painter.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panel_->cornerRadius() - 0.5));
  }

 private:
  InkPanel* panel_;
};

}  // namespace

InkPanel::InkPanel(double cornerRadius, QWidget* parent) : QWidget(parent), cornerRadius_(cornerRadius) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Kept out of the layout, so that it can overlap the content; resizeEvent sizes it by hand.
  border_ = new InkPanelBorder(this);
}

void InkPanel::setContent(QWidget* content) {
  layout()->addWidget(content);
  // A widget added later stacks above its older siblings, so the border must be raised again. A
  // second call adds its content beside the first and does not replace it.
  border_->raise();
}

QColor InkPanel::borderColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(255, 255, 255, 41) : QColor(Qt::transparent);
}

void InkPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedPath(QRectF(rect()), cornerRadius_), Qt::black);
}

void InkPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  border_->setGeometry(rect());
  border_->raise();
  // Content that overflows is cut to the rounded shape.
  setMask(QRegion(roundedPath(QRectF(rect()), cornerRadius_).toFillPolygon().toPolygon()));
}

void InkPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    update();
    // The border is a widget of its own and its colour depends on the palette too.
    border_->update();
  }
  QWidget::changeEvent(event);
}

// ---- pressing

namespace {

// Follows one button's pressed state.
class PressTracker final : public QObject {
  Q_OBJECT

 public:
  // Owned by the button, so it goes with it. The callback asks only for a repaint; the new value
  // is read while painting.
  PressTracker(QAbstractButton* button, int milliseconds)
      : QObject(button), button_(button), press_(milliseconds, [this] {
          if (button_) button_->update();
        }) {
    // trackerOf finds the tracker by this name, so the two strings must stay the same.
    setObjectName(QStringLiteral("kadrillPressTracker"));
    connect(button, &QAbstractButton::pressed, this, [this] { press_.moveTo(1); });
    connect(button, &QAbstractButton::released, this, [this] { press_.moveTo(0); });
  }
  double progress() const { return press_.progress(); }

 private:
  QPointer<QAbstractButton> button_;
  PressProgress press_;
};

// Looks at direct children only, so that a button nested deeper in the widget does not lend it its
// tracker. Gives null for a null widget or one without a tracker.
PressTracker* trackerOf(const QWidget* widget) {
  return widget ? widget->findChild<PressTracker*>(QStringLiteral("kadrillPressTracker"), Qt::FindDirectChildrenOnly) : nullptr;
}

// The painter scaled about the rectangle's centre.
void scaleAbout(QPainter* painter, const QRectF& rect, double scale) {
  // Read from the last step to the first: the centre moves to the origin, the scale applies there,
  // and the centre moves back, so the centre itself stays put.
  painter->translate(rect.center());
  painter->scale(scale, scale);
  painter->translate(-rect.center());
}

void drawLabel(QPainter* painter, const QStyleOptionButton& button, const QRect& rect, const QColor& color) {
  painter->setPen(color);
  QRect textRect = rect;
  if (!button.icon.isNull()) {
    const QSize iconSize = button.iconSize;
    // The 6 is the gap between icon and text; it counts only when there is text, so an icon alone
    // is centred exactly.
    const int textWidth = button.text.isEmpty() ? 0 : button.fontMetrics.horizontalAdvance(button.text) + 6;
    const int left = rect.center().x() - (iconSize.width() + textWidth) / 2;
    const QRect iconRect(left, rect.center().y() - iconSize.height() / 2, iconSize.width(), iconSize.height());
    button.icon.paint(painter, iconRect, Qt::AlignCenter, (button.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled);
    // QRect::right() is the last column inside, hence 7 for a gap of 6: a 16 wide icon at 10 has
    // its right at 25, and the text starts at 32.
    textRect.setLeft(iconRect.right() + 7);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, button.text);
    return;
  }
  painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, button.text);
}

}  // namespace

PressProgress::PressProgress(int milliseconds, std::function<void()> changed) : changed_(std::move(changed)) {
  animation_.setDuration(milliseconds);
  animation_.setEasingCurve(QEasingCurve::OutQuad);
  // The callback captures this object's address, so the object must stay where it was built.
  QObject::connect(&animation_, &QVariantAnimation::valueChanged, &animation_, [this](const QVariant& value) {
    progress_ = value.toDouble();
    if (changed_) changed_();
  });
}

// Eases from the present value to the target, or jumps there when the interface effects are turned
// off.
void PressProgress::moveTo(double target) {
  // Already there, or on the way: a repeated move (the pointer moving over a pressed item) does
  // not start the ease again.
  if (isAnimating() ? animation_.endValue().toDouble() == target : progress_ == target) return;
  animation_.stop();
  if (!QApplication::isEffectEnabled(Qt::UI_General)) {
    progress_ = target;
    if (changed_) changed_();
    return;
  }
  // Starts from where the last ease stopped, so a release at 0.4 runs from 0.4 to 0 without a
  // jump. The full duration applies however short the way is.
  animation_.setStartValue(progress_);
  animation_.setEndValue(target);
  animation_.start();
}

PressAnimatedStyle::PressAnimatedStyle(int milliseconds) : milliseconds_(milliseconds) {}

void PressAnimatedStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  auto* button = qobject_cast<QAbstractButton*>(widget);
  // Polishing can happen more than once for a button; a second tracker would answer the same
  // signals again.
  if (button && !trackerOf(button)) new PressTracker(button, milliseconds_);
}

void PressAnimatedStyle::unpolish(QWidget* widget) {
  // Without its tracker the button reads as unpressed in pressProgress; deleting null does
  // nothing.
  delete trackerOf(widget);
  QProxyStyle::unpolish(widget);
}

double PressAnimatedStyle::pressProgress(const QWidget* widget) {
  const PressTracker* tracker = trackerOf(widget);
  return tracker ? tracker->progress() : 0.0;
}

// ---- StudioControlStyle

StudioControlStyle::StudioControlStyle(bool selected, QMargins labelPadding, int labelHeight)
    : PressAnimatedStyle(100), selected_(selected), labelPadding_(labelPadding), labelHeight_(labelHeight) {}

// A selected control keeps the accent whatever the progress, so its press shows only in the scale.
// Otherwise the opacity runs from 0.001 at rest through 0.0605 halfway to 0.12 when fully pressed.
QColor StudioControlStyle::fillColor(bool selected, double pressProgress, const QPalette& palette) {
  if (selected) return studioColor(StudioColor::accent, palette);
  return studioPrimary(palette, 0.001 + (0.12 - 0.001) * pressProgress);
}

QColor StudioControlStyle::labelColor(bool selected, const QPalette& palette) {
  return selected ? QColor(Qt::white) : studioPrimary(palette, 0.78);
}

void StudioControlStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element != CE_PushButton || !button) return QProxyStyle::drawControl(element, option, painter, widget);
  const double progress = pressProgress(widget);
  const QRectF bounds = QRectF(option->rect);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Set before the fill and the label are drawn, so both scale together about the control's
  // centre; the restore below ends it.
  scaleAbout(painter, bounds, pressScale(progress));
  painter->setPen(Qt::NoPen);
  painter->setBrush(fillColor(selected_, progress, option->palette));
  // A radius of half the height makes the ends full semicircles.
  painter->drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  drawLabel(painter, *button, option->rect.marginsRemoved(labelPadding_), labelColor(selected_, option->palette));
  painter->restore();
}

QSize StudioControlStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const {
  if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
  QSize label = size;
  // labelHeight_ is the height of the whole control, padding included: 27 with 4 above and below
  // leaves 19 here, and growing by the padding brings back 27. Zero or less keeps the height of
  // the contents.
  if (labelHeight_ > 0) label.setHeight(labelHeight_ - labelPadding_.top() - labelPadding_.bottom());
  return label.grownBy(labelPadding_);
}

// ---- PressableChipStyle

PressableChipStyle::PressableChipStyle() : PressAnimatedStyle(pressMilliseconds) {}

// Tints the rectangle in step with the press, at most 9 % of the foreground colour, and draws
// nothing at rest.
void PressableChipStyle::paintPressOverlay(QPainter& painter, const QRectF& rect, const QPalette& palette, double pressProgress) {
  if (pressProgress <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(studioPrimary(palette, 0.09 * pressProgress));
  painter.drawRoundedRect(rect, 8, 8);
  painter.restore();
}

// Scales label and overlay as one. The outer save and restore also undo whatever the label
// callback changes on the painter.
void PressableChipStyle::paintChip(QPainter& painter, const QRectF& rect, const QPalette& palette, double pressProgress,
                                   const std::function<void(QPainter&)>& label) {
  painter.save();
  scaleAbout(&painter, rect, pressScale(pressProgress));
  label(painter);
  // Over the label, not behind it, so it tints opaque content too.
  paintPressOverlay(painter, rect, palette, pressProgress);
  painter.restore();
}

void PressableChipStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element != CE_PushButton || !button) return QProxyStyle::drawControl(element, option, painter, widget);
  // The lambda borrows locals by reference, which holds because paintChip calls it before
  // returning.
  paintChip(*painter, QRectF(option->rect), option->palette, pressProgress(widget),
            [&](QPainter& chip) { drawLabel(&chip, *button, option->rect, studioForeground(StudioForeground::primary, option->palette)); });
}

// ---- SheetCloseButton

namespace {

// The capsule of the close button: the material and its border, then the control style on top.
class CloseCapsule final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // This painter lives in its own block because it must end before the base class opens
      // another on the same widget. The capsule keeps its full size during a press; only what the
      // style draws over it is scaled.
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      const QPainterPath capsule = roundedPath(bounds, bounds.height() / 2);
      painter.fillPath(capsule, studioMaterial(palette()));
      painter.strokePath(capsule, QPen(studioPrimary(palette(), 0.08), 1));
    }
    QPushButton::paintEvent(event);
  }
};

}  // namespace

SheetCloseButton::SheetCloseButton(std::function<void()> action, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  button_ = new CloseCapsule(QStringLiteral("Done"), this);
  auto* style = new StudioControlStyle(false, QMargins(13, 0, 13, 0), 27);
  // setStyle does not take ownership, so the button is made the style's parent and deletes it.
  style->setParent(button_);
  button_->setStyle(style);
  button_->setFont(studioFont(12, QFont::DemiBold));
  button_->setToolTip(QStringLiteral("Close"));
  // Named by what it shows, so that a user who speaks to the computer can say "click Done"; the
  // tool tip stays the description assistive technology reads after the name.
  button_->setAccessibleName(button_->text());
  button_->setCursor(Qt::ArrowCursor);
  layout->addWidget(button_);
  // The action is moved into the connection and lives as long as that does; an empty one makes the
  // click do nothing.
  connect(button_, &QPushButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

}  // namespace kadrill

#include "studio_style.moc"

#include "moc_studio_style.cpp"
