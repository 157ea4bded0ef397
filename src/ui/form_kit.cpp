/*
 * Builds a scrolling form and the controls that fill it, and lets assistive technologies read the
 * controls' values. A stepper's wheel, a slider's thumb and a click on an option all end in that
 * control's setter, setValue or setCurrentIndex. The setter updates the display, tells assistive
 * technologies and emits its change signal last, and it emits nothing when the value stays the
 * same. A setter called from code emits just as one called for the user does, so FormBinding tells
 * the two apart with its showing flag. FormStepButtons stands outside this: it holds no value and
 * only passes steps on as signals.
 */
#include "ui/form_kit.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "platform/numbers.h"
#include "ui/accessible_role.h"
#include "ui/elided_label.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

// ---- scrolling form

FormBarParts makeFormBar(QWidget* parent, const FormBar& bar) {
  // The buttons and the title belong to `parent`, but the row itself has no owner until the caller
  // adds it to a layout, as layOutScrollingForm does.
  FormBarParts parts;
  const bool centred = bar.layout == FormBar::Layout::titleCentred;
  parts.row = new QHBoxLayout;
  parts.row->setContentsMargins(centred ? QMargins(16, 12, 16, 8) : QMargins(16, 10, 12, 6));
  if (bar.onCancel) {
    parts.cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    // The action is copied into the connection, so `bar` need not outlive this call; the
    // connection ends with `parent`.
    QObject::connect(parts.cancel, &QPushButton::clicked, parent, [action = bar.onCancel] { action(); });
    parts.row->addWidget(parts.cancel);
  }
  // With this stretch and the one after the title, the title sits midway between the buttons;
  // without it, the title keeps to the left, next to Cancel.
  if (centred) parts.row->addStretch(1);
  parts.title = plainLabel(bar.title, parent);
  parts.title->setFont(studioFont(TextStyle::headline));
  parts.row->addWidget(parts.title);
  parts.row->addStretch(1);
  if (bar.onConfirm) {
    parts.confirm = new QPushButton(bar.confirmTitle.isEmpty() ? QStringLiteral("Done") : bar.confirmTitle, parent);
    // In a dialog, Return then presses this button.
    parts.confirm->setDefault(true);
    QObject::connect(parts.confirm, &QPushButton::clicked, parent, [action = bar.onConfirm] { action(); });
    parts.row->addWidget(parts.confirm);
  }
  return parts;
}

// Lays out, from top to bottom, the bar, the pinned widget with its divider, and the scroll area.
// `owner` must not have a layout yet, since a widget takes only one. The caller adds its sections
// to the returned column.
ScrollingForm layOutScrollingForm(QWidget* owner, const FormFrame& frame) {
  ScrollingForm parts;
  auto* outer = parts.outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // An empty title leaves out the whole bar, so its Cancel and confirm actions get no button
  // either.
  if (!frame.bar.title.isEmpty()) {
    owner->setWindowTitle(frame.bar.title);
    parts.bar = makeFormBar(owner, frame.bar);
    outer->addLayout(parts.bar.row);
  }
  if (frame.pinned) {
    parts.pinned = frame.pinned(owner);
    auto* margins = new QHBoxLayout;
    margins->setContentsMargins(16, 0, 16, 10);
    margins->addWidget(parts.pinned);
    outer->addLayout(margins);
    auto* divider = new QFrame(owner);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);
  }
  auto* scroll = new QScrollArea(owner);
  scroll->setAccessibleName(frame.name.isEmpty() ? frame.bar.title : frame.name);
  parts.scroll = scroll;
  // It only holds controls, each brought into view as it takes the keyboard: no stop of its own.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The form is kept to the width of the view (setWidgetResizable), so content that cannot shrink
  // that far is cut off rather than scrolled to. Rows have to wrap or elide.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* form = new QWidget(scroll);
  parts.column = new QVBoxLayout(form);
  parts.column->setContentsMargins(16, 12, 16, 16);
  parts.column->setSpacing(18);
  scroll->setWidget(form);
  // The scroll area alone has a stretch, so it takes all the height the bar and the pinned widget
  // leave.
  outer->addWidget(scroll, 1);
  return parts;
}

// ---- accessibility

