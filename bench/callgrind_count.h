#pragma once
// Main-thread instructions of a benchmark's timed actions under callgrind, where a machine has no
// hardware counters: the timed stretches switch callgrind's collection on and the stretches off
// the clock switch it off, so that with
//
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --separate-threads=yes <bench>
//
// the main thread's total over the run is the instructions of the iterations (divide by their
// number). Outside valgrind each switch is a few instructions that do nothing.

#include <valgrind/callgrind.h>

namespace kadrill::bench {

// Whether callgrind collects now.
inline bool& collecting() {
  static bool on = false;
  return on;
}

// Switches the collection on or off (nothing when it is so already). The first switch on starts
// the instrumentation, so that what a benchmark sets up runs at valgrind's lighter pace.
inline void collect(bool on) {
  static bool instrumented = false;
  if (on && !instrumented) {
    CALLGRIND_START_INSTRUMENTATION;
    instrumented = true;
  }
  if (collecting() == on) return;
  CALLGRIND_TOGGLE_COLLECT;
  collecting() = on;
}

// Collects for as long as it lives.
class Counted {
 public:
  Counted() { collect(true); }
  ~Counted() { collect(false); }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

}  // namespace kadrill::bench
