#include "geometry/polygon_union.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "platform/bits.h"

namespace kadrill::PolygonUnion {

namespace {

// Beyond the usual coordinate range, products of coordinate differences are taken in 128 bits,
// so they stay exact whatever the polygons hold.
__extension__ typedef __int128 Wide;

constexpr std::int64_t kUnitLimit = kCoordinateLimit * 64;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::int64_t roundHalfAway(double value) { return OutlineBuilder::roundHalfAway(value); }

// The index after i in a closed list of n entries.
std::size_t next(std::size_t i, std::size_t n) { return i + 1 == n ? 0 : i + 1; }

// An axis-aligned box with inclusive integer bounds.
struct Box {
  std::int64_t minX;
  std::int64_t minY;
  std::int64_t maxX;
  std::int64_t maxY;

  bool overlaps(const Box& other) const { return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY; }
  bool contains(double x, double y) const { return x >= double(minX) && x <= double(maxX) && y >= double(minY) && y <= double(maxY); }
  void extend(const Box& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
  }
};

Box boxOf(const Point& a, const Point& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

Box boxOf(const Polygon& polygon) {
  Box box = boxOf(polygon.front(), polygon.front());
  for (const Point& p : polygon) box.extend(boxOf(p, p));
  return box;
}

// A uniform grid over a set of boxes; every box is listed in each grid cell it covers. It finds
// the pairs of overlapping boxes and the boxes around a point without looking at every box.
//
// Skipping the boxes it does not report changes no result: two segments whose boxes are apart
// have no meeting point, and a point more than one unit outside a polygon's box is neither near
// its edges nor wound by it (within the coordinate limit every test involved is exact).
class BoxGrid {
 public:
  // `level` marks boxes that are themselves level or upright segments (the box is the segment,
  // its low and high corners the ends); two such that touch only at an end of both are never
  // paired, since they can add no cut.
  explicit BoxGrid(const std::vector<Box>& boxes, const std::vector<char>* level = nullptr) {
    if (boxes.empty()) return;
    Box all = boxes.front();
    for (const Box& box : boxes) all.extend(box);
    originX_ = all.minX;
    originY_ = all.minY;
    const std::uint64_t spanX = offset(all.maxX, originX_);
    const std::uint64_t spanY = offset(all.maxY, originY_);
    // About one grid cell per two boxes.
    const double side = std::ceil(std::sqrt(2.0 * (double(spanX) + 1.0) * (double(spanY) + 1.0) / double(boxes.size())));
    cell_ = side >= 0x1p62 ? (std::uint64_t{1} << 62) : std::max<std::uint64_t>(1, std::uint64_t(side));
    const std::uint64_t cellLimit = 4 * std::uint64_t(boxes.size()) + 64;
    for (;;) {
      columns_ = spanX / cell_ + 1;
      rows_ = spanY / cell_ + 1;
      if (columns_ <= cellLimit && rows_ <= cellLimit && columns_ * rows_ <= cellLimit) break;
      cell_ *= 2;
    }
    std::vector<std::uint32_t> range;  // x0, x1, y0, y1 of every box
    range.reserve(4 * boxes.size());
    start_.assign(std::size_t(columns_ * rows_) + 1, 0);
    for (const Box& box : boxes) {
      const auto x0 = std::uint32_t(offset(box.minX, originX_) / cell_);
      const auto x1 = std::uint32_t(offset(box.maxX, originX_) / cell_);
      const auto y0 = std::uint32_t(offset(box.minY, originY_) / cell_);
      const auto y1 = std::uint32_t(offset(box.maxY, originY_) / cell_);
      range.insert(range.end(), {x0, x1, y0, y1});
      for (std::uint64_t y = y0; y <= y1; ++y) {
        for (std::uint64_t x = x0; x <= x1; ++x) ++start_[y * columns_ + x + 1];
      }
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_ = std::make_unique_for_overwrite<Item[]>(start_.back());
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const std::uint32_t* r = &range[4 * i];
      for (std::uint64_t y = r[2]; y <= r[3]; ++y) {
        for (std::uint64_t x = r[0]; x <= r[1]; ++x) {
          items_[fill[y * columns_ + x]++] = {boxes[i], std::uint32_t(i), r[0], r[2], level && (*level)[i]};
        }
      }
    }
  }

  // Calls f(i, j) with i < j once for every pair of overlapping boxes.
  template <class F>
  void forEachOverlappingPair(F&& f) const {
    for (std::size_t c = 0; c + 1 < start_.size(); ++c) {
      const Item* end = items_.get() + start_[c + 1];
      for (const Item* p = items_.get() + start_[c]; p < end; ++p) {
        for (const Item* q = p + 1; q < end; ++q) {
          if (!p->box.overlaps(q->box) || (p->level && q->level && touchAtEnds(p->box, q->box))) continue;
          // Both boxes hold the low corner of their overlap; report the pair only in its cell.
          if (std::max(p->y0, q->y0) * columns_ + std::max(p->x0, q->x0) != c) continue;
          f(std::size_t(p->index), std::size_t(q->index));
        }
      }
    }
  }

  // Calls f(i) for the boxes holding (x, y), in ascending order, until f returns true. The point
  // must lie within the 64-bit range.
  template <class F>
  void forEachBoxAt(double x, double y, F&& f) const {
    if (start_.empty()) return;
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    if (fx < double(originX_) || fy < double(originY_)) return;
    const std::uint64_t cx = offset(std::int64_t(fx), originX_) / cell_;
    const std::uint64_t cy = offset(std::int64_t(fy), originY_) / cell_;
    if (cx >= columns_ || cy >= rows_) return;
    const std::size_t c = std::size_t(cy * columns_ + cx);
    for (std::size_t p = start_[c]; p < start_[c + 1]; ++p) {
      if (items_[p].box.contains(x, y) && f(std::size_t(items_[p].index))) return;
    }
  }

 private:
  // A box as listed in one grid cell, with the grid cell of its low corner.
  struct Item {
    Box box;
    std::uint32_t index;
    std::uint32_t x0;
    std::uint32_t y0;
    bool level;
  };

  // True when two overlapping level or upright segments meet in one point, an end of both.
  static bool touchAtEnds(const Box& p, const Box& q) {
    const std::int64_t x = std::max(p.minX, q.minX);
    const std::int64_t y = std::max(p.minY, q.minY);
    if (x != std::min(p.maxX, q.maxX) || y != std::min(p.maxY, q.maxY)) return false;
    auto isEnd = [&](const Box& b) { return (x == b.minX && y == b.minY) || (x == b.maxX && y == b.maxY); };
    return isEnd(p) && isEnd(q);
  }

  // The distance from origin to v (v >= origin) without signed overflow.
  static std::uint64_t offset(std::int64_t v, std::int64_t origin) { return std::uint64_t(v) - std::uint64_t(origin); }

  std::int64_t originX_ = 0;
  std::int64_t originY_ = 0;
  std::uint64_t cell_ = 1;
  std::uint64_t columns_ = 0;
  std::uint64_t rows_ = 0;
  std::vector<std::size_t> start_;
  std::unique_ptr<Item[]> items_;  // per grid cell, in ascending box order
};

// Within +-2^29 every product of coordinate differences and every sum of two fits 64 bits.
constexpr std::int64_t kNarrowLimit = std::int64_t{1} << 29;

bool narrow(const Point& p) { return p.x >= -kNarrowLimit && p.x <= kNarrowLimit && p.y >= -kNarrowLimit && p.y <= kNarrowLimit; }

// The meeting rule of meet() with products in the integer type T.
template <class T>
int meetIn(const Point& a1, const Point& b1, const Point& a2, const Point& b2, Point out[4]) {
  const T d1x = T(b1.x) - a1.x;
  const T d1y = T(b1.y) - a1.y;
  const T d2x = T(b2.x) - a2.x;
  const T d2y = T(b2.y) - a2.y;
  const T wx = T(a2.x) - a1.x;
  const T wy = T(a2.y) - a1.y;
  const T denom = d1x * d2y - d1y * d2x;
  if (denom != 0) {
    const double t = double(wx * d2y - wy * d2x) / double(denom);
    const double u = double(wx * d1y - wy * d1x) / double(denom);
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return 0;
    out[0] = {roundHalfAway(double(a1.x) + double(d1x) * t), roundHalfAway(double(a1.y) + double(d1y) * t)};
    return 1;
  }
  const T length1 = d1x * d1x + d1y * d1y;
  if (wx * d1y - wy * d1x != 0 || length1 == 0) return 0;
  const T length2 = d2x * d2x + d2y * d2y;
  int count = 0;
  auto within = [](T numerator, T length) {
    if (length == 0) return false;
    const double v = double(numerator) / double(length);
    return v >= 0.0 && v <= 1.0;
  };
  if (within((T(a2.x) - a1.x) * d1x + (T(a2.y) - a1.y) * d1y, length1)) out[count++] = a2;
  if (within((T(b2.x) - a1.x) * d1x + (T(b2.y) - a1.y) * d1y, length1)) out[count++] = b2;
  if (within((T(a1.x) - a2.x) * d2x + (T(a1.y) - a2.y) * d2y, length2)) out[count++] = a1;
  if (within((T(b1.x) - a2.x) * d2x + (T(b1.y) - a2.y) * d2y, length2)) out[count++] = b1;
  return count;
}

// Where the segments (a1, b1) and (a2, b2) meet, into out; returns the count (at most 4): the
// crossing of the two lines, rounded, when it lies on both; for collinear segments the ends of
// each that lie on the other, in the order a2, b2, a1, b1; nothing for parallel segments.
int meet(const Point& a1, const Point& b1, const Point& a2, const Point& b2, Point out[4]) {
  if (narrow(a1) && narrow(b1) && narrow(a2) && narrow(b2)) return meetIn<std::int64_t>(a1, b1, a2, b2, out);
  return meetIn<Wide>(a1, b1, a2, b2, out);
}

// True when every meeting point of the two segments is an end point of both, so meeting them
// could add no cut: the same two end points, or one shared end point from which the segments
// leave in different directions (two lines through one point meet only there) or in opposite
// directions along one line.
template <class T>
bool meetOnlyAtEnds(const Segment& s, const Segment& r) {
  if ((s.a == r.a && s.b == r.b) || (s.a == r.b && s.b == r.a)) return true;
  const Point* shared = nullptr;
  const Point* sOther = nullptr;
  const Point* rOther = nullptr;
  if (s.a == r.a || s.a == r.b) {
    shared = &s.a;
    sOther = &s.b;
    rOther = s.a == r.a ? &r.b : &r.a;
  } else if (s.b == r.a || s.b == r.b) {
    shared = &s.b;
    sOther = &s.a;
    rOther = s.b == r.a ? &r.b : &r.a;
  } else {
    return false;
  }
  const T sx = T(sOther->x) - shared->x;
  const T sy = T(sOther->y) - shared->y;
  const T rx = T(rOther->x) - shared->x;
  const T ry = T(rOther->y) - shared->y;
  return sx * ry != sy * rx || sx * rx + sy * ry < 0;
}

// The side of p from the line through o and q: positive on the left, negative on the right.
std::int64_t side(const Point& o, const Point& q, const Point& p) { return (q.x - o.x) * (p.y - o.y) - (q.y - o.y) * (p.x - o.x); }

// True when one segment lies strictly on one side of the other's line, so they cannot meet.
// Only for coordinates within the limit, where every product is exact also as a Double and the
// meeting rule therefore finds no point for such a pair either.
bool apart(const Segment& s, const Segment& r) {
  const std::int64_t ra = side(s.a, s.b, r.a);
  const std::int64_t rb = side(s.a, s.b, r.b);
  if ((ra > 0 && rb > 0) || (ra < 0 && rb < 0)) return true;
  const std::int64_t sa = side(r.a, r.b, s.a);
  const std::int64_t sb = side(r.a, r.b, s.b);
  return (sa > 0 && sb > 0) || (sa < 0 && sb < 0);
}

bool withinLimit(const std::vector<Polygon>& polygons) {
  for (const Polygon& polygon : polygons) {
    for (const Point& p : polygon) {
      if (p.x < -kUnitLimit || p.x > kUnitLimit || p.y < -kUnitLimit || p.y > kUnitLimit) return false;
    }
  }
  return true;
}

// Flattens every contour and keeps the polygons of 3 or more points, in order.
std::vector<Polygon> flattenAll(const Contours& contours, int steps) {
  std::vector<Polygon> polygons;
  polygons.reserve(contours.size());
  for (const Contour& contour : contours) {
    Polygon polygon = flatten(contour, steps);
    if (polygon.size() >= 3) polygons.push_back(std::move(polygon));
  }
  return polygons;
}

// True when the shoelace sums of the polygons are all negative or all not negative.
bool sameOrientation(const std::vector<Polygon>& polygons) {
  std::size_t negative = 0;
  for (const Polygon& polygon : polygons) {
    double sum = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Point& p = polygon[i];
      const Point& q = polygon[next(i, polygon.size())];
      sum += double(p.x) * double(q.y) - double(p.y) * double(q.x);
    }
    if (0.5 * sum < 0.0) ++negative;
  }
  return negative == 0 || negative == polygons.size();
}

std::vector<Box> reachBoxes(const std::vector<Polygon>& polygons) {
  // One unit of margin: a midpoint outside it is neither near the polygon's edges nor inside.
  std::vector<Box> boxes;
  boxes.reserve(polygons.size());
  for (const Polygon& polygon : polygons) {
    Box box = boxOf(polygon);
    boxes.push_back({box.minX - 1, box.minY - 1, box.maxX + 1, box.maxY + 1});
  }
  return boxes;
}

// The inside rule for one edge (p, q): closer than half a unit to it within its length, and its
// share of the winding number about (x, y).
bool nearEdge(double x, double y, const Point& p, const Point& q) {
  const double ex = double(q.x) - double(p.x);
  const double ey = double(q.y) - double(p.y);
  const double length2 = ex * ex + ey * ey;
  if (length2 <= 0.0) return false;
  const double dx = x - double(p.x);
  const double dy = y - double(p.y);
  const double along = dx * ex + dy * ey;
  if (along < 0.0 || along > length2) return false;
  return std::abs(dy * ex - dx * ey) / std::sqrt(length2) < 0.5;
}

int edgeWinding(double x, double y, const Point& p, const Point& q) {
  const double py = double(p.y);
  const double qy = double(q.y);
  const bool up = py <= y && y < qy;
  const bool down = qy <= y && y < py;
  if (!up && !down) return 0;
  const double cross = (y - py) * (double(q.x) - double(p.x)) - (qy - py) * (x - double(p.x));
  if (up && cross > 0.0) return 1;
  if (down && cross < 0.0) return -1;
  return 0;
}

// The inside rule against every polygon of an operation. The edges of a large polygon (a path
// with curves) are listed by height, so a point is tested only against edges whose height range,
// widened by one unit, holds it; the others can neither be near it nor count in its winding
// number, so the answers are those of testing every edge.
class InsideRule {
 public:
  explicit InsideRule(const std::vector<Polygon>& polygons) : polygons_(polygons), indexes_(polygons.size()) {
    for (std::size_t k = 0; k < polygons.size(); ++k) {
      if (polygons[k].size() > kDirect) indexes_[k] = index(polygons[k]);
    }
  }

