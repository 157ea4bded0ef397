#pragma once
// A rounded rectangle on the studio's control colour, behind a row or a snippet of the app's
// sheets.

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "ui/studio_colors.h"

namespace kadrill {

class RoundedControlBox : public QWidget {
 public:
  RoundedControlBox(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(shape, studioColor(StudioColor::control, palette()));
  }

 private:
  double radius_;
};

}  // namespace kadrill