namespace {

// Reads a form control to assistive technologies through FormAccessibleValue, which the control
// implements. For a FormSlider it is made on the inner QSlider too; `value` is then the parent,
// which outlives its child.
class FormAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  // `named`: the control whose name and description this one reads (a slider's own QSlider, which
  // has the keyboard for it, reads as the slider).
  FormAccessible(QWidget* widget, FormAccessibleValue* value, QAccessible::Role role, QWidget* named = nullptr)
      : QAccessibleWidget(widget, role), value_(value), named_(named) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return value_->accessibleValueText();
    if (named_ && t == QAccessible::Name) return named_->accessibleName();
    if (named_ && t == QAccessible::Description) return named_->accessibleDescription();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Only a disclosure group can be expanded; the other controls keep the plain widget state.
    if (auto* group = qobject_cast<FormDisclosureGroup*>(widget())) {
      s.expandable = true;
      s.expanded = group->isExpanded();
      s.collapsed = !group->isExpanded();
    }
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The value interface is offered only by a control that has a number. For the others, a client
    // is left with the text that text() returns for Value.
    if (type == QAccessible::ValueInterface && value_->hasNumericValue()) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return value_->numericValue(); }
  void setCurrentValue(const QVariant& value) override { value_->setNumericValue(value.toDouble()); }
  QVariant maximumValue() const override { return value_->numericMaximum(); }
  QVariant minimumValue() const override { return value_->numericMinimum(); }
  QVariant minimumStepSize() const override { return value_->numericStep(); }

 private:
  FormAccessibleValue* value_;
  // Turns null if the named widget is destroyed first; text() then falls back to the widget's own
  // name and description.
  QPointer<QWidget> named_;
};

// An option of a picker: a radio button, checked while chosen; its press chooses it.
class ChoiceAccessible final : public QAccessibleWidget {
 public:
  explicit ChoiceAccessible(FormChoiceButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}
  FormChoiceButton* button() const { return static_cast<FormChoiceButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    // A name set on the button wins; the visible title stands in only when there is none.
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->isEnabled()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    // click() and not setChecked(): the pickers listen to clicked, so a bare check mark would
    // change the button but not the choice.
    if (button()->isEnabled()) button()->click();
  }
};

// Picks the interface for a widget as Qt first asks for one. Null means "not ours" and leaves the
// object to the other factories and to Qt's own handling, so plain widgets and sliders outside a
// FormSlider are not affected.
QAccessibleInterface* formAccessibleFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (auto* choice = qobject_cast<FormChoiceButton*>(widget)) return new ChoiceAccessible(choice);
  if (auto* slider = qobject_cast<QSlider*>(widget)) {
    auto* owner = qobject_cast<FormSlider*>(slider->parentWidget());
    // The focus proxy marks the slider as the one its FormSlider made. It takes the role and the
    // value of the owner, because the keyboard focus lands on it and not on the owner.
    if (owner && owner->focusProxy() == slider) return new FormAccessible(slider, owner, QAccessible::Slider, owner);
    return nullptr;
  }
  auto* value = dynamic_cast<FormAccessibleValue*>(widget);
  if (!value) return nullptr;
  // The role for a control that none of the tests below match, such as a disclosure group.
  QAccessible::Role role = QAccessible::Grouping;
  if (qobject_cast<FormStepper*>(widget)) role = QAccessible::SpinBox;
  if (qobject_cast<FormSlider*>(widget)) role = QAccessible::Slider;
  if (qobject_cast<FormSegmentedPicker*>(widget)) role = QAccessible::PageTabList;
  if (qobject_cast<FormInlinePicker*>(widget)) role = QAccessible::List;
  return new FormAccessible(widget, value, role);
}

void installFormAccessibility() {
  // A static initialiser runs once, so every control can call this from its constructor and the
  // first one built does the work.
  static const bool installed = [] {
    QAccessible::installFactory(formAccessibleFactory);
    return true;
  }();
  (void)installed;
}

// Tells assistive technologies that the control's value changed.
void announceValue(QWidget* widget, const QVariant& value) {
  QAccessibleValueChangeEvent event(widget, value);
  QAccessible::updateAccessibility(&event);
}