  bool near(std::size_t k, double x, double y) const {
    bool found = false;
    forEdges(k, y, [&](const Point& p, const Point& q) { return found = nearEdge(x, y, p, q); });
    return found;
  }

  int winding(std::size_t k, double x, double y) const {
    int sum = 0;
    forEdges(k, y, [&](const Point& p, const Point& q) {
      sum += edgeWinding(x, y, p, q);
      return false;
    });
    return sum;
  }

  // Not on the polygon's boundary and wound by it.
  bool strictlyInside(std::size_t k, double x, double y) const { return winding(k, x, y) != 0 && !near(k, x, y); }

 private:
  static constexpr std::size_t kDirect = 16;  // polygons up to this size are tested edge by edge

  struct Index {
    std::int64_t minY = 0;
    std::int64_t height = 1;         // of one band
    std::vector<std::size_t> start;  // per band, into edges
    std::vector<std::size_t> edges;  // edge i joins point i to the next
  };

  static Index index(const Polygon& polygon) {
    Index result;
    std::int64_t minY = polygon.front().y;
    std::int64_t maxY = polygon.front().y;
    for (const Point& p : polygon) {
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    result.minY = minY - 1;
    const std::int64_t span = maxY - minY + 3;
    const auto bands = std::int64_t(polygon.size());
    result.height = span / bands + 1;
    const std::size_t count = std::size_t(span / result.height + 1);
    result.start.assign(count + 1, 0);
    auto forBands = [&](std::size_t i, auto&& f) {
      const Point& p = polygon[i];
      const Point& q = polygon[next(i, polygon.size())];
      const std::int64_t low = std::min(p.y, q.y) - 1 - result.minY;
      const std::int64_t high = std::max(p.y, q.y) + 1 - result.minY;
      for (std::int64_t band = low / result.height; band <= high / result.height; ++band) f(std::size_t(band));
    };
    for (std::size_t i = 0; i < polygon.size(); ++i) forBands(i, [&](std::size_t band) { ++result.start[band + 1]; });
    for (std::size_t b = 1; b < result.start.size(); ++b) result.start[b] += result.start[b - 1];
    result.edges.resize(result.start.back());
    std::vector<std::size_t> fill(result.start.begin(), result.start.end() - 1);
    for (std::size_t i = 0; i < polygon.size(); ++i) forBands(i, [&](std::size_t band) { result.edges[fill[band]++] = i; });
    return result;
  }

  // Calls f(p, q) for the edges of polygon k that may matter at height y, until f returns true.
  template <class F>
  void forEdges(std::size_t k, double y, F&& f) const {
    const Polygon& polygon = polygons_[k];
    if (!indexes_[k]) {
      for (std::size_t i = 0; i < polygon.size(); ++i) {
        if (f(polygon[i], polygon[next(i, polygon.size())])) return;
      }
      return;
    }
    const Index& index = *indexes_[k];
    const double offset = std::floor(y) - double(index.minY);
    if (offset < 0.0) return;
    const auto band = std::size_t(std::int64_t(offset) / index.height);
    if (band + 1 >= index.start.size()) return;
    for (std::size_t e = index.start[band]; e < index.start[band + 1]; ++e) {
      const std::size_t i = index.edges[e];
      if (f(polygon[i], polygon[next(i, polygon.size())])) return;
    }
  }

  const std::vector<Polygon>& polygons_;
  std::vector<std::optional<Index>> indexes_;
};

std::optional<Contours> toContours(const std::optional<std::vector<Polygon>>& loops) {
  if (!loops) return std::nullopt;
  Contours contours;
  contours.reserve(loops->size());
  for (const Polygon& loop : *loops) {
    Contour contour;
    contour.reserve(loop.size());
    for (const Point& p : loop) contour.push_back({toFontUnits(p.x), toFontUnits(p.y), true});
    contours.push_back(std::move(contour));
  }
  return contours;
}

}  // namespace

Polygon flatten(const Contour& contour, int steps) {
  const std::size_t n = contour.size();
  if (n < 2) return {};
  const auto first = std::find_if(contour.begin(), contour.end(), [](const OutlinePoint& p) { return p.onCurve; });
  if (first == contour.end()) return {};
  const int chords = std::max(steps, 1);
  auto scaled = [](std::int64_t v) { return Saturating::mul(v, 64); };
  Polygon polygon;
  polygon.reserve(n);
  std::size_t current = std::size_t(first - contour.begin());
  std::size_t consumed = 0;
  while (consumed < n) {
    const OutlinePoint& p = contour[current];
    polygon.push_back({scaled(p.x), scaled(p.y)});
    const std::size_t j = next(current, n);
    if (contour[j].onCurve) {
      consumed += 1;
      current = j;
      continue;
    }
    const OutlinePoint& c = contour[j];
    const std::size_t k = next(j, n);
    const OutlinePoint& e = contour[k];
    for (int s = 1; s < chords; ++s) {
      const double t = double(s) / double(chords);
      const double u = 1.0 - t;
      const double x = (u * u * double(p.x) + 2.0 * u * t * double(c.x) + t * t * double(e.x)) * 64.0;
      const double y = (u * u * double(p.y) + 2.0 * u * t * double(c.y) + t * t * double(e.y)) * 64.0;
      polygon.push_back({roundHalfAway(x), roundHalfAway(y)});
    }
    consumed += 2;
    current = k;
  }
  return polygon;
}

std::vector<Point> intersections(const Point& a1, const Point& b1, const Point& a2, const Point& b2) {
  Point points[4];
  const int count = meet(a1, b1, a2, b2, points);
  return std::vector<Point>(points, points + count);
}

namespace {

// True when the edges i < j share no end point and meet away from all four end points.
bool edgesCross(const Point& a1, const Point& b1, const Point& a2, const Point& b2) {
  if (a1 == a2 || a1 == b2 || b1 == a2 || b1 == b2) return false;
  Point points[4];
  const int count = meet(a1, b1, a2, b2, points);
  for (int k = 0; k < count; ++k) {
    const Point& p = points[k];
    if (p != a1 && p != b1 && p != a2 && p != b2) return true;
  }
  return false;
}

}  // namespace

bool selfIntersects(const Polygon& polygon) {
  // Small polygons (every cell) are checked pair by pair from the stack.
  constexpr std::size_t kSmall = 16;
  if (polygon.size() <= kSmall) {
    std::array<std::pair<Point, Point>, kSmall> edges;
    std::array<Box, kSmall> boxes;
    std::size_t count = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Point& a = polygon[i];
      const Point& b = polygon[next(i, polygon.size())];
      if (a == b) continue;
      edges[count] = {a, b};
      boxes[count++] = boxOf(a, b);
    }
    if (count < 4) return false;
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        if (boxes[i].overlaps(boxes[j]) && edgesCross(edges[i].first, edges[i].second, edges[j].first, edges[j].second)) return true;
      }
    }
    return false;
  }
  std::vector<std::pair<Point, Point>> edges;
  edges.reserve(polygon.size());
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[next(i, polygon.size())];
    if (a != b) edges.emplace_back(a, b);
  }
  if (edges.size() < 4) return false;
  std::vector<Box> boxes;
  boxes.reserve(edges.size());
  for (const auto& [a, b] : edges) boxes.push_back(boxOf(a, b));
  // A sweep along x: only edges whose boxes overlap can meet.
  std::vector<std::size_t> order(edges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return boxes[l].minX < boxes[r].minX; });
  for (std::size_t oi = 0; oi < order.size(); ++oi) {
    for (std::size_t oj = oi + 1; oj < order.size() && boxes[order[oj]].minX <= boxes[order[oi]].maxX; ++oj) {
      const std::size_t i = std::min(order[oi], order[oj]);
      const std::size_t j = std::max(order[oi], order[oj]);
      if (boxes[i].overlaps(boxes[j]) && edgesCross(edges[i].first, edges[i].second, edges[j].first, edges[j].second)) return true;
    }
  }
  return false;
}

