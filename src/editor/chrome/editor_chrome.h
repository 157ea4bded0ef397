#pragma once
// The small pieces the editor's screen shares: the round buttons of the docks, the capsule
// buttons of the navigator and the zoom controls, the segments of the proof strip's mode switch,
// the capsule every dock floats in and the rounded panel of the proof strip.
//
// The buttons paint themselves: a background shape behind a label the owner draws in the
// foreground colour the look gives, shrunk a little about the centre while pressed.

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

class QHBoxLayout;

namespace kadrill {

class PressProgress;

class EditorChromeButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Look {
    floatingTool,  // a circle: the accent when selected, the primary colour at 10 % while pressed
    zoomToolbar,   // a capsule only while pressed (primary at 9 %); the label keeps its colour
    proofSegment,  // a capsule: the accent when selected, the primary colour at 8 % while pressed
  };
  // Draws the label into the rectangle in the colour.
  using LabelPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

  EditorChromeButton(Look look, QSize size, LabelPainter label, QWidget* parent = nullptr);
  ~EditorChromeButton() override;

  Look look() const { return look_; }
  // What assistive technologies read as the button's value ("Shown", "Hidden"); empty: none.
  QString accessibleValue() const { return accessibleValue_; }
  void setAccessibleValue(const QString& value) { accessibleValue_ = value; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  void setLabel(LabelPainter label);

  // The label's colour for a look.
  static QColor labelColor(Look look, bool selected, const QPalette& palette);
  // The background's colour; transparent when nothing is drawn.
  static QColor fillColor(Look look, bool selected, bool pressed, const QPalette& palette);
  static double pressedScale(Look look);
  // How far the button is pressed: 0 released, 1 pressed; scale and fill ease between the two
  // over 0.1 s (at once with reduced motion).
  double pressProgress() const;
  PressProgress& press() { return *press_; }

  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The whole rectangle takes clicks, also the corners outside a circle.
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }

 private:
  Look look_;
  QSize size_;
  LabelPainter label_;
  bool selected_ = false;
  QString accessibleValue_;
  std::unique_ptr<PressProgress> press_;
};

// A plain area filled with a colour in a rounded rectangle (a capsule for a negative radius),
// with an optional border stroked inside its edge. Colours are asked for at every paint, so they
// follow the palette and whatever state they depend on.
class RoundedFill : public QWidget {
  Q_OBJECT

 public:
  using Colour = std::function<QColor(const QPalette&)>;
  struct Border {
    QColor colour;
    double width = 1;
  };
  RoundedFill(Colour fill, double radius, QWidget* parent = nullptr);
  void setBorder(std::function<Border(const QPalette&)> border) { border_ = std::move(border); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour fill_;
  double radius_;
  std::function<Border(const QPalette&)> border_;
};

// A floating capsule around a row of controls: 6 pixels of padding, the translucent material
// with a hairline border at 8 %, and a soft shadow.
class DockCapsule : public QWidget {
  Q_OBJECT

 public:
  explicit DockCapsule(QWidget* parent = nullptr);
  QHBoxLayout* row() const { return row_; }
  // Blurs ahead the picture the shadow of a capsule around a row of this size draws from.
  static void prepareShadow(QSize content, double pixelRatio);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* row_;
};

// The proof strip's panel: a rounded rectangle of radius 20 on the material with a hairline
// border at 8 % and the docks' shadow.
class FloatingPanel : public QWidget {
  Q_OBJECT

 public:
  explicit FloatingPanel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A button label that paints a symbol of `side` pixels centred in the label's rectangle.
EditorChromeButton::LabelPainter symbolLabel(std::string_view name, double side);

// The docks' divider: a vertical hairline 24 high with 3 pixels beside it.
QWidget* makeDockDivider(QWidget* parent);

// The capsule's hairline, stroked inside the rectangle.
void strokeCapsuleBorder(QPainter& painter, const QRectF& rect, const QColor& color, double lineWidth);

}  // namespace kadrill
