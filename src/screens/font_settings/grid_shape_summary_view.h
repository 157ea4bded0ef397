#pragma once
// A small drawing of the font's cell grid in its laid-out proportions: wider columns, taller
// rows, gaps and margins as lines only.

#include <QWidget>

#include "model/pixel_font_document.h"

namespace kadrill {

class GridShapeSummaryView : public QWidget {
  Q_OBJECT

 public:
  explicit GridShapeSummaryView(PixelFontDocument font, QWidget* parent = nullptr);
  void setFont(const PixelFontDocument& font);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PixelFontDocument font_;
};

}  // namespace kadrill
