#pragma once
// Dead keys and compose sequences go through the platform's input context. Qt's compose context
// (the X11 default where no input method is set) reads the locale's table of sequences, some
// thousands of lines, on the first key pressed into any text field: that key waited for it. Here
// the table is read as soon as a text field has the focus (at start, the library's search field),
// so that the first key finds it ready.

class QApplication;

namespace kadrill {

void installComposeAhead(QApplication& application);

}  // namespace kadrill