std::vector<Segment> splitSegments(const std::vector<Polygon>& polygons) {
  std::vector<Segment> segments;
  std::size_t edgeCount = 0;
  for (const Polygon& polygon : polygons) edgeCount += polygon.size();
  segments.reserve(edgeCount);
  for (std::size_t owner = 0; owner < polygons.size(); ++owner) {
    const Polygon& polygon = polygons[owner];
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Point& a = polygon[i];
      const Point& b = polygon[next(i, polygon.size())];
      if (a != b) segments.push_back({a, b, owner});
    }
  }
  std::vector<Box> boxes;
  std::vector<char> level;
  boxes.reserve(segments.size());
  level.reserve(segments.size());
  for (const Segment& s : segments) {
    boxes.push_back(boxOf(s.a, s.b));
    level.push_back(s.a.x == s.b.x || s.a.y == s.b.y);
  }

  std::vector<std::pair<std::size_t, Point>> cuts;
  auto addCuts = [&](std::size_t i, std::size_t j, const Point* points, int count) {
    // A cut at a segment's own end point adds no piece; touching cells meet only there.
    for (int k = 0; k < count; ++k) {
      const Point& p = points[k];
      if (p != segments[i].a && p != segments[i].b) cuts.emplace_back(i, p);
      if (p != segments[j].a && p != segments[j].b) cuts.emplace_back(j, p);
    }
  };
  const BoxGrid grid(boxes, &level);
  if (withinLimit(polygons)) {
    grid.forEachOverlappingPair([&](std::size_t i, std::size_t j) {
      const Segment& si = segments[i];
      const Segment& sj = segments[j];
      if (si.owner == sj.owner || meetOnlyAtEnds<std::int64_t>(si, sj) || apart(si, sj)) return;
      Point points[4];
      addCuts(i, j, points, meetIn<std::int64_t>(si.a, si.b, sj.a, sj.b, points));
    });
  } else {
    grid.forEachOverlappingPair([&](std::size_t i, std::size_t j) {
      const Segment& si = segments[i];
      const Segment& sj = segments[j];
      if (si.owner == sj.owner || meetOnlyAtEnds<Wide>(si, sj)) return;
      Point points[4];
      addCuts(i, j, points, meet(si.a, si.b, sj.a, sj.b, points));
    });
  }
  // The cut points of a segment form a set; ordering them by position first makes the pieces
  // independent of the order in which the pairs were found.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  std::vector<Segment> pieces;
  pieces.reserve(segments.size() + cuts.size());
  std::vector<Point> points;
  std::vector<std::pair<Wide, std::size_t>> keys;
  std::size_t next = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    points.assign(1, segment.a);
    for (; next < cuts.size() && cuts[next].first == s; ++next) points.push_back(cuts[next].second);
    points.push_back(segment.b);
    if (points.size() == 2) {
      pieces.push_back(segment);
      continue;
    }
    const Wide dx = Wide(segment.b.x) - segment.a.x;
    const Wide dy = Wide(segment.b.y) - segment.a.y;
    keys.clear();
    for (std::size_t k = 0; k < points.size(); ++k) {
      keys.emplace_back((Wide(points[k].x) - segment.a.x) * dx + (Wide(points[k].y) - segment.a.y) * dy, k);
    }
    // Sorting by (key, position in the list) is the stable sort by key.
    std::sort(keys.begin(), keys.end());
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
      const Point& from = points[keys[k].second];
      const Point& to = points[keys[k + 1].second];
      if (from != to) pieces.push_back({from, to, segment.owner});
    }
  }
  return pieces;
}

