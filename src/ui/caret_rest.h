#pragma once
// The text cursor stops blinking once the user has left the keyboard and mouse alone for a while,
// and stays shown, as it does on GNOME: a window left with the focus in a text field then does
// nothing at all until the next input, where it woke twice a second to blink. A key, a click or a
// change of focus brings the blinking back. One rule for the whole application, installed with it.

#include <chrono>

class QApplication;

namespace kadrill {

// How long the cursor blinks after the last input (GNOME's own default).
inline constexpr std::chrono::milliseconds caretRestAfter = std::chrono::seconds(10);

// Installs the rule on the application, once; called again, it changes the delay.
void installCaretRest(QApplication& application, std::chrono::milliseconds after = caretRestAfter);

}  // namespace kadrill
