/*
 * Turns rows of text into a PixelGrid, the first row being y = 0, and gives tests the grid's own
 * cell keys.
 */
#pragma once
// Small helpers for the grid tests: a grid drawn as text, "#" for ink and "." for empty.

#include <initializer_list>
#include <string>
#include <vector>

#include "model/pixel_grid.h"

namespace kadrill::testing {

// Needs at least one line, since the first is read before the loop and sets the width: {"#.",
// ".#"} gives a 2 × 2 grid with ink at (0, 0) and (1, 1).
inline PixelGrid gridFrom(std::initializer_list<const char*> lines) {
  const std::string first = *lines.begin();
  PixelGrid grid(static_cast<std::int64_t>(first.size()), static_cast<std::int64_t>(lines.size()));
  std::int64_t y = 0;
  for (const char* line : lines) {
    for (std::int64_t x = 0; line[x] != 0; ++x) grid.setInk(line[x] == '#', x, y);
    ++y;
  }
  return grid;
}

// For rows built at run time; front() needs the vector not to be empty.
inline PixelGrid gridFrom(const std::vector<std::string>& lines) {
  PixelGrid grid(static_cast<std::int64_t>(lines.front().size()), static_cast<std::int64_t>(lines.size()));
  for (std::size_t y = 0; y < lines.size(); ++y)
    for (std::size_t x = 0; x < lines[y].size(); ++x) grid.setInk(lines[y][x] == '#', static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
  return grid;
}

inline std::int64_t key(std::int64_t x, std::int64_t y) { return PixelGrid::cellKey(x, y); }

}  // namespace kadrill::testing
