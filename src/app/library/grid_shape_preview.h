#pragma once
// The proportions of a cell grid before the font exists: the cells as a black board with faint
// lines, the baseline in red and the rows below it shaded, with one sentence under it.

#include <QWidget>

class QLabel;

namespace kadrill {

// The drawing alone, exactly `maxHeight` high and as wide as it is given.
class GridShapeCanvas : public QWidget {
  Q_OBJECT

 public:
  GridShapeCanvas(double maxHeight, QWidget* parent = nullptr);
  void setGrid(int width, int height, int descenders);
  int gridWidth() const { return width_; }
  int gridHeight() const { return height_; }
  int descenders() const { return descenders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int width_ = 8;
  int height_ = 11;
  int descenders_ = 2;
};

class GridShapePreview : public QWidget {
  Q_OBJECT

 public:
  GridShapePreview(int width, int height, int descenders, double maxHeight, QWidget* parent = nullptr);
  void setGrid(int width, int height, int descenders);
  GridShapeCanvas* canvas() const { return canvas_; }
  QLabel* caption() const { return caption_; }

 private:
  GridShapeCanvas* canvas_ = nullptr;
  QLabel* caption_ = nullptr;
};

}  // namespace kadrill
