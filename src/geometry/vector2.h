#pragma once
// The small vector the outline stages compute with between integer points: directions, normals,
// offsets and curve points in font units, as doubles, before they are rounded back to points.

#include <cmath>

#include "geometry/outline_point.h"

namespace kadrill::OutlineBuilder {

struct Vector2 {
  double x = 0;
  double y = 0;
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(Vector2 a, double s) { return {a.x * s, a.y * s}; }
inline double length(Vector2 v) { return std::hypot(v.x, v.y); }
inline Vector2 toVector2(const OutlinePoint& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// The unit vector from one point towards another; (0, 0) where the two (nearly) coincide. Built
// fonts depend on its last bits: the length is std::hypot's and each component is divided by it
// (a product with the reciprocal, or a length from std::sqrt, can differ in the last bit and move
// a rounded point).
inline Vector2 unitDirection(const OutlinePoint& from, const OutlinePoint& to) {
  const double dx = static_cast<double>(to.x) - static_cast<double>(from.x);
  const double dy = static_cast<double>(to.y) - static_cast<double>(from.y);
  const double l = std::hypot(dx, dy);
  if (l < 1e-9) return {};
  return {dx / l, dy / l};
}

}  // namespace kadrill::OutlineBuilder