// The section's box: the control colour in a rounded rectangle.
class FormBox final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is looked up at each paint, so the box follows a palette change with its next
    // repaint.
    painter.setBrush(studioColor(StudioColor::control, palette()));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

QLabel* secondaryLabel(const QString& text, TextStyle style, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(studioFont(style));
  label->setWordWrap(true);
  // A role rather than a fixed colour, so the text follows the palette.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Whole notches of the wheel in the event (up or away is positive), the rest kept for the next
// event: a touchpad reports a notch in many small parts.
int formWheelNotches(QWheelEvent* event, int& rest) {
  // The vertical movement counts; the horizontal one is used only when there is no vertical one.
  rest += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  // Division rounds towards zero, so both directions behave alike. A notch is 120: three parts of
  // 50 add up to 150, which gives 1 notch and keeps 30; three of -50 give -1 and keep -30.
  const int notches = rest / QWheelEvent::DefaultDeltasPerStep;
  rest -= notches * QWheelEvent::DefaultDeltasPerStep;
  // Accepted even when no notch is complete yet, or the form around the control would scroll on
  // the small parts in between.
  event->accept();
  return notches;
}

QToolButton* symbolButton(const char* symbol, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  followIcon(button, symbol, StudioForeground::primary);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setAutoRaise(true);
  // The control around the button takes the focus and handles the arrow keys, so the two buttons
  // add no tab stops of their own.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// ---- section

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // A header may be a user's name (a damaged file's font): cut with "…", never widening the form.
  header_ = new ElidedLabel(header, this);
  header_->setFont(studioFont(TextStyle::headline));
  // Header and footer exist in every section and are hidden when empty, so they take no space in
  // the column.
  header_->setVisible(!header.isEmpty());
  column->addWidget(header_);
  box_ = new FormBox(this);
  rows_ = new QVBoxLayout(box_);
  rows_->setContentsMargins(12, 8, 12, 8);
  rows_->setSpacing(8);
  column->addWidget(box_);
  footer_ = secondaryLabel(footer, TextStyle::footnote, this);
  footer_->setVisible(!footer.isEmpty());
  column->addWidget(footer_);
  if (!header.isEmpty()) setAccessibleName(header);
}

void FormSection::addRow(QWidget* row) { rows_->addWidget(row); }

void FormSection::addRow(const QString& label, QWidget* control) {
  // The layouts move the control into this row and the row into the box, which from then on own
  // it.
  auto* row = new QWidget(box_);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* text = plainLabel(label, row);
  text->setBuddy(control);
  line->addWidget(text);
  line->addStretch(1);
  line->addWidget(control);
  // A name the control already has is kept, such as the one FormBinding gives its steppers.
  if (control->accessibleName().isEmpty()) control->setAccessibleName(label);
  rows_->addWidget(row);
}

// ---- stepper

FormStepper::FormStepper(int minimum, int maximum, int step, std::function<QString(int)> label, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(std::max(minimum, maximum)),
      step_(std::max(1, step)),
      value_(minimum),
      label_(std::move(label)) {
  installFormAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  text_ = plainLabel(this);
  minus_ = symbolButton("minus", QStringLiteral("Decrease"), this);
  plus_ = symbolButton("plus", QStringLiteral("Increase"), this);
  row->addWidget(text_);
  row->addWidget(minus_);
  row->addWidget(plus_);
  connect(minus_, &QToolButton::clicked, this, &FormStepper::stepDown);
  connect(plus_, &QToolButton::clicked, this, &FormStepper::stepUp);
  // This calls the label function with the minimum, so whatever the function reads must be ready
  // before the stepper is made. No signal goes out.
  refresh();
}

QString FormStepper::labelText() const { return label_ ? label_(value_) : QString::number(value_); }

// Values outside the range are clamped, and one that ends up where it was is dropped without a
// signal. That ends the loop when a receiver of valueChanged sets the same value again.
void FormStepper::setValue(int value) {
  const int clamped = std::clamp(value, minimum_, maximum_);
  if (clamped == value_) return;
  value_ = clamped;
  // The label is written before valueChanged goes out. A label function that reads a value kept
  // elsewhere still sees the old one here, which is why FormBinding calls updateLabel when it
  // shows the new value.
  refresh();
  announceValue(this, value_);
  emit valueChanged(value_);
}

void FormStepper::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  // Needed even when the value stays, since setValue then returns early: at 5, going from 0…5 to
  // 0…10 must enable the plus button. If the value no longer fits, setValue moves it and emits: 8
  // becomes 5 in 0…5.
  refresh();
  setValue(value_);
}

void FormStepper::setNumericValue(double value) {
  // Clamped as a double before the conversion, because a number such as 1e12 does not fit an int.
  // Halves round away from zero (2.5 gives 3); NaN and infinities are ignored.
  if (std::isfinite(value)) setValue(static_cast<int>(std::lround(std::clamp(value, double(minimum_), double(maximum_)))));
}

void FormStepper::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Right) return stepUp();
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Left) return stepDown();
  // Other keys go on to the base class, which leaves them for the parent, so Tab and a dialog's
  // Return and Escape keep working.
  QWidget::keyPressEvent(event);
}