std::vector<Segment> cancelCoincident(const std::vector<Segment>& segments) {
  // The segments are grouped by line in one pass through an open-addressing table (most lines
  // of touching cells cancel, so only the few survivors need sorting). Per line: the net
  // direction, and the representative, the first segment replaced by every later one of the
  // same direction.
  struct Group {
    Line line;
    int net = 0;
    int direction = 0;  // of the representative
    std::size_t owner = 0;
  };
  std::vector<Group> groups;
  groups.reserve(segments.size());
  std::size_t capacity = 16;
  while (capacity < 2 * segments.size()) capacity *= 2;
  constexpr std::size_t kEmpty = ~std::size_t{0};
  std::vector<std::size_t> table(capacity, kEmpty);
  const std::hash<Line> hasher;
  for (const Segment& s : segments) {
    const bool forward = s.a < s.b;
    const Line line = forward ? Line{s.a, s.b} : Line{s.b, s.a};
    const int direction = forward ? 1 : -1;
    std::size_t slot = hasher(line) & (capacity - 1);
    while (table[slot] != kEmpty && groups[table[slot]].line != line) slot = (slot + 1) & (capacity - 1);
    if (table[slot] == kEmpty) {
      table[slot] = groups.size();
      groups.push_back({line, direction, direction, s.owner});
      continue;
    }
    Group& group = groups[table[slot]];
    group.net += direction;
    if (direction == group.direction) group.owner = s.owner;
  }
  std::vector<const Group*> remaining;
  for (const Group& group : groups) {
    if (group.net != 0) remaining.push_back(&group);
  }
  std::sort(remaining.begin(), remaining.end(), [](const Group* l, const Group* r) { return l->line < r->line; });
  std::vector<Segment> result;
  result.reserve(remaining.size());
  for (const Group* group : remaining) {
    if (group->net > 0) result.push_back({group->line.a, group->line.b, group->owner});
    if (group->net < 0) result.push_back({group->line.b, group->line.a, group->owner});
  }
  return result;
}

