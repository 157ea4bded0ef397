/*
 * Cleans, shifts and hashes polylines, and carries the grid operations that add or replace one.
 * Adding accepts points only when normalizing them changes nothing, while replacing checks the
 * index and the number of distinct points. Both share one rule: a path needs two distinct points,
 * or three when it is closed and filled.
 */
#include "model/glyph_path.h"

#include <algorithm>
#include <set>
#include <utility>

#include "model/pixel_grid.h"
#include "platform/bits.h"

namespace kadrill {

std::size_t GlyphPath::distinctPointCount(const std::vector<Point>& points) {
  std::set<std::pair<std::int64_t, std::int64_t>> distinct;
  for (const Point& point : points) distinct.emplace(point.x, point.y);
  return distinct.size();
}

std::optional<GlyphPath> GlyphPath::normalized(std::int64_t gridWidth, std::int64_t gridHeight, const std::vector<Point>& points,
                                               bool closed, bool filled) {
  GlyphPath out;
  out.closed = closed;
  out.filled = filled;
  for (const Point& point : points) {
    // The upper limit is the grid size itself, since points are intersections: on a grid 4 wide, x
    // = 9 becomes 4.
    const Point clamped{std::min(gridWidth, std::max<std::int64_t>(0, point.x)), std::min(gridHeight, std::max<std::int64_t>(0, point.y))};
    // Repeats are judged after clamping, so outside points that land on the same border
    // intersection merge.
    if (out.points.empty() || !(out.points.back() == clamped)) out.points.push_back(clamped);
  }
  if (closed && out.points.size() >= 2 && out.points.back() == out.points.front()) out.points.pop_back();
  const std::size_t distinct = distinctPointCount(out.points);
  if (distinct < 2 || (closed && filled && distinct == 2)) return std::nullopt;
  return out;
}

GlyphPath GlyphPath::offset(std::int64_t dx, std::int64_t dy) const {
  GlyphPath out = *this;
  for (Point& point : out.points) {
    point.x = Saturating::add(point.x, dx);
    point.y = Saturating::add(point.y, dy);
  }
  return out;
}

void GlyphPath::hash(Hasher& hasher) const {
  hasher.combine(points.size());
  for (const Point& point : points) point.hash(hasher);
  hasher.combine(closed);
  hasher.combine(filled);
}

// ---- the path operations of a grid

void PixelGrid::addPath(const std::vector<GlyphPath::Point>& points, bool closed, bool filled) {
  const auto normal = GlyphPath::normalized(width, height, points, closed, filled);
  // A path that normalizing would alter is refused whole, so a pasted path is never bent along the
  // border.
  if (!normal || normal->points != points) return;
  if (std::find(paths.begin(), paths.end(), *normal) != paths.end()) return;
  paths.push_back(*normal);
}

void PixelGrid::replacePath(std::int64_t index, const std::vector<GlyphPath::Point>& points, bool closed, bool filled) {
  if (index < 0 || index >= static_cast<std::int64_t>(paths.size())) return;
  const std::size_t distinct = GlyphPath::distinctPointCount(points);
  if (distinct < 2 || (closed && filled && distinct == 2)) return;
  paths[static_cast<std::size_t>(index)] = GlyphPath{points, closed, filled};
}

}  // namespace kadrill
