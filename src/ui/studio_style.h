#pragma once
// The studio's panels and buttons: InkPanel (content on black in a rounded panel),
// StudioControlStyle (capsule controls), PressableChipStyle (chips and tiles that shrink and
// darken a little while pressed) and SheetCloseButton (the "Done" capsule of sheets).
//
// The two button styles are proxy styles set on single buttons (button->setStyle); each button
// gets its own style object, owned by the button. Pressing animates: ease-out, 0.1 s for controls
// and 0.12 s for chips, and at once when the system asks for reduced motion.

#include <QMargins>
#include <QPalette>
#include <QProxyStyle>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QPushButton;

namespace kadrill {

// The content on black, clipped to a rounded rectangle of the given radius; in the dark
// appearance a white border at 16 % lies 1 pixel wide inside the edge, in the light one none.
class InkPanel : public QWidget {
  Q_OBJECT

 public:
  explicit InkPanel(double cornerRadius, QWidget* parent = nullptr);
  double cornerRadius() const { return cornerRadius_; }
  // The panel's content, filling it; the panel takes it.
  void setContent(QWidget* content);
  // The border's colour: white at 16 % in the dark appearance, none (transparent) in the light.
  static QColor borderColor(const QPalette& palette);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  double cornerRadius_;
  QWidget* border_ = nullptr;
};

// A pressed state as an animated fraction (0 released, 1 pressed): ease-out over the given time,
// at once when the system asks for reduced motion. `changed` runs at every step.
class PressProgress {
 public:
  PressProgress(int milliseconds, std::function<void()> changed);
  PressProgress(const PressProgress&) = delete;
  PressProgress& operator=(const PressProgress&) = delete;
  double progress() const { return progress_; }
  void moveTo(double target);
  bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }
  // The running animation: its length and curve, and a clock that tests can set.
  QVariantAnimation& animation() { return animation_; }

 private:
  QVariantAnimation animation_;
  std::function<void()> changed_;
  double progress_ = 0;
};

// Shared by the two button styles: the pressed state as an animated fraction (0 released, 1
// pressed) kept per button.
class PressAnimatedStyle : public QProxyStyle {
  Q_OBJECT

 public:
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;
  // The button's pressed fraction; 0 for a widget this style does not animate.
  static double pressProgress(const QWidget* widget);
  // 0.96 pressed, 1 released, in between while animating.
  static double pressScale(double progress) { return 1.0 - 0.04 * progress; }

 protected:
  explicit PressAnimatedStyle(int milliseconds);

 private:
  int milliseconds_;
};

class StudioControlStyle final : public PressAnimatedStyle {
  Q_OBJECT

 public:
  // `labelPadding` and `labelHeight` (0: the text's height) are the label's: the style adds no
  // padding of its own.
  explicit StudioControlStyle(bool selected, QMargins labelPadding = {}, int labelHeight = 0);
  bool selected() const { return selected_; }

  // The capsule's fill: the accent when selected; otherwise the primary colour at 12 % pressed
  // and at 0.001 released (so the whole capsule still takes clicks).
  static QColor fillColor(bool selected, double pressProgress, const QPalette& palette);
  // The label's colour: white when selected, else the primary colour at 78 %.
  static QColor labelColor(bool selected, const QPalette& palette);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;

 private:
  bool selected_;
  QMargins labelPadding_;
  int labelHeight_;
};

class PressableChipStyle final : public PressAnimatedStyle {
  Q_OBJECT

 public:
  static constexpr int pressMilliseconds = 120;
  PressableChipStyle();
  // The highlight over a pressed chip: a rounded rectangle (radius 8) in the primary colour at
  // 9 % (times the pressed fraction). Chips that paint their own content call it last.
  static void paintPressOverlay(QPainter& painter, const QRectF& rect, const QPalette& palette, double pressProgress);
  // A chip's label as pressed by the fraction: `label` paints it into the painter scaled about
  // the rectangle's centre, the highlight goes over it. For chips painted without a button.
  static void paintChip(QPainter& painter, const QRectF& rect, const QPalette& palette, double pressProgress,
                        const std::function<void(QPainter&)>& label);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
};

// The sheets' close control: "Done" (12 pixels, semibold) in a capsule 27 high with 13 pixels on
// each side, on the translucent material with a faint border, 16 pixels of room around it. Its
// accessible name is the "Done" it shows; its tool tip, and with it its description, reads "Close".
class SheetCloseButton : public QWidget {
  Q_OBJECT

 public:
  explicit SheetCloseButton(std::function<void()> action, QWidget* parent = nullptr);
  QPushButton* button() const { return button_; }

 private:
  QPushButton* button_ = nullptr;
};

}  // namespace kadrill