void FormStepper::wheelEvent(QWheelEvent* event) {
  // Reached only with the focus (form_wheel_rule.h).
  const int notches = formWheelNotches(event, wheelRest_);
  // All notches go into one call, so a fast turn emits valueChanged once: 3 notches with a step of
  // 5 ask for 15 more.
  if (notches != 0) setValue(value_ + notches * step_);
}

void FormStepper::refresh() {
  text_->setText(labelText());
  // At an end of the range the button that would lead past it is disabled.
  minus_->setEnabled(value_ > minimum_);
  plus_->setEnabled(value_ < maximum_);
}

// ---- step buttons

FormStepButtons::FormStepButtons(QWidget* parent) : QWidget(parent) {
  // There is no range here, so neither button is ever disabled by this class; the receiver of the
  // signals decides how far a step may go.
  setFocusPolicy(Qt::StrongFocus);
  // The arrows step it.
  setAccessibleRole(this, QAccessible::SpinBox);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  minus_ = symbolButton("minus", QStringLiteral("Decrease"), this);
  plus_ = symbolButton("plus", QStringLiteral("Increase"), this);
  row->addWidget(minus_);
  row->addWidget(plus_);
  connect(minus_, &QToolButton::clicked, this, &FormStepButtons::decremented);
  connect(plus_, &QToolButton::clicked, this, &FormStepButtons::incremented);
}

void FormStepButtons::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Right) {
    emit incremented();
  } else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Left) {
    emit decremented();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void FormStepButtons::wheelEvent(QWheelEvent* event) {
  // Reached only with the focus (form_wheel_rule.h).
  for (int notches = formWheelNotches(event, wheelRest_); notches != 0; notches += notches > 0 ? -1 : 1) {
    // One signal for each notch, as the receiver knows no amounts: -3 emits decremented three
    // times.
    if (notches > 0)
      emit incremented();
    else
      emit decremented();
  }
}

// ---- slider

namespace {
// Positions of a slider without a step: on a range of 0…5, one arrow press moves the value by
// 0.005.
constexpr int continuousPositions = 1000;

// The number of decimals a step is written with (0.05 → 2, 25 → 0), at most 9.
int decimalsOf(double step) {
  // Multiplies by ten until the step is whole: 0.05, 0.5, 5 gives 2. The tolerance grows with the
  // scale, so the error allowed on the step itself stays 1e-9. A step such as 1/3 never gets there
  // and yields 9.
  double scale = 1;
  for (int decimals = 0; decimals < 9; ++decimals, scale *= 10) {
    const double scaled = step * scale;
    if (std::abs(scaled - std::round(scaled)) < 1e-9 * scale) return decimals;
  }
  return 9;
}
}  // namespace

FormSlider::FormSlider(double minimum, double maximum, double step, std::function<QString(double)> label, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(std::max(minimum, maximum)),
      step_(step > 0 ? step : 0),
      value_(minimum),
      label_(std::move(label)) {
  installFormAccessibility();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  slider_ = new QSlider(Qt::Horizontal, this);
  // One position for each step: −0.35…0.35 in steps of 0.05 gives 14. The range below is at least
  // 1, which valueAt relies on when it divides by it.
  const int positions = step_ > 0 ? static_cast<int>(std::lround((maximum_ - minimum_) / step_)) : continuousPositions;
  slider_->setRange(0, std::max(1, positions));
  slider_->setSingleStep(1);
  slider_->setPageStep(std::max(1, positions / 10));
  row->addWidget(slider_);
  // Focus given to the control goes to the inner slider, which has the key handling;
  // formAccessibleFactory also recognises the slider by this.
  setFocusProxy(slider_);
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    if (!syncing_) setValue(valueAt(position));
  });
}

