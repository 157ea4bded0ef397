#pragma once
// The frame of a form (a bar with its title and buttons, a pinned panel, the rows that scroll) and
// the controls of the settings, spacing and export screens: a section with header and footer, a
// stepper, a slider, segmented and inline pickers and a disclosure group. Each carries an
// accessible name (setAccessibleName) and reports its value through QAccessible: the value as
// text, and for the stepper and slider as a number with its range and step.

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace kadrill {

// What a kit control tells assistive technologies beyond its name.
class FormAccessibleValue {
 public:
  virtual ~FormAccessibleValue() = default;
  virtual QString accessibleValueText() const = 0;
  // Controls with a number also give its range and step and take a new number.
  virtual bool hasNumericValue() const { return false; }
  virtual double numericValue() const { return 0; }
  virtual double numericMinimum() const { return 0; }
  virtual double numericMaximum() const { return 0; }
  virtual double numericStep() const { return 0; }
  virtual void setNumericValue(double) {}
};

// A bar over a form or a sheet. Its title is in the headline style; "Cancel" (when asked) runs
// `onCancel`; the confirm button ("Done" unless named otherwise, the default one) runs
// `onConfirm`, and is there only when that is set.
struct FormBar {
  enum class Layout {
    titleLeading,  // the title at the leading end, the confirm button at the trailing end (a settings form)
    titleCentred,  // "Cancel" at the leading end, the title in the middle, the confirm button trailing
  };
  QString title{};
  Layout layout = Layout::titleLeading;
  std::function<void()> onCancel{};
  QString confirmTitle{};
  std::function<void()> onConfirm{};
};
struct FormBarParts {
  QHBoxLayout* row = nullptr;  // a button of the screen's own can follow at the trailing end
  QLabel* title = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* confirm = nullptr;
};
// The widgets go to `parent`; the caller places the row.
FormBarParts makeFormBar(QWidget* parent, const FormBar& bar);

// What frames a scrolling form.
struct FormFrame {
  // No bar without a title. A form with a title also names its window by it (what assistive
  // technology calls a sheet).
  FormBar bar{};
  // What the scrolling part is called; the title when empty.
  QString name{};
  // Makes a panel that stays under the bar while the rows scroll, a line below it.
  std::function<QWidget*(QWidget* owner)> pinned{};
};

// A form that scrolls vertically and fills its owner, under its frame.
struct ScrollingForm {
  QVBoxLayout* outer = nullptr;   // the owner's: the bar, the pinned panel, the rows; a bar below can follow
  FormBarParts bar{};             // all null without a bar
  QWidget* pinned = nullptr;      // the pinned panel, if any
  QVBoxLayout* column = nullptr;  // the form's rows, spaced like a grouped form
  QScrollArea* scroll = nullptr;
};
ScrollingForm layOutScrollingForm(QWidget* owner, const FormFrame& frame);

// A titled group of rows: the header above, the rows in a box of the control colour, the
// footer (an explanation) below. Empty header or footer texts leave them out.
class FormSection : public QWidget {
  Q_OBJECT

 public:
  FormSection(const QString& header, const QString& footer, QWidget* parent = nullptr);
  void addRow(QWidget* row);
  // A row with a label on the left and the control on the right.
  void addRow(const QString& label, QWidget* control);
  QLabel* headerLabel() const { return header_; }
  QLabel* footerLabel() const { return footer_; }

 private:
  QLabel* header_ = nullptr;
  QLabel* footer_ = nullptr;
  QWidget* box_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};

// An integer with − and + buttons and a label made from the value; it stops at its ends. The arrow
// keys step it, and so does the wheel while it has the focus.
class FormStepper : public QWidget, public FormAccessibleValue {
  Q_OBJECT

 public:
  FormStepper(int minimum, int maximum, int step, std::function<QString(int)> label, QWidget* parent = nullptr);
  int value() const { return value_; }
  // Clamped into the range.
  void setValue(int value);
  // A new range (the value is clamped into it, reported like any change); a label that reads
  // from elsewhere is redrawn.
  void setRange(int minimum, int maximum);
  void updateLabel() { refresh(); }
  void stepUp() { setValue(value_ + step_); }
  void stepDown() { setValue(value_ - step_); }
  QString labelText() const;
  QToolButton* decrementButton() const { return minus_; }
  QToolButton* incrementButton() const { return plus_; }
  // The value text beside the buttons, for a screen that styles it.
  QLabel* valueLabel() const { return text_; }

  QString accessibleValueText() const override { return labelText(); }
  bool hasNumericValue() const override { return true; }
  double numericValue() const override { return value_; }
  double numericMinimum() const override { return minimum_; }
  double numericMaximum() const override { return maximum_; }
  double numericStep() const override { return step_; }
  void setNumericValue(double value) override;

 signals:
  void valueChanged(int value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void refresh();

  int minimum_;
  int wheelRest_ = 0;  // eighths of a degree short of a whole notch
  int maximum_;
  int step_;
  int value_;
  std::function<QString(int)> label_;
  QLabel* text_ = nullptr;
  QToolButton* minus_ = nullptr;
  QToolButton* plus_ = nullptr;
};

// A stepper without a value of its own: − and + only report presses and are never disabled, so
// the caller decides what a step does and where it stops. The arrow keys step as well, and the
// wheel while it has the focus.
class FormStepButtons : public QWidget {
  Q_OBJECT

 public:
  explicit FormStepButtons(QWidget* parent = nullptr);
  QToolButton* decrementButton() const { return minus_; }
  QToolButton* incrementButton() const { return plus_; }

 signals:
  void incremented();
  void decremented();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QToolButton* minus_ = nullptr;
  QToolButton* plus_ = nullptr;
  int wheelRest_ = 0;
};

// A number between a minimum and a maximum, continuous or in steps (a value between steps
// snaps to the nearest one).
class FormSlider : public QWidget, public FormAccessibleValue {
  Q_OBJECT

 public:
  // step 0: continuous.
  FormSlider(double minimum, double maximum, double step, std::function<QString(double)> label = {}, QWidget* parent = nullptr);
  double value() const { return value_; }
  void setValue(double value);
  QSlider* slider() const { return slider_; }

  QString accessibleValueText() const override;
  bool hasNumericValue() const override { return true; }
  double numericValue() const override { return value_; }
  double numericMinimum() const override { return minimum_; }
  double numericMaximum() const override { return maximum_; }
  double numericStep() const override { return step_; }
  void setNumericValue(double value) override { setValue(value); }

 signals:
  void valueChanged(double value);

 private:
  double snapped(double value) const;
  int positionOf(double value) const;
  double valueAt(int position) const;

  double minimum_;
  double maximum_;
  double step_;
  double value_;
  std::function<QString(double)> label_;
  QSlider* slider_ = nullptr;
  bool syncing_ = false;
};

// One option of a picker that holds one choice at a time (the segmented and inline pickers): a
// checkable button that assistive technology reads as a radio button, checked while it is the
// chosen one, which pressing chooses. Qt reads a checkable button as a check box, which promises
// that pressing it again takes the choice back.
class FormChoiceButton : public QPushButton {
  Q_OBJECT

 public:
  explicit FormChoiceButton(const QString& title, QWidget* parent = nullptr);
};

// One of a few options, side by side in capsules; the chosen one filled with the accent.
class FormSegmentedPicker : public QWidget, public FormAccessibleValue {
  Q_OBJECT

 public:
  FormSegmentedPicker(QStringList options, QWidget* parent = nullptr);
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  QPushButton* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }
  QString accessibleValueText() const override;
  // A visible title before the segments, also the picker's accessible name; none at first.
  void setTitle(const QString& title);
  QLabel* titleLabel() const { return title_; }

 signals:
  void currentIndexChanged(int index);

 private:
  QStringList options_;
  std::vector<QPushButton*> segments_;
  int current_ = 0;
  bool styled_ = false;  // the first choice, made while building, announces nothing
  QLabel* title_ = nullptr;
};

// One of several options listed one per line, the chosen one marked with a tick.
class FormInlinePicker : public QWidget, public FormAccessibleValue {
  Q_OBJECT

 public:
  FormInlinePicker(QStringList options, QWidget* parent = nullptr);
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  QPushButton* option(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  QString accessibleValueText() const override;

 signals:
  void currentIndexChanged(int index);

 private:
  void refresh();

  QStringList options_;
  std::vector<QPushButton*> rows_;
  int current_ = 0;
};

// A title that opens and closes the content below it; closed at first.
class FormDisclosureGroup : public QWidget, public FormAccessibleValue {
  Q_OBJECT

 public:
  FormDisclosureGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  QToolButton* toggle() const { return toggle_; }
  QWidget* content() const { return content_; }
  QString accessibleValueText() const override;

 signals:
  void expandedChanged(bool expanded);

 private:
  void refresh();

  QToolButton* toggle_ = nullptr;
  QWidget* content_ = nullptr;
  bool expanded_ = false;
};

}  // namespace kadrill
