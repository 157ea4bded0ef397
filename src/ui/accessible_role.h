#pragma once
// A role for a widget of our own that takes the keyboard, where Qt would read it as a bare
// container (a "filler"): a version row that Space opens is a button, a pair of step buttons that
// the arrows step is a spin box, a page of text that the keys scroll is a document. A screen
// reader says what a focus stop is, not only its name.

#include <QAccessible>

class QWidget;

namespace kadrill {

// Called before assistive technology first asks for the widget: in its constructor, before its
// name is set (setting a name tells assistive technology, which then asks).
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace kadrill
