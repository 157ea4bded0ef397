/*
 * Fills its whole area with one palette-dependent colour and asks for a repaint when the palette
 * changes.
 */
#include "ui/studio_fill.h"

#include <QEvent>
#include <QPainter>

namespace kadrill {

// Qt does not erase the area first, so paintEvent must cover all of it opaquely.
StudioFill::StudioFill(StudioColor color, QWidget* parent) : QWidget(parent), color_(color) { setAttribute(Qt::WA_OpaquePaintEvent); }

void StudioFill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioColor(color_, palette()));
}

void StudioFill::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

}  // namespace kadrill

#include "moc_studio_fill.cpp"
