#pragma once
// The small pieces the font screen's column and toolbar are made of: its label and field styles,
// the rounded card, and the row that holds the toolbar.

#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

#include "ui/live_shade.h"

class QEvent;
class QLabel;
class QLineEdit;
class QPaintEvent;
class QResizeEvent;
class QToolBar;

namespace kadrill::FontDetailWidgets {

QFont monospaced(double pixelSize, QFont::Weight weight);
QLabel* makeLabel(const QString& text, const QFont& font, ShadeOf colour, QWidget* parent);
// A text field on a rounded fill with a thin outline, drawn by a style sheet.
void styleField(QLineEdit& field, ShadeOf fill, ShadeOf outline, double lineWidth, int horizontalMargin);

// A rounded rectangle filled with a colour and outlined inside its edge.
class RoundedCard : public QWidget {
 public:
  RoundedCard(double radius, ShadeOf fill, ShadeOf outline, double lineWidth, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
  ShadeOf fill_;
  ShadeOf outline_;
  double lineWidth_;
};

// Holds the font home's toolbar. A tab's title opening or closing changes the toolbar's size hint
// at every frame of its slide; under the home's own layout each frame then laid out the whole
// window again, up to the menu bar. The row places the toolbar itself and passes a change on only
// when the toolbar's height or least width changes.
class ToolbarRow final : public QWidget {
 public:
  ToolbarRow(QToolBar* bar, QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize barHints() const;

  QToolBar* bar_;
  QSize passedOn_;
};

}  // namespace kadrill::FontDetailWidgets
