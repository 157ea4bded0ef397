/*
 * Draws a font's grid lines as a small fixed-size picture from its own copy of the font. setFont
 * replaces the copy and schedules a repaint, and paintEvent works the lines out again for the
 * widget's size.
 */
#include "screens/font_settings/grid_shape_summary_view.h"

#include <QPainter>
#include <QPainterPath>

#include "screens/font_settings/font_settings_rules.h"
#include "ui/studio_colors.h"

namespace kadrill {

GridShapeSummaryView::GridShapeSummaryView(PixelFontDocument font, QWidget* parent) : QWidget(parent), font_(std::move(font)) {
  setFixedSize(54, 62);
}

void GridShapeSummaryView::setFont(const PixelFontDocument& font) {
  font_ = font;
  update();
}

void GridShapeSummaryView::paintEvent(QPaintEvent*) {
  const font_settings::GridShapeLines lines = font_settings::gridShapeLines(font_, width(), height());
  QPainterPath path;
  // Each line starts with its own moveTo, so separate lines are not joined, and one stroke paints
  // them all.
  for (const auto* list : {&lines.vertical, &lines.horizontal}) {
    for (const font_settings::Line& line : *list) {
      path.moveTo(line.x1, line.y1);
      path.lineTo(line.x2, line.y2);
    }
  }
  if (path.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour = studioForeground(StudioForeground::secondary, palette());
  // The factor multiplies the opacity the palette colour already has.
  colour.setAlphaF(colour.alphaF() * 0.6f);
  painter.strokePath(path, QPen(colour, 0.75));
}

}  // namespace kadrill

#include "moc_grid_shape_summary_view.cpp"
