#pragma once
// The wheel and the form controls: a slider, spin box, combo box or stepper takes the mouse wheel
// only while it has the keyboard focus (given by a click or Tab). Without the focus the wheel goes
// on to what holds the control, so scrolling a form over its controls scrolls the form and never
// changes a value in passing. One rule for the whole application, installed with it.

class QApplication;
class QWidget;

namespace kadrill {

// Whether the wheel over this widget would change a value: sliders (not scroll bars), spin boxes,
// combo boxes and the form kit's steppers.
bool isWheelFormControl(const QWidget* widget);

// Whether the control holds the keyboard focus, itself or through a part of it (a combo box's
// field).
bool formControlHasFocus(const QWidget* control);

// Installs the rule on the application, once. Form controls that would take the focus from the
// wheel alone take it from a click or Tab only.
void installFormWheelRule(QApplication& application);

}  // namespace kadrill
