#include "editor/canvas/canvas_pictures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "render/display_list_qt.h"

namespace kadrill {
namespace {

QSize pixelSize(QSize view, double ratio) {
  return {std::max(1, static_cast<int>(std::ceil(view.width() * ratio))), std::max(1, static_cast<int>(std::ceil(view.height() * ratio)))};
}

// The rectangle of the picture's pixels under a rectangle of the view.
QRectF pixelsOf(const QRect& rect, double ratio) {
  return {rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio};
}

// The rectangle of the view where the guide may have pixels: its path's points (a curve lies within
// its control points), as far beyond as a stroke's width, a miter's point and the soft edge reach.
QRect guideBounds(const DisplayList::Command& guide, const QTransform& transform, QSize view) {
  const RenderPath* path = nullptr;
  double reach = 2;
  if (const auto* fill = std::get_if<DisplayList::Fill>(&guide)) {
    path = &fill->path;
  } else if (const auto* stroke = std::get_if<DisplayList::Stroke>(&guide)) {
    path = &stroke->path;
    const double scale = std::sqrt(std::fabs(transform.determinant()));
    reach += stroke->width * scale / 2 * std::max({1.0, stroke->miterLimit, std::sqrt(2.0)});
  }
  if (path == nullptr || path->elements().empty()) return {};
  double left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (const RenderPath::Element& element : path->elements()) {
    const int points = element.verb == RenderPath::Verb::close   ? 0
                       : element.verb == RenderPath::Verb::quad  ? 2
                       : element.verb == RenderPath::Verb::cubic ? 3
                                                                 : 1;
    for (int i = 0; i < points; ++i) {
      const QPointF at = transform.map(QPointF(element.points[i].x, element.points[i].y));
      left = first ? at.x() : std::min(left, at.x());
      right = first ? at.x() : std::max(right, at.x());
      top = first ? at.y() : std::min(top, at.y());
      bottom = first ? at.y() : std::max(bottom, at.y());
      first = false;
    }
  }
  return QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach)).toAlignedRect() & QRect(QPoint(), view);
}

long long area(const QRegion& region) {
  long long total = 0;
  for (const QRect& rect : region) total += static_cast<long long>(rect.width()) * rect.height();
  return total;
}

}  // namespace

bool GuidePicture::holds(const DisplayList::Command& guide, const QTransform& transform, QSize view, double ratio) const {
  return drawings_ > 0 && guide_ == guide && transform_ == transform && view_ == view && ratio_ == ratio;
}

bool GuidePicture::draw(QPainter& painter, const DisplayList::Command& guide, QSize view, double ratio, const QRegion& part) {
  if (!std::holds_alternative<DisplayList::Fill>(guide) && !std::holds_alternative<DisplayList::Stroke>(guide)) return false;
  const QTransform transform = painter.transform();
  if (!holds(guide, transform, view, ratio)) {
    // A guide that changed where little of it is drawn (the advance lines following a stroke's
    // cells) is drawn there rather than whole into the picture.
    const QRect covered = guideBounds(guide, transform, view);
    if (area(part & covered) * 2 < static_cast<long long>(covered.width()) * covered.height()) return false;
    ++drawings_;
    guide_ = guide;
    transform_ = transform;
    view_ = view;
    ratio_ = ratio;
    covered_ = covered;
    image_ = QImage();
    if (!covered_.isEmpty()) {
      image_ = QImage(pixelSize(covered_.size(), ratio), QImage::Format_ARGB32_Premultiplied);
      image_.setDevicePixelRatio(ratio);
      image_.fill(Qt::transparent);
      QPainter drawn(&image_);
      drawn.setRenderHint(QPainter::Antialiasing, true);
      drawn.setTransform(transform * QTransform::fromTranslate(-covered_.x(), -covered_.y()));
      DisplayList list;
      list.commands.push_back(guide);
      replay(list, drawn);
    }
  }
  if (image_.isNull()) return true;
  painter.save();
  painter.resetTransform();
  for (const QRect& rect : part) {
    const QRect laid = rect & covered_;
    if (!laid.isEmpty()) painter.drawImage(QRectF(laid), image_, pixelsOf(laid.translated(-covered_.topLeft()), ratio));
  }
  painter.restore();
  return true;
}

void GuidePictures::expect(std::size_t count) { pictures_.resize(count); }

bool GuidePictures::draw(QPainter& painter, std::size_t place, const DisplayList::Command& guide, QSize view, double ratio,
                         const QRegion& part) {
  if (place >= pictures_.size()) pictures_.resize(place + 1);
  const QTransform transform = painter.transform();
  if (!pictures_[place].holds(guide, transform, view, ratio)) {
    for (GuidePicture& other : pictures_) {
      if (other.holds(guide, transform, view, ratio)) {
        std::swap(other, pictures_[place]);
        break;
      }
    }
  }
  return pictures_[place].draw(painter, guide, view, ratio, part);
}

void ViewPicture::paint(QPainter& onto, const QRegion& exposed, QSize view, double ratio, const QTransform& transform,
                        const QRegion& opaque, const Draw& draw) {
  const QSize pixels = pixelSize(view, ratio);
  if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    allStale_ = true;
  }
  if (transform_ != transform) {
    transform_ = transform;
    allStale_ = true;
  }
  if (allStale_) {
    stale_ = QRect(QPoint(), view);
    allStale_ = false;
  }
  const QRegion part = stale_ & exposed;
  if (!part.isEmpty()) {
    QPainter painter(&image_);
    // What lies inside the content's outline is drawn over opaquely; only the rest starts clear.
    const QRegion inside = part & opaque;
    const QRegion outside = part - opaque;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : outside) painter.fillRect(rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRegion& piece : {inside, outside}) {
      if (piece.isEmpty()) continue;
      painter.save();
      painter.setClipRegion(piece);
      painter.setTransform(transform);
      draw(painter, piece);
      painter.restore();
    }
    stale_ -= part;
    drawnArea_ += area(part);
  }
  onto.save();
  onto.resetTransform();
  const QRegion copied = exposed & opaque;
  onto.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& rect : copied) onto.drawImage(QRectF(rect), image_, pixelsOf(rect, ratio));
  onto.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (const QRect& rect : exposed - copied) onto.drawImage(QRectF(rect), image_, pixelsOf(rect, ratio));
  onto.restore();
}

}  // namespace kadrill
