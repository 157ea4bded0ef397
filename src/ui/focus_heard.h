#pragma once
// What assistive technology hears of the keyboard focus: one focus event for each move, naming
// the control that has the keyboard, or, in a list, its current item.
//
// This Qt says "focused" of a list and of its current item apart, in either order, as the list
// takes the keyboard (and again when a list's current item is set while it takes it), so a
// screen reader read two things for one key and sometimes kept the list's name over the row's.

namespace kadrill {

// Makes every later focus event of the application go out once, for the list's current item
// where the focus is on a list; a state change of a control not on show is not heard. Called once
// the application object exists; calling again does nothing.
void hearOneFocusPerMove();

// While one lives, no focus event is heard: a change of screens that passes the keyboard through
// controls on its way (a sheet closing, a page replaced) is heard once it has settled, by
// `sayWhereTheFocusIs`.
class UnheardFocus {
 public:
  UnheardFocus();
  ~UnheardFocus();
  UnheardFocus(const UnheardFocus&) = delete;
  UnheardFocus& operator=(const UnheardFocus&) = delete;
};

// Whether an UnheardFocus lives: a focus taken now is told of when it ends, not by its taker.
bool focusUnheard();

// Tells assistive technology where the keyboard is now (the list's current item on a list),
// unless that is what it heard last.
void sayWhereTheFocusIs();

}  // namespace kadrill