double FormSlider::snapped(double value) const {
  // NaN and infinities return the current value, so setValue treats them as no change.
  if (!std::isfinite(value)) return value_;
  value = std::clamp(value, minimum_, maximum_);
  if (step_ <= 0) return value;
  // Whole multiples of the step counted from zero, written with the step's decimals: counting from
  // the minimum would store 5.55e-17 for the middle of −0.35…0.35 and 0.13000000000000003 for a cut
  // width, and a stored value that is almost but not exactly 0 changes what an export draws.
  const double scale = std::pow(10.0, decimalsOf(step_));
  const double multiple = std::round(value / step_) * step_;
  const double rounded = std::round(multiple * scale) / scale;
  // Rounding −0.01 to a step of 0.05 gives −0.0, which is stored as plain 0. The second clamp is
  // for limits that are not multiples of the step: with a minimum of 0.1 and a step of 0.3, the
  // value 0.1 rounds to 0 and is brought back to 0.1.
  return std::clamp(rounded == 0 ? 0.0 : rounded, minimum_, maximum_);
}

int FormSlider::positionOf(double value) const {
  // An empty range would divide by zero below.
  if (maximum_ <= minimum_) return 0;
  return static_cast<int>(std::lround((value - minimum_) / (maximum_ - minimum_) * slider_->maximum()));
}

double FormSlider::valueAt(int position) const {
  return minimum_ + (maximum_ - minimum_) * static_cast<double>(position) / slider_->maximum();
}

void FormSlider::setValue(double value) {
  const double next = snapped(value);
  // Moving the thumb makes the slider report its position, and the flag keeps that report from
  // coming back as a new value. Without it, 0.12345 on a stepless 0…1 slider would go to position
  // 123 and be stored as 0.123.
  syncing_ = true;
  // Done before the test for a change, so that a thumb left between two values settles on the
  // nearest one even when the value stays.
  slider_->setValue(positionOf(next));
  syncing_ = false;
  if (next == value_) return;
  value_ = next;
  announceValue(this, value_);
  emit valueChanged(value_);
}

QString FormSlider::accessibleValueText() const { return label_ ? label_(value_) : QString::fromStdString(Numbers::shortest(value_)); }

// ---- choice button

FormChoiceButton::FormChoiceButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
  installFormAccessibility();
  // A click on a checkable button flips its check mark before clicked is emitted, so a click on
  // the chosen option unchecks it. Both pickers set the mark again in that case.
  setCheckable(true);
  setAccessibleName(title);
}

// ---- segmented picker

FormSegmentedPicker::FormSegmentedPicker(QStringList options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  installFormAccessibility();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (int index = 0; index < options_.size(); ++index) {
    auto* segment = new FormChoiceButton(options_[index], this);
    connect(segment, &QPushButton::clicked, this, [this, index] { setCurrentIndex(index); });
    row->addWidget(segment);
    segments_.push_back(segment);
  }
  // Styles follow the choice; the first option is chosen at first.
  current_ = -1;
  // As current_ is -1, index 0 counts as a change and every segment gets its style. No signal goes
  // out for this first choice. With no options the call returns at once.
  setCurrentIndex(0);
}

