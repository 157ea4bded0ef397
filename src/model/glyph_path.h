#pragma once
// A polyline over the grid intersections of one glyph, open or closed; a closed path may be
// filled and is then an area. The intersection (x, y) is the top-left corner of cell (x, y),
// so a grid of W × H cells has intersections 0…W × 0…H.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/hasher.h"

namespace kadrill {

struct GlyphPath {
  struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point&) const = default;
    void hash(Hasher& hasher) const {
      hasher.combine(x);
      hasher.combine(y);
    }
  };

  std::vector<Point> points;
  bool closed = false;
  bool filled = false;

  // Clamps every point to the grid, drops consecutive repeats and the repeated first point of a
  // closed path; absent when fewer than 2 distinct points remain, or exactly 2 for a closed and
  // filled path. The only gate through which moved or pasted paths come back into a grid.
  static std::optional<GlyphPath> normalized(std::int64_t gridWidth, std::int64_t gridHeight, const std::vector<Point>& points, bool closed,
                                             bool filled);

  // Every point moved by (dx, dy), without clamping; coordinates saturate instead of overflowing.
  GlyphPath offset(std::int64_t dx, std::int64_t dy) const;

  // The number of distinct points.
  static std::size_t distinctPointCount(const std::vector<Point>& points);

  bool operator==(const GlyphPath&) const = default;
  void hash(Hasher& hasher) const;
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::GlyphPath::Point> {
  std::size_t operator()(const kadrill::GlyphPath::Point& point) const noexcept {
    kadrill::Hasher hasher;
    point.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};

template <>
struct std::hash<kadrill::GlyphPath> {
  std::size_t operator()(const kadrill::GlyphPath& path) const noexcept {
    kadrill::Hasher hasher;
    path.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
