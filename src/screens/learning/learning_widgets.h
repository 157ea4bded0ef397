#pragma once
// Small pieces the learning screens share: labels in the studio type, symbol icons that keep
// their frame when the symbol is unknown, rounded panels and the live figures.

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "screens/learning/learning_content.h"
#include "ui/live_shade.h"
#include "ui/studio_colors.h"

namespace kadrill::learning_ui {

enum class Shade { primary, secondary, accent, white };

// A wrapping label (never cut off) in the system font at the pixel size and weight.
QLabel* text(const QString& content, double size, QFont::Weight weight, QWidget* parent, Shade shade = Shade::primary, double opacity = 1,
             double tracking = 0);
// The symbol in a frame of the given size, drawn `pointSize` large; an unknown symbol leaves the
// frame empty.
QLabel* symbol(const std::string& name, QSize frame, int pointSize, const ShadeOf& color, QWidget* parent,
               Qt::Alignment alignment = Qt::AlignCenter);

// A rounded rectangle in a fill colour (a studio colour when `studio` is set, else `fill`),
// with an optional hairline border in the primary colour at 6 %.
class RoundedPanel : public QWidget {
 public:
  RoundedPanel(std::optional<StudioColor> studio, QColor fill, double radius, bool hairline, QWidget* parent = nullptr);
  // Keeps the fill inside the parent's rounded corners of the radius (a strip across the top of
  // a card); 0, the default, does not.
  void setParentCornerRadius(double radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<StudioColor> studio_;
  QColor fill_;
  double radius_;
  bool hairline_;
  double parentCornerRadius_ = 0;
};

// The near-black of the sample tiles, the hero and the goal panel.
QColor nearBlack();

}  // namespace kadrill::learning_ui

namespace kadrill {

// One live figure under a step: a canvas 96 high for the advance and the gap figures, three
// "Hamburg" rows for the weight figure; on black, inset 10, rounded 10.
class LearnFigureView : public QWidget {
  Q_OBJECT

 public:
  explicit LearnFigureView(LearnFigure figure, QWidget* parent = nullptr);
  LearnFigure figure() const { return figure_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LearnFigure figure_;
};

// One guide as a page: header, goal panel and the numbered steps with their figures.
class TutorialDetailView : public QWidget {
  Q_OBJECT

 public:
  explicit TutorialDetailView(const Tutorial& tutorial, QWidget* parent = nullptr);
  const Tutorial& tutorial() const { return tutorial_; }

 private:
  Tutorial tutorial_;
};

}  // namespace kadrill
