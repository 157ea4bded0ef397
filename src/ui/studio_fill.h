#pragma once
// A plain area filled with one studio colour: the window background behind whole screens, the
// panel colour of side panels. It repaints when the palette changes.

#include <QWidget>

#include "ui/studio_colors.h"

namespace kadrill {

class StudioFill : public QWidget {
  Q_OBJECT

 public:
  explicit StudioFill(StudioColor color, QWidget* parent = nullptr);
  StudioColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  StudioColor color_;
};

}  // namespace kadrill
