/*
 * Paints the editor's floating controls: round and capsule buttons, the dock capsule, the panel
 * and plain rounded fills. Colours are worked out from the palette inside each paint, so a new
 * palette needs only a repaint. A button's pressed and released signals drive a progress value
 * whose callback repaints it, and paintEvent turns that value into a scale and a fill strength
 * before handing the painter to the label. The shadows are graphics effects attached on
 * construction, and their corner radii have to match the shapes painted here.
 */
#include "editor/chrome/editor_chrome.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/focus_ring.h"
#include "ui/live_shade.h"
#include "ui/rounded_shadow.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"

namespace kadrill {

namespace {

// The floating chrome's shadow: black at 12 %, blurred as far as Qt's blur of radius 12 reaches,
// 5 pixels down.
const QColor shadowColour(0, 0, 0, static_cast<int>(0.12 * 255));
constexpr double shadowBlur = 12;
constexpr QPointF shadowOffset(0, 5);

// The shadow below a shape rounded by `radius` of its size: drawn from a picture blurred once, not
// by blurring the whole chrome at each of its repaints.
void addShadow(QWidget& widget, std::function<double(QSizeF)> radius) {
  // The widget owns the effect and holds one at a time, so setting another graphics effect on it
  // deletes the shadow.
  widget.setGraphicsEffect(new RoundedShadowEffect(std::move(radius), shadowColour, shadowBlur, shadowOffset, &widget));
}

// Shared by the capsule's layout and prepareShadow, which must arrive at the same outer size.
constexpr QMargins capsuleMargins(6, 6, 6, 6);

QColor transparent() { return QColor(0, 0, 0, 0); }

// A chrome button for assistive technologies: a button with its value and its selected state,
// pressed through the press action.
class ChromeButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ChromeButtonAccessible(EditorChromeButton* button) : QAccessibleWidget(button, QAccessible::Button) {
    // Objects connected to this signal are reported to assistive technology as controlled by the
    // button.
    addControllingSignal(QStringLiteral("clicked(bool)"));
  }
  EditorChromeButton* button() const { return static_cast<EditorChromeButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return button()->accessibleValue();
    // The label is drawn by a callback and cannot be read as text, so a button without an
    // accessible name falls back on its text().
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selected = button()->isSelected();
    return s;
  }
  // Replaces the base class's list, so the press is offered alone, without an action for setting
  // the focus.
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // click() emits pressed, released and clicked as a pointer would, so the same handlers run.
    if (name == pressAction() && button()->isEnabled()) button()->click();
  }
};

// The cast, not the class name, decides, so subclasses of the button are covered and other objects
// are left to other factories.
QAccessibleInterface* chromeAccessibleFactory(const QString&, QObject* object) {
  if (auto* button = qobject_cast<EditorChromeButton*>(object)) return new ChromeButtonAccessible(button);
  return nullptr;
}

}  // namespace

RoundedFill::RoundedFill(Colour fill, double radius, QWidget* parent) : QWidget(parent), fill_(std::move(fill)), radius_(radius) {}

