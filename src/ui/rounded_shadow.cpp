#include "ui/rounded_shadow.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace kadrill {

namespace {
// How far Qt's blur spreads a shape's edge.
double blurReach(double blur) { return 1.5 * blur + 1; }
}  // namespace

int RoundedShadowLook::margin() const {
  return static_cast<int>(std::ceil(blurReach(blur) + std::max(std::abs(offset.x()), std::abs(offset.y()))));
}

QSize RoundedShadow::smallCard(QSize card) const {
  // From the picture's edge: the margin, the rounding and the blur's reach inwards.
  const int side = 2 * (static_cast<int>(std::ceil(look_.radius)) + look_.margin()) + 2;
  return {std::min(card.width(), side), std::min(card.height(), side)};
}

namespace {

// The shadow alone (not the card) of a card of the size, `margin` around it.
QPixmap blurredShadow(const RoundedShadowLook& look, QSize card, double pixelRatio) {
  QGraphicsScene scene;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(QPointF(), card).adjusted(look.inset, look.inset, -look.inset, -look.inset), look.radius, look.radius);
  QGraphicsPathItem* item = scene.addPath(shape, Qt::NoPen, look.colour);
  item->setPos(look.offset);
  auto* blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(look.blur);
  item->setGraphicsEffect(blur);
  const int margin = look.margin();
  const QSize size = card + QSize(2 * margin, 2 * margin);
  QPixmap pixmap(size * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, QRectF(QPointF(), QSizeF(size)), QRectF(-margin, -margin, size.width(), size.height()));
  return pixmap;
}

// The pictures blurred so far, by look, card and pixel ratio: the cards of a look (the editor's
// floating capsules, each sheet's card) share theirs rather than each blurring its own. A few
// looks at one or two ratios; the store starts over should a window's moves between screens fill it.
QPixmap sharedShadow(const RoundedShadowLook& look, QSize card, double pixelRatio) {
  using Key = std::tuple<double, QRgb, double, double, double, double, int, int, double>;
  static std::map<Key, QPixmap> made;
  const Key key{look.radius, look.colour.rgba(), look.blur,     look.offset.x(), look.offset.y(),
                look.inset,  card.width(),       card.height(), pixelRatio};
  if (const auto found = made.find(key); found != made.end()) return found->second;
  if (made.size() >= 64) made.clear();
  return made.emplace(key, blurredShadow(look, card, pixelRatio)).first->second;
}

}  // namespace

void RoundedShadow::draw(QPainter& painter, const QRectF& card, double pixelRatio) {
  const QSize whole = card.size().toSize();
  const QSize small = smallCard(whole);
  if (piece_.isNull() || pieceCard_ != small || piece_.devicePixelRatio() != pixelRatio) {
    piece_ = sharedShadow(look_, small, pixelRatio);
    pieceCard_ = small;
  }
  const int margin = look_.margin();
  const QPointF at = card.topLeft() - QPointF(margin, margin);
  if (small == whole) {
    painter.drawPixmap(at, piece_);
    return;
  }
  // The small picture's corners as they are, its middle stretched, along each axis.
  const int corner = margin + static_cast<int>(std::ceil(look_.radius)) + margin;
  struct Part {
    int from, length, to, toLength;
  };
  const auto parts = [corner](int pieceLength, int length) -> std::vector<Part> {
    if (pieceLength == length) return {{0, length, 0, length}};
    return {{0, corner, 0, corner},
            {corner, pieceLength - 2 * corner, corner, length - 2 * corner},
            {pieceLength - corner, corner, length - corner, corner}};
  };
  const QSize size = whole + QSize(2 * margin, 2 * margin);
  for (const Part& x : parts(small.width() + 2 * margin, size.width()))
    for (const Part& y : parts(small.height() + 2 * margin, size.height()))
      painter.drawPixmap(QRectF(at.x() + x.to, at.y() + y.to, x.toLength, y.toLength), piece_,
                         QRectF(x.from * pixelRatio, y.from * pixelRatio, x.length * pixelRatio, y.length * pixelRatio));
}

void RoundedShadow::prepare(QSize card, double pixelRatio) const { static_cast<void>(sharedShadow(look_, smallCard(card), pixelRatio)); }

RoundedShadowEffect::RoundedShadowEffect(std::function<double(QSizeF)> radius, QColor colour, double blur, QPointF offset, QObject* parent)
    : QGraphicsEffect(parent),
      radius_(std::move(radius)),
      look_{.radius = 0, .colour = colour, .blur = blur, .offset = offset},
      shadow_(look_) {}

QRectF RoundedShadowEffect::boundingRectFor(const QRectF& rect) const {
  const double reach = blurReach(look_.blur);
  return rect.united(rect.translated(look_.offset).adjusted(-reach, -reach, reach, reach));
}

void RoundedShadowEffect::draw(QPainter* painter) {
  const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
  RoundedShadowLook look = look_;
  look.radius = radius_(card.size());
  if (!(shadow_.look() == look)) shadow_ = RoundedShadow(look);
  const double ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
  shadow_.draw(*painter, card, ratio);
  drawSource(painter);
}

}  // namespace kadrill
