/*
 * Draws a small grid whose spacing follows two lists of weights. paintEvent hands the stored
 * colour and weights to the static draw, which has linePositions turn each list into coordinates,
 * strokes all the lines as one path and tints one cell. Both statics work from their arguments
 * alone, so the icon can be drawn without a widget.
 */
#include "ui/stretch_grid_icon.h"

#include <QPainterPath>
#include <cmath>
#include <numeric>

namespace kadrill {

StretchGridIcon::StretchGridIcon(QColor color, std::vector<double> columns, std::vector<double> rows, QWidget* parent)
    : QWidget(parent), color_(color), columns_(std::move(columns)), rows_(std::move(rows)) {
  // A picture only: assistive technologies read the tool's button, not its icon.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<double> StretchGridIcon::linePositions(const std::vector<double>& weights, double start, double length) {
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  // Negated so that a NaN total fails the test too; dividing by it would spoil the positions.
  if (!(total > 0) || !std::isfinite(total)) return {start, start + length};
  std::vector<double> positions{start};
  double running = start;
  for (double weight : weights) {
    // Weights 1, 2, 1 from 1 over a length of 16 give 1, 5, 13, 17.
    running += weight * length / total;
    positions.push_back(running);
  }
  return positions;
}

void StretchGridIcon::draw(QPainter& painter, QSizeF size, const QColor& color, const std::vector<double>& columns,
                           const std::vector<double>& rows) {
  const QRectF box = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
  const std::vector<double> xs = linePositions(columns, box.left(), box.width());
  const std::vector<double> ys = linePositions(rows, box.top(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath lines;
  for (double x : xs) {
    lines.moveTo(x, box.top());
    lines.lineTo(x, box.bottom());
  }
  for (double y : ys) {
    lines.moveTo(box.left(), y);
    lines.lineTo(box.right(), y);
  }
  painter.strokePath(lines, QPen(color, 1.3));
  // n weights give n + 1 lines, so a second column needs three xs and a third row four ys.
  if (xs.size() > 2 && ys.size() > 3) {
    QColor fill = color;
    fill.setAlphaF(fill.alphaF() * 0.55f);
    painter.fillRect(QRectF(QPointF(xs[1], ys[2]), QPointF(xs[2], ys[3])), fill);
  }
  painter.restore();
}

void StretchGridIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(painter, QSizeF(size()), color_, columns_, rows_);
}

}  // namespace kadrill

#include "moc_stretch_grid_icon.cpp"