void RoundedFill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  // A negative radius asks for a capsule: a fill 40 high gets 20.
  const double radius = radius_ < 0 ? bounds.height() / 2 : radius_;
  QPainterPath shape;
  shape.addRoundedRect(bounds, radius, radius);
  painter.fillPath(shape, fill_(palette()));
  if (!border_) return;
  const Border border = border_(palette());
  // A stroke is centred on its path, so moving the path in by half the width keeps the whole line
  // inside the widget, where it is not cut off.
  const double inset = border.width / 2;
  const QRectF inner = bounds.adjusted(inset, inset, -inset, -inset);
  // Keeps the line's corners concentric with the fill's. With a width of 2 the inset is 1: a
  // radius of 10 becomes 9, and a capsule 40 high goes from 20 to 19. The lower bound of 0 covers
  // a radius smaller than the inset.
  const double innerRadius = radius_ < 0 ? inner.height() / 2 : std::max(0.0, radius - inset);
  painter.setPen(QPen(border.colour, border.width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(inner, innerRadius, innerRadius);
}

EditorChromeButton::EditorChromeButton(Look look, QSize size, LabelPainter label, QWidget* parent)
    : QAbstractButton(parent),
      look_(look),
      size_(size),
      label_(std::move(label)),
      press_(std::make_unique<PressProgress>(100, [this] { update(); })) {
  // Qt also emits released when a held pointer leaves the button and pressed when it returns, so
  // the look follows the pointer during the hold.
  connect(this, &QAbstractButton::pressed, this, [this] { press_->moveTo(1); });
  connect(this, &QAbstractButton::released, this, [this] { press_->moveTo(0); });
  static const bool accessible = [] {
    QAccessible::installFactory(chromeAccessibleFactory);
    return true;
  }();
  (void)accessible;
  setFixedSize(size);
  // Tab reaches it, a click does not take the focus from the canvas. The ring follows its round
  // or capsule shape.
  setFocusPolicy(Qt::TabFocus);
  // Half the height is the button's own corner radius; adding the reach keeps the ring's curve
  // concentric with it.
  setFocusRingRadius(this, size.height() / 2.0 + focusRingReach);
  setCursor(Qt::ArrowCursor);
}

EditorChromeButton::~EditorChromeButton() = default;

double EditorChromeButton::pressProgress() const { return press_->progress(); }

void EditorChromeButton::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void EditorChromeButton::setLabel(LabelPainter label) {
  label_ = std::move(label);
  update();
}

// White goes with the accent fill, so the looks that turn white when selected must be those that
// fillColor gives the accent. zoomToolbar gets no accent, and its label ignores the selection.
QColor EditorChromeButton::labelColor(Look look, bool selected, const QPalette& palette) {
  switch (look) {
    case Look::floatingTool:
      return selected ? QColor(Qt::white) : studioPrimary(palette, 0.78);
    case Look::zoomToolbar:
      return studioPrimary(palette, 1.0);
    case Look::proofSegment:
      return selected ? QColor(Qt::white) : studioPrimary(palette, 1.0);
  }
  return studioPrimary(palette, 1.0);
}

// Selection wins over the press, except for zoomToolbar, which shows only the press. paintEvent
// passes pressed as true at all times and fades the result itself.
QColor EditorChromeButton::fillColor(Look look, bool selected, bool pressed, const QPalette& palette) {
  if (selected && look != Look::zoomToolbar) return studioColor(StudioColor::accent, palette);
  if (!pressed) return transparent();
  switch (look) {
    case Look::floatingTool:
      return studioPrimary(palette, 0.1);
    case Look::zoomToolbar:
      return studioPrimary(palette, 0.09);
    case Look::proofSegment:
      return studioPrimary(palette, 0.08);
  }
  return transparent();
}

double EditorChromeButton::pressedScale(Look look) {
  switch (look) {
    case Look::floatingTool:
      return 0.94;
    case Look::zoomToolbar:
      return 0.96;
    case Look::proofSegment:
      return 0.98;
  }
  return 1.0;
}

void EditorChromeButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  const double press = pressProgress();
  if (press > 0) {
    // Runs from 1 at rest to the look's own scale at full press: a floatingTool halfway is at 1 +
    // (0.94 - 1) * 0.5 = 0.97. The translations around it make the button shrink towards its
    // centre instead of its top left corner.
    const double scale = 1 + (pressedScale(look_) - 1) * press;
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
  }
  // Set on the painter before anything is drawn, so it dims the fill and the label alike.
  if (!isEnabled()) painter.setOpacity(0.4);
  // A selected button keeps its accent fill; otherwise the pressed fill fades in with the press.
  QColor fill = fillColor(look_, selected_, true, palette());
  // The condition mirrors the first line of fillColor. Without the zoomToolbar part, a selected
  // button of that look would keep its pressed fill at rest. At progress 0 the alpha is 0 and the
  // fill is skipped.
  if (!selected_ || look_ == Look::zoomToolbar) fill.setAlphaF(fill.alphaF() * static_cast<float>(press));
  const auto shapeIn = [this](const QRectF& area) {
    QPainterPath shape;
    if (look_ == Look::floatingTool) {
      // The shorter side is the diameter: an area of 40 by 30 holds a centred circle of 30.
      const double side = std::min(area.width(), area.height());
      shape.addEllipse(QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side));
    } else {
      const double radius = area.height() / 2;
      shape.addRoundedRect(area, radius, radius);
    }
    return shape;
  };
  if (fill.alpha() > 0) painter.fillPath(shapeIn(bounds), fill);
  // The painter still carries the press scale and the opacity, so the label shrinks and dims with
  // the button.
  if (label_) label_(painter, bounds, labelColor(look_, selected_, palette()));
}