std::optional<std::vector<Polygon>> assembleLoops(const std::vector<Segment>& segments) {
  // The start map: segment indices ordered by start point, then input order.
  std::vector<std::size_t> byStart(segments.size());
  for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
  std::sort(byStart.begin(), byStart.end(), [&](std::size_t l, std::size_t r) {
    if (segments[l].a != segments[r].a) return segments[l].a < segments[r].a;
    return l < r;
  });
  auto startingAt = [&](const Point& p) {
    return std::equal_range(byStart.begin(), byStart.end(), p, [&](const auto& l, const auto& r) {
      if constexpr (std::is_same_v<std::decay_t<decltype(l)>, Point>) {
        return l < segments[r].a;
      } else {
        return segments[l].a < r;
      }
    });
  };

  std::vector<char> used(segments.size(), 0);
  std::vector<Polygon> loops;
  for (std::size_t first = 0; first < segments.size(); ++first) {
    if (used[first]) continue;
    Polygon loop;
    std::size_t current = first;
    for (;;) {
      used[current] = 1;
      const Segment& s = segments[current];
      loop.push_back(s.a);
      const auto [from, to] = startingAt(s.b);
      if (from == to) break;
      const double back = std::atan2(double(s.b.y) - double(s.a.y), double(s.b.x) - double(s.a.x)) + std::numbers::pi;
      std::optional<std::size_t> best;
      double bestAngle = 0.0;
      for (auto it = from; it != to; ++it) {
        const std::size_t c = *it;
        if (used[c]) continue;
        const Segment& candidate = segments[c];
        double angle = std::atan2(double(candidate.b.y) - double(candidate.a.y), double(candidate.b.x) - double(candidate.a.x)) - back;
        while (angle <= 0.0) angle += kTwoPi;
        while (angle > kTwoPi) angle -= kTwoPi;
        if (!best || angle > bestAngle) {
          best = c;
          bestAngle = angle;
        }
      }
      if (!best) break;
      current = *best;
    }
    if (loop.size() < 3) continue;
    if (segments[current].b != loop.front()) return std::nullopt;
    loops.push_back(std::move(loop));
  }
  if (loops.empty()) return std::nullopt;
  return loops;
}

