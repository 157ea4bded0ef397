#include "editor/canvas/canvas_pictures.h"

#include <QPainter>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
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

using Segments = std::vector<std::pair<PointF, PointF>>;

// The segments of a stroke drawn only of straight segments, each its own subpath, in their order.
std::optional<Segments> segmentsOf(const RenderPath& path) {
  const std::vector<RenderPath::Element>& elements = path.elements();
  if (elements.empty() || elements.size() % 2 != 0) return std::nullopt;
  Segments segments;
  for (std::size_t n = 0; n < elements.size(); n += 2) {
    if (elements[n].verb != RenderPath::Verb::move || elements[n + 1].verb != RenderPath::Verb::line) return std::nullopt;
    segments.emplace_back(elements[n].points[0], elements[n + 1].points[0]);
  }
  return segments;
}

bool isVertical(const std::pair<PointF, PointF>& segment) { return segment.first.x == segment.second.x; }
bool isHorizontal(const std::pair<PointF, PointF>& segment) { return segment.first.y == segment.second.y; }

void strokeSegments(QPainter& painter, const DisplayList::Stroke& stroke, const Segments& segments) {
  DisplayList::Stroke some = stroke;
  some.path = RenderPath();
  some.path.reserve(segments.size() * 2);
  for (const auto& [from, to] : segments) {
    some.path.moveTo(from);
    some.path.lineTo(to);
  }
  strokeOn(painter, some);
}

// Draws segments all vertical or all horizontal into a picture still clear. The rasteriser draws a
// stroke's segments one after the other and walks each along its length, a call for every pixel
// of it, so a large grid's lines were most of the editor's first showing. Away from their ends,
// every line of pixels across such segments is the same: one is drawn and copied along.
void drawAlong(QImage& image, const DisplayList::Stroke& stroke, const QTransform& transform, const Segments& segments, bool vertical) {
  const double ratio = image.devicePixelRatio();
  const int length = vertical ? image.height() : image.width();
  // Where along the segments a point of the stroke lies in the picture's pixels, and back.
  const double scale = (vertical ? transform.m22() : transform.m11()) * ratio;
  const double offset = (vertical ? transform.dy() : transform.dx()) * ratio;
  const auto along = [&](PointF p) { return (vertical ? p.y : p.x) * scale + offset; };
  const auto back = [&](double at) { return (at - offset) / scale; };
  // The lines of pixels every segment crosses whole, a few pixels clear of its ends and their
  // softened edges.
  const double reach = stroke.width * std::fabs(scale) / 2 + 3;
  int first = 0, last = length - 1;
  for (const auto& [a, b] : segments) {
    first = std::max(first, static_cast<int>(std::ceil(std::min(along(a), along(b)) + reach)));
    last = std::min(last, static_cast<int>(std::floor(std::max(along(a), along(b)) - reach)));
  }
  QPainter drawn(&image);
  drawn.setRenderHint(QPainter::Antialiasing, true);
  if (last - first < 16) {
    drawn.setTransform(transform);
    strokeSegments(drawn, stroke, segments);
    return;
  }
  // Each end drawn with the segments cut a few pixels beyond it, so that the rasteriser walks no
  // more of them than is drawn.
  for (const auto& [from, to] : {std::pair{0, first + 1}, std::pair{last + 1, length}}) {
    if (to <= from) continue;
    Segments cut;
    for (auto [a, b] : segments) {
      const double low = std::max(std::min(along(a), along(b)), from - 4.0);
      const double high = std::min(std::max(along(a), along(b)), to + 4.0);
      if (low >= high) continue;
      (vertical ? a.y : a.x) = back(low);
      (vertical ? b.y : b.x) = back(high);
      cut.emplace_back(a, b);
    }
    drawn.resetTransform();
    drawn.setClipRect(vertical ? QRectF(0, from / ratio, image.width() / ratio, (to - from) / ratio)
                               : QRectF(from / ratio, 0, (to - from) / ratio, image.height() / ratio));
    drawn.setTransform(transform);
    strokeSegments(drawn, stroke, cut);
  }
  drawn.end();
  if (vertical) {
    const auto bytes = static_cast<std::size_t>(image.bytesPerLine());
    const uchar* row = image.constScanLine(first);
    for (int y = first + 1; y <= last; ++y) std::memcpy(image.scanLine(y), row, bytes);
    return;
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (row[first] != 0) std::fill(row + first + 1, row + last + 1, row[first]);
  }
}

// Draws a stroke into the picture, still clear. A stroke of vertical segments and then horizontal
// ones (the grid's columns and rows) has each kind drawn along as above, the rows over the columns
// as the stroke draws them: where they cross, a channel may differ by one level from the stroke
// drawn straight, as the rows are laid from a picture of their own.
void drawStroke(QImage& image, const DisplayList::Stroke& stroke, const QTransform& transform) {
  const auto segments = segmentsOf(stroke.path);
  std::size_t verticals = 0;
  if (segments)
    while (verticals < segments->size() && isVertical((*segments)[verticals])) ++verticals;
  if (!stroke.dash.empty() || !segments || transform.type() > QTransform::TxScale ||
      !std::all_of(segments->begin() + static_cast<std::ptrdiff_t>(verticals), segments->end(), isHorizontal)) {
    QPainter drawn(&image);
    drawn.setRenderHint(QPainter::Antialiasing, true);
    drawn.setTransform(transform);
    strokeOn(drawn, stroke);
    return;
  }
  const Segments columns(segments->begin(), segments->begin() + static_cast<std::ptrdiff_t>(verticals));
  const Segments rows(segments->begin() + static_cast<std::ptrdiff_t>(verticals), segments->end());
  if (!columns.empty()) drawAlong(image, stroke, transform, columns, true);
  if (rows.empty()) return;
  if (columns.empty()) return drawAlong(image, stroke, transform, rows, false);
  QImage laid(image.size(), image.format());
  laid.setDevicePixelRatio(image.devicePixelRatio());
  laid.fill(Qt::transparent);
  drawAlong(laid, stroke, transform, rows, false);
  // Laid over the columns where the rows have pixels: the bands around each row.
  const double ratio = image.devicePixelRatio();
  const double reach = stroke.width * std::fabs(transform.m22()) * ratio / 2 + 3;
  std::vector<std::pair<int, int>> bands;
  for (const auto& [a, b] : rows) {
    const double y = transform.map(QPointF(a.x, a.y)).y() * ratio;
    bands.emplace_back(std::max(0, static_cast<int>(std::floor(y - reach))), std::min(laid.height(), static_cast<int>(std::ceil(y + reach))));
  }
  std::sort(bands.begin(), bands.end());
  QPainter over(&image);
  for (std::size_t n = 0; n < bands.size();) {
    auto [top, bottom] = bands[n];
    for (++n; n < bands.size() && bands[n].first <= bottom; ++n) bottom = std::max(bottom, bands[n].second);
    if (bottom > top)
      over.drawImage(QRectF(0, top / ratio, laid.width() / ratio, (bottom - top) / ratio), laid, QRectF(0, top, laid.width(), bottom - top));
  }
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
      const QTransform placed = transform * QTransform::fromTranslate(-covered_.x(), -covered_.y());
      if (const auto* stroke = std::get_if<DisplayList::Stroke>(&guide)) {
        drawStroke(image_, *stroke, placed);
      } else {
        QPainter drawn(&image_);
        drawn.setTransform(placed);
        DisplayList list;
        list.commands.push_back(guide);
        replay(list, drawn);
      }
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
