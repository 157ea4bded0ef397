#include "render/display_list_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "render/rect_coverage.h"
#include "render/render_path_qt.h"

namespace kadrill {

QColor toQColor(const RenderColor& color) {
  const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  return QColor::fromRgbF(static_cast<float>(unit(color.red)), static_cast<float>(unit(color.green)), static_cast<float>(unit(color.blue)),
                          static_cast<float>(unit(color.alpha)));
}

RenderColor fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QTransform toQTransform(const Affine2D& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

namespace {

QPointF q(PointF p) { return {p.x, p.y}; }

Qt::PenCapStyle penCap(LineCap cap) {
  switch (cap) {
    case LineCap::round:
      return Qt::RoundCap;
    case LineCap::square:
      return Qt::SquareCap;
    case LineCap::butt:
      break;
  }
  return Qt::FlatCap;
}

Qt::PenJoinStyle penJoin(LineJoin join) {
  switch (join) {
    case LineJoin::round:
      return Qt::RoundJoin;
    case LineJoin::bevel:
      return Qt::BevelJoin;
    case LineJoin::miter:
      break;
  }
  return Qt::MiterJoin;
}

// The box's top-left corner for a text of the size whose anchor lies at the point.
QPointF anchoredTopLeft(TextAnchor anchor, QPointF point, QSizeF size) {
  const int index = static_cast<int>(anchor);
  const double fx = (index % 3) * 0.5;
  const double fy = (index / 3) * 0.5;
  return {point.x() - fx * size.width(), point.y() - fy * size.height()};
}

// How many device pixels one unit of the painter's drawing covers (the average over both axes;
// the device transform holds the device pixel ratio as well).
double deviceScaleOf(const QPainter& painter) {
  const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// One open gradient clip: the layer being drawn into, its painter, and the mask to apply.
struct Layer {
  std::unique_ptr<QImage> image;
  std::unique_ptr<QPainter> painter;
  DisplayList::BeginGradientClip clip;
  QTransform maskTransform;
};

std::unique_ptr<Layer> openLayer(const QPainter& parent, const DisplayList::BeginGradientClip& clip) {
  auto layer = std::make_unique<Layer>();
  const QPaintDevice* device = parent.device();
  const double ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
  const int width = device != nullptr ? device->width() : 1;
  const int height = device != nullptr ? device->height() : 1;
  layer->image = std::make_unique<QImage>(std::max(1, static_cast<int>(std::ceil(width * ratio))),
                                          std::max(1, static_cast<int>(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
  layer->image->setDevicePixelRatio(ratio);
  layer->image->fill(Qt::transparent);
  layer->painter = std::make_unique<QPainter>(layer->image.get());
  layer->painter->setRenderHint(QPainter::Antialiasing, true);
  layer->painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  layer->painter->setTransform(parent.transform());
  layer->clip = clip;
  layer->maskTransform = parent.transform();
  return layer;
}

void closeLayer(Layer& layer, QPainter& parent) {
  QPainter& painter = *layer.painter;
  painter.setTransform(layer.maskTransform);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  QLinearGradient gradient(q(layer.clip.start), q(layer.clip.end));
  for (const GradientStop& stop : layer.clip.stops) gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), toQColor(stop.color));
  const RectF& r = layer.clip.rect;
  painter.fillRect(QRectF(r.x, r.y, r.width, r.height), gradient);
  painter.end();
  parent.save();
  parent.resetTransform();
  parent.drawImage(QPointF(0, 0), *layer.image);
  parent.restore();
}

// A fill of many axis-aligned rectangles (the cells of a glyph) as images of their exact coverage,
// laid on pixel for pixel; false where the painter's transform turns or the box would be large,
// and the path is filled as any other. A large box is measured and laid in bands of rows, so a
// glyph on the editing canvas costs two small buffers that the allocator hands out again rather
// than two images of the whole view, whose fresh pages each take a fault when first touched.
bool fillRectangles(QPainter& painter, const std::vector<RectF>& rects, const QColor& color) {
  const QTransform world = painter.transform();
  if (world.type() > QTransform::TxScale) return false;
  const QPaintDevice* device = painter.device();
  const double ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
  // In the device's pixels, counted from the painter's origin before any transform.
  const QTransform toPixels = world * QTransform::fromScale(ratio, ratio);
  std::vector<RectF> pixels;
  pixels.reserve(rects.size());
  for (const RectF& rect : rects) {
    const QRectF mapped = toPixels.mapRect(QRectF(rect.x, rect.y, rect.width, rect.height));
    pixels.push_back({mapped.x(), mapped.y(), mapped.width(), mapped.height()});
  }
  QRectF reach(0, 0, device != nullptr ? device->width() * ratio : 0, device != nullptr ? device->height() * ratio : 0);
  if (painter.hasClipping()) reach &= toPixels.mapRect(painter.clipBoundingRect());
  const QRect within = reach.toAlignedRect();
  const RectCoverage::PixelBox box = RectCoverage::touchedPixels(pixels, {within.x(), within.y(), within.width(), within.height()});
  if (box.isEmpty()) return true;
  constexpr std::int64_t largest = 2048 * 2048;
  if (box.width * box.height > largest) return false;
  const float alpha = static_cast<float>(color.alphaF());
  const float red = static_cast<float>(color.redF()) * alpha, green = static_cast<float>(color.greenF()) * alpha,
              blue = static_cast<float>(color.blueF()) * alpha;
  const auto channel = [](float value, float share) { return static_cast<unsigned>(value * share * 255.0f + 0.5f); };
  // Bands of at most 128 KB a buffer: below the size the allocator maps afresh for each request.
  constexpr std::int64_t bandPixels = 32 * 1024;
  const std::int64_t bandRows = std::max<std::int64_t>(1, bandPixels / box.width);
  QImage image(static_cast<int>(box.width), static_cast<int>(std::min(box.height, bandRows)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  const auto width = static_cast<std::size_t>(box.width);
  // Most pixels are wholly inside a cell or wholly outside: their colour is known beforehand.
  const QRgb whole = qRgba(channel(red, 1), channel(green, 1), channel(blue, 1), channel(alpha, 1));
  painter.save();
  painter.resetTransform();
  for (std::int64_t bandTop = box.y; bandTop < box.y + box.height; bandTop += bandRows) {
    const RectCoverage::PixelBox band{box.x, bandTop, box.width, std::min(bandRows, box.y + box.height - bandTop)};
    const std::vector<float> coverage = RectCoverage::unionCoverage(pixels, band);
    for (int y = 0; y < band.height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      const float* shares = coverage.data() + static_cast<std::size_t>(y) * width;
      for (std::size_t x = 0; x < width; ++x) {
        const float share = shares[x];
        line[x] = share == 0   ? 0u
                  : share == 1 ? whole
                               : qRgba(channel(red, share), channel(green, share), channel(blue, share), channel(alpha, share));
      }
    }
    // The last band may be shorter than the image: only its rows are laid.
    painter.drawImage(QPointF(static_cast<double>(band.x) / ratio, static_cast<double>(band.y) / ratio), image,
                      QRectF(0, 0, static_cast<double>(band.width), static_cast<double>(band.height)));
  }
  painter.restore();
  return true;
}

void fillOn(QPainter& painter, const DisplayList::Fill& fill) {
  const QColor color = toQColor(fill.color);
  if (const auto rects = RectCoverage::rectangles(fill.path)) {
    if (rects->empty()) return;
    // One rectangle is the painter's own fast case.
    if (rects->size() == 1) {
      const RectF& rect = rects->front();
      painter.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height), color);
      return;
    }
    if (fillRectangles(painter, *rects, color)) return;
  }
  painter.fillPath(toQPainterPath(fill.path), color);
}

}  // namespace

void strokeOn(QPainter& painter, const DisplayList::Stroke& stroke) {
  QPen pen(toQColor(stroke.color));
  pen.setWidthF(stroke.width);
  pen.setCapStyle(penCap(stroke.cap));
  pen.setJoinStyle(penJoin(stroke.join));
  pen.setMiterLimit(stroke.miterLimit);
  if (!stroke.dash.empty() && stroke.width > 0) {
    // Qt measures dashes in pen widths.
    QList<qreal> pattern;
    for (double length : stroke.dash) pattern.append(std::max(0.0, length) / stroke.width);
    if (pattern.size() % 2 == 1) pattern.append(pattern);
    pen.setDashPattern(pattern);
    pen.setDashOffset(stroke.dashPhase / stroke.width);
  }
  painter.strokePath(toQPainterPath(stroke.path), pen);
}

void replay(const DisplayList& list, QPainter& root) { replay(list, root, {}); }

void replay(const DisplayList& list, QPainter& root, const CommandDrawer& draw) {
  std::vector<std::unique_ptr<Layer>> layers;
  const auto current = [&]() -> QPainter& { return layers.empty() ? root : *layers.back()->painter; };
  // Each push saves the painter it was made on, so pops restore the right one.
  std::vector<QPainter*> pushed;
  root.save();
  root.setRenderHint(QPainter::Antialiasing, true);
  root.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (std::size_t index = 0; index < list.commands.size(); ++index) {
    const DisplayList::Command& command = list.commands[index];
    if (draw && draw(index, command, current())) continue;
    if (const auto* fill = std::get_if<DisplayList::Fill>(&command)) {
      fillOn(current(), *fill);
    } else if (const auto* stroke = std::get_if<DisplayList::Stroke>(&command)) {
      strokeOn(current(), *stroke);
    } else if (const auto* text = std::get_if<DisplayList::Text>(&command)) {
      QFont font = text->monospaced ? QFont(QStringLiteral("monospace")) : QFont();
      if (text->monospaced) font.setStyleHint(QFont::Monospace);
      QPainter& painter = current();
      // A text size is fractional (the canvas divides its labels' sizes by the magnification),
      // but a font's pixel size is whole. Take the font at the whole size nearest to what reaches
      // the device and scale it to the size asked for, so a label keeps its size at every zoom.
      const double asked = std::isfinite(text->pointSize) ? std::max(text->pointSize, 0.0) : 0.0;
      const double deviceScale = deviceScaleOf(painter);
      const int pixelSize = std::clamp(static_cast<int>(std::lround(asked * deviceScale)), 1, 4096);
      const double textScale = asked > 0 ? asked / pixelSize : 1.0 / (pixelSize * deviceScale);
      font.setPixelSize(pixelSize);
      font.setWeight(static_cast<QFont::Weight>(std::clamp(text->weight, 100, 900)));
      const QString string = QString::fromUtf8(text->text.data(), static_cast<qsizetype>(text->text.size()));
      // Measured with the font as the painter resolves it on its device, the one drawn.
      painter.save();
      painter.setFont(font);
      const QFontMetricsF metrics(painter.font(), painter.device());
      const QSizeF size(metrics.horizontalAdvance(string) * textScale, (metrics.ascent() + metrics.descent()) * textScale);
      const QPointF topLeft = anchoredTopLeft(text->anchor, q(text->anchorPoint), size);
      painter.translate(topLeft);
      painter.scale(textScale, textScale);
      painter.setPen(toQColor(text->color));
      painter.drawText(QPointF(0, metrics.ascent()), string);
      painter.restore();
    } else if (const auto* image = std::get_if<DisplayList::Image>(&command)) {
      const Codec::RgbaImage& rgba = image->image;
      if (rgba.width > 0 && rgba.height > 0 && rgba.pixels.size() >= static_cast<std::size_t>(rgba.width) * rgba.height * 4) {
        const QImage source(reinterpret_cast<const uchar*>(rgba.pixels.data()), rgba.width, rgba.height, rgba.width * 4,
                            QImage::Format_RGBA8888);
        const RectF& r = image->rect;
        QPainter& painter = current();
        const double opacity = painter.opacity();
        painter.setOpacity(opacity * std::clamp(image->opacity, 0.0, 1.0));
        painter.drawImage(QRectF(r.x, r.y, r.width, r.height), source);
        painter.setOpacity(opacity);
      }
    } else if (const auto* push = std::get_if<DisplayList::PushTransform>(&command)) {
      QPainter& painter = current();
      painter.save();
      painter.setTransform(toQTransform(push->transform), true);
      pushed.push_back(&painter);
    } else if (std::holds_alternative<DisplayList::PopTransform>(command)) {
      if (!pushed.empty()) {
        pushed.back()->restore();
        pushed.pop_back();
      }
    } else if (const auto* begin = std::get_if<DisplayList::BeginGradientClip>(&command)) {
      layers.push_back(openLayer(current(), *begin));
    } else if (std::holds_alternative<DisplayList::EndGradientClip>(command)) {
      if (!layers.empty()) {
        std::unique_ptr<Layer> layer = std::move(layers.back());
        layers.pop_back();
        // Pushes made inside the layer end with it.
        std::erase(pushed, layer->painter.get());
        closeLayer(*layer, current());
      }
    }
  }
  while (!layers.empty()) {
    std::unique_ptr<Layer> layer = std::move(layers.back());
    layers.pop_back();
    std::erase(pushed, layer->painter.get());
    closeLayer(*layer, current());
  }
  while (!pushed.empty()) {
    pushed.back()->restore();
    pushed.pop_back();
  }
  root.restore();
}

}  // namespace kadrill
