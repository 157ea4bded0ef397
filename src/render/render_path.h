#pragma once
// The screen renderer's path value: a list of subpaths made of moves, lines, quadratic and cubic
// curves and closes, in points with y downward. Rectangles, rounded rectangles and circular arcs
// are written into it as lines and cubic curves when they are added, so a path is only ever
// those five verbs. Paths are plain values: copied, compared, transformed and flattened without
// any window system; the Qt converter lives in render_path_qt.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kadrill {

struct PointF {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// A rectangle by its top-left corner and size; min/max/mid name its edges and centre lines (y
// downward, so minY is the top edge).
struct RectF {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

// x′ = a·x + c·y + tx, y′ = b·x + d·y + ty.
struct Affine2D {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static Affine2D identity() { return {}; }
  static Affine2D translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine2D scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  bool isIdentity() const { return *this == Affine2D{}; }
  PointF map(PointF p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  friend bool operator==(const Affine2D&, const Affine2D&) = default;
};

class RenderPath {
 public:
  enum class Verb : std::uint8_t { move, line, quad, cubic, close };

  // One verb with its points: none for close, one for move and line, two for a quadratic curve
  // (control, end) and three for a cubic one (two controls, end).
  struct Element {
    Verb verb = Verb::move;
    PointF points[3] = {};
    friend bool operator==(const Element&, const Element&) = default;
  };

  void moveTo(PointF p);
  // A line or curve without a current point starts a subpath at its first point.
  void lineTo(PointF p);
  void quadTo(PointF control, PointF end);
  void cubicTo(PointF control1, PointF control2, PointF end);
  // Closes the current subpath; the current point returns to its start.
  void closeSubpath();

  // A closed subpath around the rectangle, clockwise on screen from the top-left corner.
  void addRect(const RectF& rect);
  // A closed rounded rectangle, clockwise on screen, its corners smooth curves of the given
  // radius (limited to half the shorter side) that stay inside the rectangle. A radius of 0 or
  // less adds the plain rectangle.
  void addRoundedRect(const RectF& rect, double radius);
  // A circular arc around the centre from one angle to a larger one; angles run from +x toward
  // +y, so with y downward they turn clockwise on screen. The arc is joined to the current point
  // by a line (or starts a subpath when there is none) and is written as cubic curves of at most
  // a quarter turn each.
  void addArc(PointF centre, double radius, double startAngle, double endAngle);
  // Every subpath of the other path appended.
  void addPath(const RenderPath& other);

  // Every point mapped by the transform.
  RenderPath transformed(const Affine2D& transform) const;

  // Room for this many elements, so a path built in a loop grows once.
  void reserve(std::size_t elements) { elements_.reserve(elements); }

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // The smallest rectangle holding every point, control points included; absent when empty.
  std::optional<RectF> controlBounds() const;
  // Every subpath as a closed polygon, curves split into `curveSteps` chords each; subpaths of
  // fewer than 3 points are left out.
  std::vector<std::vector<PointF>> polygons(int curveSteps = 16) const;

  friend bool operator==(const RenderPath&, const RenderPath&) = default;

 private:
  void ensureStarted(PointF p);
  std::vector<Element> elements_;
  std::optional<PointF> current_;
  std::optional<PointF> subpathStart_;
};

}  // namespace kadrill
