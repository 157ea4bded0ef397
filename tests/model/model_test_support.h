#pragma once
// Small helpers shared by the model tests.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "model/pixel_grid.h"
#include "platform/date.h"

namespace kadrill::test_support {

// A clock the test moves by hand; pins Clock::now() for its lifetime.
struct FakeClock {
  double seconds = 1000;
  ScopedClock scope{[this] { return Date{seconds}; }};
  Date advance() {
    seconds += 10;
    return Date{seconds};
  }
};

// A blank grid with ink on the listed (x, y) cells.
inline PixelGrid inkGrid(std::int64_t width, std::int64_t height, std::initializer_list<std::pair<int, int>> cells) {
  PixelGrid grid(width, height);
  for (auto [x, y] : cells) grid.setInk(true, x, y);
  return grid;
}

}  // namespace kadrill::test_support
