#pragma once
// Controls bound to a value kept elsewhere (a font document in the store): every control shows
// the value's state each time `show` runs, and a change the user makes goes out through `write`
// at once. Setting a control while showing never writes back.

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/form_kit.h"
#include "ui/qt_text.h"

namespace kadrill {

template <class Value>
class FormBinding {
 public:
  using Edit = std::function<void(Value&)>;
  using Follower = std::function<void(const Value&)>;

  // `write` applies an edit to the kept value (and shows what came of it); `context` holds the
  // connections of the controls made here.
  FormBinding(QObject* context, Value initial, std::function<void(const Edit&)> write)
      : context_(context), current_(std::move(initial)), write_(std::move(write)) {}

  // The value last shown.
  const Value& current() const { return current_; }
  // True while the controls are being set from the value: what they report then is not the user's.
  bool showing() const { return showing_; }
  // The number of followers so far; `show` can start at such a number to set only the ones added
  // since.
  std::size_t followerCount() const { return followers_.size(); }

  void show(Value value, std::size_t from = 0) {
    current_ = std::move(value);
    const bool was = std::exchange(showing_, true);
    for (std::size_t i = from; i < followers_.size(); ++i) followers_[i](current_);
    showing_ = was;
  }

  // The user's edit of the kept value; none while showing.
  void edit(const Edit& edit) {
    if (!showing_) write_(edit);
  }

  // Runs `follower` with every value shown. One that goes first sets what the others rely on (a
  // stepper's range before its value).
  void follow(Follower follower, bool first = false) {
    followers_.insert(first ? followers_.begin() : followers_.end(), std::move(follower));
  }
  void visibleWhen(QWidget* widget, std::function<bool(const Value&)> test) {
    follow([widget, test = std::move(test)](const Value& v) { widget->setHidden(!test(v)); });
  }
  void text(QLabel* label, std::function<std::string(const Value&)> text) {
    follow([label, text = std::move(text)](const Value& v) { label->setText(toQString(text(v))); });
  }
  // A note that shows only while the value has something to say.
  void note(QLabel* label, std::function<std::optional<std::string>(const Value&)> text) {
    follow([label, text = std::move(text)](const Value& v) {
      const std::optional<std::string> note = text(v);
      label->setText(toQString(note.value_or("")));
      label->setHidden(!note);
    });
  }

  // A line edit of a text field; what the user is typing stays put while the value agrees with it.
  QLineEdit* textField(std::string Value::*field, const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    QObject::connect(edit, &QLineEdit::textEdited, context_,
                     [this, field](const QString& text) { this->edit([&](Value& v) { v.*field = text.toStdString(); }); });
    follow([edit, field](const Value& v) {
      const QString text = toQString(v.*field);
      if (edit->text() != text) edit->setText(text);
    });
    return edit;
  }

  FormSlider* slider(const QString& title, double minimum, double maximum, double step, double Value::*field) {
    auto* control = new FormSlider(minimum, maximum, step);
    control->setAccessibleName(title);
    QObject::connect(control, &FormSlider::valueChanged, context_,
                     [this, field](double value) { edit([&](Value& v) { v.*field = value; }); });
    follow([control, field](const Value& v) { control->setValue(v.*field); });
    return control;
  }

  // A stepper whose label reads the kept value, so that a value outside its range shows as kept.
  // It is named by what its label counts ("Width" of "Width: 8 cells"); the number is its value.
  // What a step does is the caller's.
  FormStepper* stepper(int minimum, int maximum, int step, std::function<std::string(std::int64_t)> label,
                       std::function<std::int64_t(const Value&)> read) {
    auto* control = new FormStepper(minimum, maximum, step, [this, label, read](int) { return toQString(label(read(current_))); });
    const std::string sample = label(read(current_));
    control->setAccessibleName(toQString(sample.substr(0, sample.find(':'))));
    follow([control, read](const Value& v) {
      constexpr std::int64_t low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
      control->setValue(static_cast<int>(std::clamp<std::int64_t>(read(v), low, high)));
      control->updateLabel();
    });
    return control;
  }
  // A stepper of a whole-number field.
  FormStepper* stepper(int minimum, int maximum, int step, std::function<std::string(std::int64_t)> label, std::int64_t Value::*field) {
    FormStepper* control = stepper(minimum, maximum, step, std::move(label), [field](const Value& v) { return v.*field; });
    QObject::connect(control, &FormStepper::valueChanged, context_,
                     [this, field](int value) { edit([&](Value& v) { v.*field = value; }); });
    return control;
  }

 private:
  QObject* context_;
  Value current_;
  std::function<void(const Edit&)> write_;
  std::vector<Follower> followers_;
  bool showing_ = false;
};

}  // namespace kadrill
