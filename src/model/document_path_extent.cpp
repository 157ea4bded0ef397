#include "model/document_path_extent.h"

#include <algorithm>

namespace kadrill {

namespace {

std::int64_t clampedAt(const std::vector<std::int64_t>& list, std::int64_t index) {
  if (list.empty()) return 0;
  return list[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(list.size()) - 1))];
}

std::int64_t shiftAt(const std::vector<std::int64_t>& shifts, std::int64_t boundary) {
  return boundary >= 0 && boundary < static_cast<std::int64_t>(shifts.size()) ? shifts[static_cast<std::size_t>(boundary)] : 0;
}

// INTERIM (see the header): a point on intersection (px, py) sits on row boundary py, where the
// tilt moves it by that boundary's shift; between two points the edge crosses the boundaries in
// between, where x is interpolated along the edge.
void addPathXs(const GlyphPath& path, const PathExtentInput& input, double halfStroke, std::vector<double>& xs) {
  const auto x = [&](const GlyphPath::Point& p) { return static_cast<double>(clampedAt(input.columnOffsets, p.x)); };
  const auto addX = [&](double value) {
    xs.push_back(value - halfStroke);
    xs.push_back(value + halfStroke);
  };
  const std::size_t count = path.points.size();
  for (std::size_t i = 0; i < count; ++i) {
    const GlyphPath::Point& a = path.points[i];
    addX(x(a) + static_cast<double>(shiftAt(input.rowShifts, a.y)));
    if (i + 1 == count && !path.closed) break;
    const GlyphPath::Point& b = path.points[(i + 1) % count];
    const std::int64_t from = std::min(a.y, b.y);
    const std::int64_t to = std::max(a.y, b.y);
    for (std::int64_t k = from + 1; k < to; ++k) {
      const double t = static_cast<double>(k - a.y) / static_cast<double>(b.y - a.y);
      addX(x(a) + (x(b) - x(a)) * t + static_cast<double>(shiftAt(input.rowShifts, k)));
    }
  }
}

}  // namespace

std::vector<double> pathContourXs(const std::vector<GlyphPath>& paths, const PathExtentInput& input) {
  std::vector<double> xs;
  for (const GlyphPath& path : paths)
    if (path.closed && path.filled) addPathXs(path, input, 0.0, xs);
  for (const GlyphPath& path : paths)
    if (!(path.closed && path.filled)) addPathXs(path, input, static_cast<double>(input.strokeWidth) / 2, xs);
  return xs;
}

}  // namespace kadrill
