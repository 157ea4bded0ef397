#include "ui/item_focus.h"

#include <QPainter>
#include <QPen>

namespace kadrill {

void paintItemFocus(QPainter& painter, const QPainterPath& shape, const QPalette& palette, double scale) {
  const double unit = scale > 0 ? 1 / scale : 1;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // A thin line of the highlighted text's colour under the ring keeps it clear on ink of the
  // highlight's own hue.
  painter.setPen(QPen(palette.color(QPalette::Active, QPalette::HighlightedText), 4 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(shape);
  painter.setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 2.5 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(shape);
  painter.restore();
}

}  // namespace kadrill