bool isNearEdge(double x, double y, const Polygon& polygon) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    if (nearEdge(x, y, polygon[i], polygon[next(i, polygon.size())])) return true;
  }
  return false;
}

int windingNumber(double x, double y, const Polygon& polygon) {
  int winding = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) winding += edgeWinding(x, y, polygon[i], polygon[next(i, polygon.size())]);
  return winding;
}

std::int64_t toFontUnits(std::int64_t value) {
  // Computed on the magnitude as unsigned, so the extreme values cannot overflow.
  const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
  const std::int64_t units = std::int64_t((magnitude >> 6) + ((magnitude & 63) >= 32 ? 1 : 0));
  return value < 0 ? -units : units;
}

std::optional<Contours> unite(const Contours& contours, int steps) {
  const std::vector<Polygon> polygons = flattenAll(contours, steps);
  if (polygons.empty()) return Contours{};
  if (polygons.size() == 1) return contours;
  if (!withinLimit(polygons)) return std::nullopt;
  if (!sameOrientation(polygons)) return std::nullopt;
  for (const Polygon& polygon : polygons) {
    if (selfIntersects(polygon)) return std::nullopt;
  }

  const std::vector<Segment> segments = cancelCoincident(splitSegments(polygons));
  const std::vector<Box> reach = reachBoxes(polygons);
  const BoxGrid grid(reach);
  const InsideRule rule(polygons);
  std::vector<Segment> kept;
  for (const Segment& s : segments) {
    const double mx = (double(s.a.x) + double(s.b.x)) / 2.0;
    const double my = (double(s.a.y) + double(s.b.y)) / 2.0;
    bool inside = false;
    grid.forEachBoxAt(mx, my, [&](std::size_t k) {
      inside = k != s.owner && rule.strictlyInside(k, mx, my);
      return inside;
    });
    if (!inside) kept.push_back(s);
  }
  if (kept.empty()) return std::nullopt;
  return toContours(assembleLoops(kept));
}

