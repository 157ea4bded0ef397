#pragma once
// Assistive technology's view of a combo box: named by what it sets (its accessible name, or the
// label whose buddy it is), with the chosen entry as its value and, unless it has a description
// of its own, as its description, so that a screen reader says "Shape, combo box, Square". Qt on
// Linux names a combo box by its chosen entry instead, so that a row of them reads as a row of
// values and nothing says what each one sets.

namespace kadrill {

// Makes every combo box of the application read so. Called once, when the application is set up.
void installComboBoxAccessible();

}  // namespace kadrill
