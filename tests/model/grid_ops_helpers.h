/*
 * Builds grids from text pictures and turns grids back into text. The builder writes straight into
 * the grid's fields, so tests can start from states the setters would refuse or change. The dump
 * prints those same fields, including row bits beyond the width, so that a failed comparison shows
 * where two grids differ.
 */
#pragma once
// Helpers for the area and transform tests: a readable dump of a whole grid for failure messages,
// and grids built from an ink picture plus explicit cell maps.

#include <initializer_list>
#include <string>
#include <vector>

#include "model/pixel_grid.h"

namespace kadrill::testing {

struct CellByte {
  std::int64_t x;
  std::int64_t y;
  std::uint8_t value;
};

// A grid with exactly this ink ("#" ink, anything else empty) and these entries, stored as
// given without any of the setters' rules.
inline PixelGrid pictureGrid(std::initializer_list<const char*> lines, std::initializer_list<CellByte> styles = {},
                             std::initializer_list<CellByte> colors = {}, std::initializer_list<CellByte> cuts = {},
                             std::vector<GlyphPath> paths = {}, std::vector<ShapeRegion> regions = {}) {
  // Needs at least one line. The first line sets the width, so lines should be equally long: a "#"
  // further right would set a bit past the width.
  const std::string first = *lines.begin();
  PixelGrid grid(static_cast<std::int64_t>(first.size()), static_cast<std::int64_t>(lines.size()));
  std::size_t y = 0;
  for (const char* line : lines) {
    for (std::size_t x = 0; line[x] != 0; ++x) {
      // Column x is bit x, so "#.#" gives 1 + 4 = 5.
      if (line[x] == '#') grid.rows[y] |= std::uint64_t{1} << x;
    }
    ++y;
  }
  // If a cell is listed twice, the later entry wins.
  for (const CellByte& e : styles) grid.styles[PixelGrid::cellKey(e.x, e.y)] = e.value;
  for (const CellByte& e : colors) grid.colors[PixelGrid::cellKey(e.x, e.y)] = e.value;
  for (const CellByte& e : cuts) grid.cuts[PixelGrid::cellKey(e.x, e.y)] = e.value;
  grid.paths = std::move(paths);
  grid.regions = std::move(regions);
  return grid;
}

inline std::string describeMap(const char* name, const CellMap& map) {
  std::string out = name;
  out += ":";
  for (const auto& [key, value] : map) {
    // Turns the key back into coordinates, so key 65 reads as (1,1). Values are printed in
    // decimal: style 0x21 shows as 33.
    const GridCell cell = PixelGrid::cellOfKey(key);
    out += " (" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")=" + std::to_string(value);
  }
  return out + "\n";
}

inline std::string describeGrid(const PixelGrid& grid) {
  std::string out = std::to_string(grid.width) + " x " + std::to_string(grid.height) + "\n";
  for (std::uint64_t row : grid.rows) {
    // Runs from the lowest bit up, so the printed row matches the picture given to pictureGrid.
    for (std::int64_t x = 0; x < grid.width; ++x) out += ((row >> x) & 1u) ? '#' : '.';
    if ((row >> grid.width) != 0 && grid.width < 64) out += " +bits past the width";
    out += "\n";
  }
  out += describeMap("styles", grid.styles) + describeMap("colors", grid.colors) + describeMap("cuts", grid.cuts);
  for (const GlyphPath& path : grid.paths) {
    out += "path";
    for (const GlyphPath::Point& p : path.points) out += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    out += path.closed ? " closed" : "";
    out += path.filled ? " filled" : "";
    out += "\n";
  }
  for (const ShapeRegion& r : grid.regions) {
    out += "region (" + std::to_string(r.x) + "," + std::to_string(r.y) + ") " + std::to_string(r.width) + "x" + std::to_string(r.height) +
           " style " + std::to_string(r.style.rawValue) + "\n";
  }
  return out;
}

}  // namespace kadrill::testing