void FormSegmentedPicker::setCurrentIndex(int index) {
  // An index outside the options chooses none (a stored value no segment names): every segment
  // is then free to take a click that chooses it.
  if (index < 0 || index >= static_cast<int>(segments_.size())) index = -1;
  if (index == current_) {
    // The click has just unchecked the chosen segment, so it is checked again.
    if (index >= 0) segments_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // True only for the first pass that sets styles, the one from the constructor when there are
  // options.
  const bool first = !styled_;
  styled_ = true;
  current_ = index;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    QPushButton* segment = segments_[i];
    const bool selected = static_cast<int>(i) == current_;
    segment->setChecked(selected);
    auto* style = new StudioControlStyle(selected, QMargins(12, 0, 12, 0), 24);
    QStyle* old = segment->style();
    // setStyle does not take ownership, so the segment is made the style's parent and destroys it
    // with itself.
    style->setParent(segment);
    segment->setStyle(style);
    // Deleted only after the new style is in place, and only if it belongs to the segment. At
    // first the segment uses a style shared with other widgets, which must stay.
    if (old && old->parent() == segment) delete old;
  }
  if (first) return;
  announceValue(this, accessibleValueText());
  emit currentIndexChanged(current_);
}

QString FormSegmentedPicker::accessibleValueText() const { return current_ >= 0 ? options_.value(current_) : QString(); }

void FormSegmentedPicker::setTitle(const QString& title) {
  // The label is made at the first call, in front of the segments with a gap of 8; later calls
  // only change its text.
  if (title_ == nullptr) {
    title_ = plainLabel(this);
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(0, title_);
    row->insertSpacing(1, 8);
    if (!segments_.empty()) title_->setBuddy(segments_.front());
  }
  title_->setText(title);
  setAccessibleName(title);
}

// ---- inline picker

FormInlinePicker::FormInlinePicker(QStringList options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  installFormAccessibility();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int index = 0; index < options_.size(); ++index) {
    auto* row = new FormChoiceButton(options_[index], this);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    connect(row, &QPushButton::clicked, this, [this, index] { setCurrentIndex(index); });
    column->addWidget(row);
    rows_.push_back(row);
  }
  // The tick is tinted in the accent: drawn again after a switch between light and dark.
  followPalette(this, "refresh", [this](const QPalette&) { refresh(); });
}

void FormInlinePicker::setCurrentIndex(int index) {
  // An index outside the options is ignored and the choice stays, unlike in the segmented picker,
  // where it clears the choice.
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  // A click on the chosen row has unchecked it; refresh checks it again, and no signal goes out.
  if (index == current_) return refresh();
  current_ = index;
  refresh();
  announceValue(this, accessibleValueText());
  emit currentIndexChanged(current_);
}

void FormInlinePicker::refresh() {
  // Without the symbol the rows show no tick, but the chosen one is still checked.
  const QIcon tick = symbolIcon("checkmark", studioColor(StudioColor::accent, palette())).value_or(QIcon());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool chosen = static_cast<int>(i) == current_;
    rows_[i]->setChecked(chosen);
    rows_[i]->setIcon(chosen ? tick : QIcon());
  }
}

// value() gives an empty text for an index outside the list, as when there are no options.
QString FormInlinePicker::accessibleValueText() const { return options_.value(current_); }

// ---- disclosure group

FormDisclosureGroup::FormDisclosureGroup(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  installFormAccessibility();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  toggle_ = new QToolButton(this);
  toggle_->setText(title);
  toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle_->setAutoRaise(true);
  toggle_->setAccessibleName(title);
  column->addWidget(toggle_);
  // The group becomes the content's parent and destroys it with itself; `content` must not be
  // null.
  content_->setParent(this);
  column->addWidget(content_);
  setAccessibleName(title);
  connect(toggle_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  followPalette(this, "refresh", [this](const QPalette&) { refresh(); });  // the chevron's tint
}

void FormDisclosureGroup::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  refresh();
  QAccessible::State changed;
  // The event names the states that changed, not their new values, so both are set whichever way
  // the group went. Clients read the values from FormAccessible::state, so expanded_ has to be set
  // before this.
  changed.expanded = true;
  changed.collapsed = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
  emit expandedChanged(expanded_);
}

void FormDisclosureGroup::refresh() {
  content_->setVisible(expanded_);
  const QColor color = studioForeground(StudioForeground::secondary, palette());
  // If the symbol is not found, the button keeps the icon it had.
  if (auto chevron = symbolIcon(expanded_ ? "chevron.down" : "chevron.right", color)) toggle_->setIcon(*chevron);
}

QString FormDisclosureGroup::accessibleValueText() const { return expanded_ ? QStringLiteral("expanded") : QStringLiteral("collapsed"); }

}  // namespace kadrill

#include "moc_form_kit.cpp"
