/*
 * Builds a path by appending verbs to one flat element list while tracking the current point and
 * the start of the open subpath. Rectangles and arcs go through the same primitive calls, so those
 * two points stay in step with the list whichever method drew last. Because a line or curve
 * without a current point first writes a move, a non-empty list starts with a move. The readers at
 * the end walk that list and leave the path unchanged.
 */
#include "render/render_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kadrill {

namespace {

// Control-point reach of a cubic quarter circle of radius 1.
constexpr double quarterArcReach = 0.5522847498307936;

PointF lerp(PointF a, PointF b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

void RenderPath::ensureStarted(PointF p) {
  // A curve passes its first control here, so a curve that opens a path has its start and first
  // control at the same place.
  if (!current_) moveTo(p);
}

void RenderPath::moveTo(PointF p) {
  elements_.push_back({Verb::move, {p, {}, {}}});
  current_ = p;
  subpathStart_ = p;
}

void RenderPath::lineTo(PointF p) {
  ensureStarted(p);
  elements_.push_back({Verb::line, {p, {}, {}}});
  current_ = p;
}

void RenderPath::quadTo(PointF control, PointF end) {
  ensureStarted(control);
  elements_.push_back({Verb::quad, {control, end, {}}});
  current_ = end;
}

void RenderPath::cubicTo(PointF control1, PointF control2, PointF end) {
  ensureStarted(control1);
  elements_.push_back({Verb::cubic, {control1, control2, end}});
  current_ = end;
}

void RenderPath::closeSubpath() {
  if (!current_) return;
  elements_.push_back({Verb::close, {}});
  // No move is written for the return, so a line added next follows the close directly and readers
  // must resume from the subpath's start themselves.
  current_ = subpathStart_;
}

void RenderPath::addRect(const RectF& rect) {
  moveTo({rect.minX(), rect.minY()});
  lineTo({rect.maxX(), rect.minY()});
  lineTo({rect.maxX(), rect.maxY()});
  lineTo({rect.minX(), rect.maxY()});
  closeSubpath();
}

void RenderPath::addRoundedRect(const RectF& rect, double radius) {
  // A radius of 10 on a 30 by 12 rectangle is limited to 6, which makes each short side one
  // continuous half circle.
  const double r = std::min({radius, rect.width / 2, rect.height / 2});
  // Written as a negation so that a NaN radius also falls back to the plain rectangle.
  if (!(r > 0)) {
    addRect(rect);
    return;
  }
  // Each control sits r - k from the corner along its edge: with r = 10, k is about 5.52 and the
  // distance about 4.48.
  const double k = r * quarterArcReach;
  const double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
  moveTo({x0, y0 + r});
  cubicTo({x0, y0 + r - k}, {x0 + r - k, y0}, {x0 + r, y0});
  lineTo({x1 - r, y0});
  cubicTo({x1 - r + k, y0}, {x1, y0 + r - k}, {x1, y0 + r});
  lineTo({x1, y1 - r});
  cubicTo({x1, y1 - r + k}, {x1 - r + k, y1}, {x1 - r, y1});
  lineTo({x0 + r, y1});
  cubicTo({x0 + r - k, y1}, {x0, y1 - r + k}, {x0, y1 - r});
  closeSubpath();
}

void RenderPath::addArc(PointF centre, double radius, double startAngle, double endAngle) {
  const auto at = [&](double angle) { return PointF{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}; };
  const PointF start = at(startAngle);
  if (current_) {
    // The arc usually starts where the path already is; a rounding difference adds no line.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(radius));
    if (std::abs(current_->x - start.x) > tolerance || std::abs(current_->y - start.y) > tolerance) lineTo(start);
  } else {
    moveTo(start);
  }
  const double sweep = endAngle - startAngle;
  // Without a positive sweep and radius only the move or joining line above remains; the current
  // point is then at the arc's start.
  if (!(sweep > 0) || !(radius > 0)) return;
  // The small subtraction keeps a rounding excess from adding a piece, so a half turn stays at 2.
  // A sweep of 135 degrees gives ceil(1.5) = 2 pieces of 67.5 degrees.
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Reach of the controls for one piece of `step` radians.
  const double reach = 4.0 / 3.0 * std::tan(step / 4) * radius;
  for (int i = 0; i < pieces; ++i) {
    const double a0 = startAngle + step * i;
    const double a1 = a0 + step;
    const PointF p0 = at(a0);
    const PointF p1 = at(a1);
    // The direction of travel at angle a is (-sin a, cos a): the first control lies ahead of the
    // piece's start, the second behind its end, so neighbouring pieces join smoothly.
    const PointF c0{p0.x - reach * std::sin(a0), p0.y + reach * std::cos(a0)};
    const PointF c1{p1.x + reach * std::sin(a1), p1.y - reach * std::cos(a1)};
    cubicTo(c0, c1, p1);
  }
}

void RenderPath::addPath(const RenderPath& other) {
  // Replaying through the drawing methods, instead of copying elements, leaves the current point
  // and subpath start where the other path's last drawing put them.
  for (const Element& element : other.elements_) {
    switch (element.verb) {
      case Verb::move:
        moveTo(element.points[0]);
        break;
      case Verb::line:
        lineTo(element.points[0]);
        break;
      case Verb::quad:
        quadTo(element.points[0], element.points[1]);
        break;
      case Verb::cubic:
        cubicTo(element.points[0], element.points[1], element.points[2]);
        break;
      case Verb::close:
        closeSubpath();
        break;
    }
  }
}

RenderPath RenderPath::transformed(const Affine2D& transform) const {
  if (transform.isIdentity()) return *this;
  RenderPath result = *this;
  for (Element& element : result.elements_) {
    for (PointF& point : element.points) point = transform.map(point);
  }
  // These move with the elements; otherwise a line or close added to the result would continue
  // from the unmapped position.
  if (result.current_) result.current_ = transform.map(*result.current_);
  if (result.subpathStart_) result.subpathStart_ = transform.map(*result.subpathStart_);
  return result;
}

std::optional<RectF> RenderPath::controlBounds() const {
  std::optional<RectF> bounds;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Element& element : elements_) {
    // Unused point slots usually hold zeros, and counting them would stretch the bounds to the
    // origin.
    const int count = element.verb == Verb::close ? 0 : element.verb == Verb::quad ? 2 : element.verb == Verb::cubic ? 3 : 1;
    for (int i = 0; i < count; ++i) {
      const PointF p = element.points[i];
      if (!bounds) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        // Only marks that a point has been seen; the real rectangle is filled in after the loop.
        bounds = RectF{};
      }
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  if (bounds) bounds = RectF{x0, y0, x1 - x0, y1 - y0};
  return bounds;
}

std::vector<std::vector<PointF>> RenderPath::polygons(int curveSteps) const {
  const int steps = std::max(1, curveSteps);
  std::vector<std::vector<PointF>> result;
  std::vector<PointF> polygon;
  // Ends the polygon being collected. The clear also gives the moved-from vector a known empty
  // state before it is reused.
  const auto finish = [&] {
    if (polygon.size() >= 3) result.push_back(std::move(polygon));
    polygon.clear();
  };
  for (const Element& element : elements_) {
    switch (element.verb) {
      case Verb::move:
        finish();
        polygon.push_back(element.points[0]);
        break;
      case Verb::line:
        polygon.push_back(element.points[0]);
        break;
      case Verb::quad: {
        const PointF p0 = polygon.empty() ? element.points[0] : polygon.back();
        // Starts at 1 because the curve's start is already the polygon's last point.
        for (int i = 1; i <= steps; ++i) {
          const double t = static_cast<double>(i) / steps;
          // Repeated interpolation gives the point on the curve: from (0,0) with control (2,4) and
          // end (4,0), t = 0.5 blends (1,2) and (3,2) into (2,2).
          polygon.push_back(lerp(lerp(p0, element.points[0], t), lerp(element.points[0], element.points[1], t), t));
        }
        break;
      }
      case Verb::cubic: {
        const PointF p0 = polygon.empty() ? element.points[0] : polygon.back();
        for (int i = 1; i <= steps; ++i) {
          const double t = static_cast<double>(i) / steps;
          const PointF a = lerp(p0, element.points[0], t);
          const PointF b = lerp(element.points[0], element.points[1], t);
          const PointF c = lerp(element.points[1], element.points[2], t);
          polygon.push_back(lerp(lerp(a, b, t), lerp(b, c, t), t));
        }
        break;
      }
      case Verb::close: {
        // Read before finish empties the polygon. If a move follows, this lone point is dropped by
        // the next finish.
        const PointF start = polygon.empty() ? PointF{} : polygon.front();
        finish();
        // A drawing after a close continues from the subpath's start.
        polygon.push_back(start);
        break;
      }
    }
  }
  finish();
  // A lone start point left after the last close is no polygon.
  return result;
}

}  // namespace kadrill
