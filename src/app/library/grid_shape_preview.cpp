/*
 * Draws a cell grid as a board and keeps a caption beneath it in step. The preview's setGrid
 * passes its numbers to the canvas and rewrites the caption; the canvas stores them and asks for a
 * repaint. Pixel positions are not stored: each paint computes them from the stored grid and the
 * widget's present size, so a resize needs no extra handling.
 */
#include "app/library/grid_shape_preview.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/library/library_texts.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

GridShapeCanvas::GridShapeCanvas(double maxHeight, QWidget* parent) : QWidget(parent) {
  // The cast drops the fraction: a maxHeight of 120.9 gives 120 pixels.
  setFixedHeight(static_cast<int>(maxHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Names the canvas from the member defaults, so a screen reader has a text even before the first
  // setGrid.
  setAccessibleName(QString::fromStdString(gridPreviewLabel(width_, height_, descenders_)));
}

void GridShapeCanvas::setGrid(int width, int height, int descenders) {
  width_ = width;
  height_ = height;
  descenders_ = descenders;
  setAccessibleName(QString::fromStdString(gridPreviewLabel(width, height, descenders)));
  update();
}

void GridShapeCanvas::paintEvent(QPaintEvent*) {
  // width_ and height_ count cells, while width() and height() are the widget's pixels.
  const auto g = GridPreviewGeometry::compute(width_, height_, descenders_, width(), height());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(g.left, g.top, g.gridWidth, g.gridHeight), Qt::black);
  if (descenders_ > 0) painter.fillRect(QRectF(g.left, g.baseline, g.gridWidth, descenders_ * g.cell), QColor::fromRgbF(1, 1, 1, 0.14f));
  QPainterPath lines;
  // The bound is inclusive because the closing edge needs a line too: 8 columns take 9 lines.
  for (int i = 0; i <= width_; ++i) {
    lines.moveTo(g.left + i * g.cell, g.top);
    lines.lineTo(g.left + i * g.cell, g.top + g.gridHeight);
  }
  for (int j = 0; j <= height_; ++j) {
    lines.moveTo(g.left, g.top + j * g.cell);
    lines.lineTo(g.left + g.gridWidth, g.top + j * g.cell);
  }
  // Stroking one path blends the translucent white once, so crossings are no brighter than the
  // lines.
  painter.strokePath(lines, QPen(QColor::fromRgbF(1, 1, 1, 0.22f), 1));
  painter.setPen(QPen(QColor::fromRgbF(1, 0, 0, 0.8f), 2));
  painter.drawLine(QPointF(g.left, g.baseline), QPointF(g.left + g.gridWidth, g.baseline));
}

GridShapePreview::GridShapePreview(int width, int height, int descenders, double maxHeight, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  canvas_ = new GridShapeCanvas(maxHeight, this);
  caption_ = plainLabel(this);
  caption_->setFont(studioFont(TextStyle::footnote));
  caption_->setAlignment(Qt::AlignHCenter);
  caption_->setWordWrap(true);
  followShade(caption_, StudioForeground::secondary);
  column->addWidget(canvas_);
  column->addWidget(caption_);
  // Must come after both children exist, since setGrid uses canvas_ and caption_ unchecked.
  setGrid(width, height, descenders);
}

void GridShapePreview::setGrid(int width, int height, int descenders) {
  canvas_->setGrid(width, height, descenders);
  caption_->setText(QString::fromStdString(gridPreviewCaption(descenders)));
}

}  // namespace kadrill

#include "moc_grid_shape_preview.cpp"