DockCapsule::DockCapsule(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
  row_->setContentsMargins(capsuleMargins);
  row_->setSpacing(4);
  // The capsule takes its layout's size hint as its fixed size, so it grows and shrinks with the
  // controls put into it.
  row_->setSizeConstraint(QLayout::SetFixedSize);
  // The same radius as the capsule drawn in paintEvent, worked out from the size so that it
  // follows the layout.
  addShadow(*this, [](QSizeF size) { return size.height() / 2; });
}

// Takes the size of the controls without the margins: 200 by 36 becomes a card of 212 by 48 with a
// radius of 24. The radius rule, colour, blur and offset repeat what the constructor gives
// addShadow; if they drift apart, the shadow prepared is not the one drawn.
void DockCapsule::prepareShadow(QSize content, double pixelRatio) {
  const QSize card = content.grownBy(capsuleMargins);
  const RoundedShadow shadow(
      {.radius = card.height() / 2.0, .colour = shadowColour, .blur = shadowBlur, .offset = shadowOffset, .inset = 0});
  shadow.prepare(card, pixelRatio);
}

// The radius comes from the inset height, which keeps the line parallel to the capsule's edge: 48
// high with a line of 1 gives 47 and 23.5. The painter is left with this pen and no brush.
void strokeCapsuleBorder(QPainter& painter, const QRectF& rect, const QColor& color, double lineWidth) {
  const QRectF inner = rect.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
  const double radius = inner.height() / 2;
  painter.setPen(QPen(color, lineWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(inner, radius, radius);
}

void DockCapsule::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  painter.fillPath(capsule, studioMaterial(palette()));
  // Drawn after the fill, which would otherwise cover it.
  strokeCapsuleBorder(painter, bounds, studioPrimary(palette(), 0.08), 1);
}

FloatingPanel::FloatingPanel(QWidget* parent) : QWidget(parent) {
  // The radius is repeated in paintEvent, and the two must change together.
  addShadow(*this, [](QSizeF) { return 20.0; });
}

void FloatingPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  QPainterPath panel;
  panel.addRoundedRect(bounds, 20, 20);
  painter.fillPath(panel, studioMaterial(palette()));
  QPen border(studioPrimary(palette(), 0.08), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter.setPen(border);
  // Half a pixel in on each side puts the line of 1 wholly inside the panel, and 19.5 is the
  // fill's 20 less that half. A fresh painter has no brush, so the fill beneath stays as it is.
  painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 19.5, 19.5);
}

// The label painter keeps only a view of the name, so the characters must outlive it, as those of
// a string literal do.
EditorChromeButton::LabelPainter symbolLabel(std::string_view name, double side) {
  return [name, side](QPainter& painter, const QRectF& rect, const QColor& color) {
    // The image is requested at twice the drawn side, 32 pixels for a side of 16, which keeps it
    // sharp on a display with a pixel ratio of 2. Without an image nothing is drawn.
    const int pixels = static_cast<int>(side * 2);
    if (const auto image = symbolImage(name, color, QSize(pixels, pixels)))
      painter.drawImage(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), *image);
  };
}

QWidget* makeDockDivider(QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setFixedSize(7, 24);
  // Covers the line inside as well, so a press on the divider goes to the widget beneath.
  holder->setAttribute(Qt::WA_TransparentForMouseEvents);
  holder->setObjectName(QStringLiteral("dockDivider"));
  auto* line = new QWidget(holder);
  // The line sits in the middle of the holder's 7 pixels, with 3 free on either side.
  line->setGeometry(3, 0, 1, 24);
  // The fill paints the palette's Window role, which the next call supplies; without it the line
  // would not show.
  line->setAutoFillBackground(true);
  followRole(line, QPalette::Window, [](const QPalette& palette) { return studioPrimary(palette, 0.15); });
  return holder;
}

}  // namespace kadrill

#include "moc_editor_chrome.cpp"