std::optional<Contours> subtract(const Contours& a, const Contours& b, int steps) {
  std::vector<Polygon> polygons = flattenAll(a, steps);
  const std::size_t countA = polygons.size();
  if (countA == 0) return Contours{};
  std::vector<Polygon> polygonsB = flattenAll(b, steps);
  if (polygonsB.empty()) return a;
  for (Polygon& polygon : polygonsB) polygons.push_back(std::move(polygon));
  if (!withinLimit(polygons)) return std::nullopt;
  if (!sameOrientation(polygons)) return std::nullopt;

  const std::vector<Segment> segments = splitSegments(polygons);
  const std::vector<Box> reach = reachBoxes(polygons);
  const BoxGrid grid(reach);
  const InsideRule rule(polygons);
  std::vector<Segment> kept;
  for (const Segment& s : segments) {
    const double mx = (double(s.a.x) + double(s.b.x)) / 2.0;
    const double my = (double(s.a.y) + double(s.b.y)) / 2.0;
    if (s.owner < countA) {
      // An edge of a goes unless it lies inside b, away from b's edges.
      bool woundByB = false;
      bool nearB = false;
      grid.forEachBoxAt(mx, my, [&](std::size_t k) {
        if (k < countA) return false;
        nearB = nearB || rule.near(k, mx, my);
        woundByB = woundByB || rule.winding(k, mx, my) != 0;
        return nearB;
      });
      if (!(woundByB && !nearB)) kept.push_back(s);
    } else {
      // An edge of b becomes a reversed edge of the result where it lies inside or on a and
      // inside no other polygon of b.
      bool touchesA = false;
      bool insideOtherB = false;
      grid.forEachBoxAt(mx, my, [&](std::size_t k) {
        if (k < countA) {
          touchesA = touchesA || rule.winding(k, mx, my) != 0 || rule.near(k, mx, my);
        } else if (k != s.owner) {
          insideOtherB = insideOtherB || rule.strictlyInside(k, mx, my);
        }
        return insideOtherB;
      });
      if (touchesA && !insideOtherB) kept.push_back({s.b, s.a, s.owner});
    }
  }
  const std::vector<Segment> cancelled = cancelCoincident(kept);
  if (cancelled.empty()) return std::nullopt;
  return toContours(assembleLoops(cancelled));
}

}  // namespace kadrill::PolygonUnion
