#pragma once
// Places the columns and rows of a glyph grid in whole units from per-cell weights and the gaps
// before, between and after cells. One axis at a time: nothing here knows columns from rows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kadrill {

struct GridMetrics {
  // Start of each column's ink; one entry more than there are columns. The last entry is the
  // whole width, trailing gap included.
  std::vector<std::int64_t> columnOffsets;
  // Start of each row's ink, row 0 at the top, measured downwards; one more than the rows.
  std::vector<std::int64_t> rowOffsets;
  std::vector<std::int64_t> columnInkWidths;
  std::vector<std::int64_t> rowInkHeights;

  friend bool operator==(const GridMetrics&, const GridMetrics&) = default;

  struct Axis {
    std::vector<std::int64_t> offsets;
    std::vector<std::int64_t> inkSizes;

    friend bool operator==(const Axis&, const Axis&) = default;
  };

  // Offsets (n + 1) and ink sizes (n) of one axis. Weights below 2 count as 1; gaps are in cells,
  // index 0 before the first cell, missing ones count 0.
  static Axis axisLayout(const std::vector<std::int64_t>& weights, const std::vector<double>& gaps, std::int64_t unit);
  // The gap at an index in units, rounded halves away from zero; 0 past the end of the list.
  static std::int64_t gapUnits(std::int64_t index, const std::vector<double>& gaps, std::int64_t unit);
  // The cell holding a position: a position in a gap belongs to the cell before it, one before
  // the first offset to cell 0, one past the end to the last cell.
  static std::int64_t cellIndex(std::int64_t position, const std::vector<std::int64_t>& offsets);
  // The index of the offset equal to the position, else of the nearest one (ties keep the lower).
  static std::int64_t nearestBoundary(std::int64_t position, const std::vector<std::int64_t>& offsets);
  // Where the ink of the cell before boundary i ends (offsets[0] for i < 1).
  static std::int64_t inkEdge(std::int64_t boundary, const std::vector<std::int64_t>& offsets, const std::vector<std::int64_t>& inkSizes);
  // The shift that centres the cells first ... last in the grid, plus half the extra amount.
  static std::int64_t centringShift(std::int64_t first, std::int64_t last, std::int64_t extra, const std::vector<std::int64_t>& offsets);
  // The glyph height in pixels at the smallest size where every cell start and end of both axes
  // falls on a whole pixel; 0 without rows or height.
  static std::int64_t wholePixelHeight(const GridMetrics& metrics);
  // [h, 2h, ..., count × h] for the whole-pixel height h; empty when count < 1 or h = 0.
  static std::vector<std::int64_t> pixelHeightChoices(std::int64_t count, const GridMetrics& metrics);
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::GridMetrics> {
  std::size_t operator()(const kadrill::GridMetrics& metrics) const noexcept;
};
