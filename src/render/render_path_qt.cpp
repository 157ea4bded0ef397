/*
 * Replays the elements in their stored order into a Qt painter path, whose own current point
 * follows along, so lines after a close continue from the subpath's start.
 */
#include "render/render_path_qt.h"

namespace kadrill {

QPainterPath toQPainterPath(const RenderPath& path) {
  QPainterPath result;
  // Qt defaults to the odd-even rule, which would leave holes where subpaths turning the same way
  // overlap.
  result.setFillRule(Qt::WindingFill);
  const auto q = [](PointF p) { return QPointF(p.x, p.y); };
  for (const RenderPath::Element& element : path.elements()) {
    switch (element.verb) {
      case RenderPath::Verb::move:
        result.moveTo(q(element.points[0]));
        break;
      case RenderPath::Verb::line:
        result.lineTo(q(element.points[0]));
        break;
      case RenderPath::Verb::quad:
        result.quadTo(q(element.points[0]), q(element.points[1]));
        break;
      case RenderPath::Verb::cubic:
        result.cubicTo(q(element.points[0]), q(element.points[1]), q(element.points[2]));
        break;
      case RenderPath::Verb::close:
        result.closeSubpath();
        break;
    }
  }
  return result;
}

}  // namespace kadrill
