#pragma once
// Small helpers shared by the model tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "model/pixel_grid.h"
#include "platform/date.h"

namespace kadrill::test_support {

// A cell's cut flags: its left edge, its top edge.
inline constexpr std::uint8_t L = 1;
inline constexpr std::uint8_t T = 2;

// É composed and decomposed: one character, two spellings.
inline const std::string composedE = "\xC3\x89";
inline const std::string decomposedE = "E\xCC\x81";

inline const Date january31{1738315800};  // 2025-01-31T09:30:00Z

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
