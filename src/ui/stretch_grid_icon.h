#pragma once
// The stretch grid tool's icon: a tiny grid whose columns and rows are as wide as their weights,
// with the cell of the second column and third row filled.

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <QWidget>
#include <vector>

namespace kadrill {

class StretchGridIcon : public QWidget {
  Q_OBJECT

 public:
  StretchGridIcon(QColor color, std::vector<double> columns, std::vector<double> rows, QWidget* parent = nullptr);

  // The grid lines along one axis: `start`, then each weight's share of `length` added in turn,
  // ending at start + length. Weights that do not sum to a positive number give the two outer
  // lines only.
  static std::vector<double> linePositions(const std::vector<double>& weights, double start, double length);
  // Draws the icon into (0, 0, size): the lines 1 pixel inside the edges, 1.3 wide, and the
  // highlighted cell at 55 % opacity. Without a second column and a third row, or without
  // positive sums, only the lines are drawn.
  static void draw(QPainter& painter, QSizeF size, const QColor& color, const std::vector<double>& columns,
                   const std::vector<double>& rows);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  std::vector<double> columns_;
  std::vector<double> rows_;
};

}  // namespace kadrill
