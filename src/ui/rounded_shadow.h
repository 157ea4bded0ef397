#pragma once
// The soft shadow under a rounded card, drawn from a small blurred picture: along a straight edge,
// beyond the reach of the corners and the blur, a shadow is alike at every place, so the picture
// of a small card of the same rounding is blurred once and its middle stretched to any size. A
// shadow as a graphics effect would instead draw the whole card into a picture and blur that at
// every repaint of anything on it.

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <functional>

class QPainter;

namespace kadrill {

struct RoundedShadowLook {
  double radius = 0;    // the card's rounding
  QColor colour;        // the shadow's colour where it is whole
  double blur = 0;      // as Qt's drop shadow's blur radius
  QPointF offset;       // how far the shadow lies from the card
  double inset = 0;     // how far inside the card's outline the shadow's shape lies
  bool operator==(const RoundedShadowLook&) const = default;

  // How far around the card the shadow may reach: its blur and offset.
  int margin() const;
};

// The blurred picture of the shadow of a card of the look, no larger than `smallCard()` of its
// size, with `margin()` around it: blurred once in the process for each look, size and pixel
// ratio, and shared by every shadow that draws it.
class RoundedShadow {
 public:
  explicit RoundedShadow(RoundedShadowLook look) : look_(look) {}

  // Draws the shadow of a card at `card`.
  void draw(QPainter& painter, const QRectF& card, double pixelRatio);
  // Blurs, unless done already, the picture a card of the size draws its shadow from: made ahead,
  // at rest, for a card about to show.
  void prepare(QSize card, double pixelRatio) const;
  const RoundedShadowLook& look() const { return look_; }

 private:
  QSize smallCard(QSize card) const;

  RoundedShadowLook look_;
  QPixmap piece_;
  QSize pieceCard_;
};

// A graphics effect that draws a rounded shadow below its widget, then the widget as it is, with
// no picture of the widget made: the rounding follows the widget's size (`radius`).
class RoundedShadowEffect final : public QGraphicsEffect {
 public:
  RoundedShadowEffect(std::function<double(QSizeF)> radius, QColor colour, double blur, QPointF offset, QObject* parent = nullptr);

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  std::function<double(QSizeF)> radius_;
  RoundedShadowLook look_;
  RoundedShadow shadow_;
};

}  // namespace kadrill
