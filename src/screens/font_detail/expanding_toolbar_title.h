#pragma once
// A one-line title for toolbar buttons that is either at its natural width or collapsed to none,
// and slides between the two by animating its width while the text keeps its size and place:
// `progress` 0 is collapsed, 1 expanded, and the width is progress × (the text's ideal width +
// its 5-pixel leading margin). The height is always one line, so a toolbar row keeps its height
// when a label opens. What lies beyond the current width is clipped.
//
// ToolbarSymbolButton is a toolbar button drawn as a symbol followed by such a title.

#include <QImage>
#include <QPropertyAnimation>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <string>

namespace kadrill {

class ExpandingToolbarTitle : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

 public:
  static constexpr int leadingMargin = 5;
  static constexpr int animationMilliseconds = 180;

  explicit ExpandingToolbarTitle(QString title, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  // A new text re-measures at once.
  void setTitle(QString title);
  bool isExpanded() const { return expanded_; }
  // Animates the width (ease-in-out, 0.18 s) unless motion is reduced: then it jumps.
  void setExpanded(bool expanded, bool reduceMotion);
  qreal progress() const { return progress_; }
  void setProgress(qreal progress);
  bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }

  // The text's ideal width with the leading margin: the expanded width.
  int expandedWidth() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void progressChanged(qreal progress);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString title_;
  bool expanded_ = false;
  qreal progress_ = 0;
  QPropertyAnimation animation_;
  // The text's width, measured once per text and font: every frame of the slide asks for it.
  mutable int measuredWidth_ = -1;
};

// A checkable or plain toolbar button: 5 pixels, the symbol, the expanding title, 5 pixels. The
// whole label may be shifted sideways (the export tab's 2 pixels to the right), and the symbol
// alone lifted towards its optical centre, by a fraction of a pixel where the lift has one; the
// button's size does not change with either.
class ToolbarSymbolButton : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int padding = 5;
  static constexpr int symbolSize = 16;

  ToolbarSymbolButton(std::string symbol, QString title, QWidget* parent = nullptr);

  ExpandingToolbarTitle* title() const { return title_; }
  const std::string& symbol() const { return symbol_; }
  void setLabelShift(int pixels);
  void setOpticallyCentred(bool centred);
  int labelShift() const { return shift_; }
  // How far the symbol is drawn above its place, in pixels: (its nudge + 1) units, a unit being
  // one pixel at the 13-pixel body size; 0 when not optically centred.
  double lift() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTitle();

  std::string symbol_;
  ExpandingToolbarTitle* title_ = nullptr;
  int shift_ = 0;
  bool opticallyCentred_ = false;
  // The symbol as last drawn, shifted, and what it was drawn for: a repaint in the same colour,
  // size and lift draws it again as it is.
  QImage drawn_;
  QRgb drawnColour_ = 0;
  double drawnRatio_ = 0;
  double drawnLift_ = 0;
};

}  // namespace kadrill
