#pragma once
// A paint device that keeps count of what is drawn on it: the strokes and shapes, and the pictures
// by their cache keys. A widget rendered onto it shows whether it draws itself or a picture.

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QSize>
#include <vector>

namespace kadrill::test_support {

class CountingEngine final : public QPaintEngine {
 public:
  CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap& pixmap, const QRectF&) override { pictures.push_back(pixmap.cacheKey()); }
  void drawImage(const QRectF&, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override {
    pictures.push_back(image.cacheKey());
  }
  void drawLines(const QLineF*, int count) override { shapes += count; }
  void drawPath(const QPainterPath&) override { ++shapes; }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++shapes; }
  Type type() const override { return QPaintEngine::User; }
  int shapes = 0;
  std::vector<qint64> pictures;
};

class CountingDevice final : public QPaintDevice {
 public:
  explicit CountingDevice(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable CountingEngine engine;

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0;
      default:
        return 0;
    }
  }

 private:
  QSize size_;
};

}  // namespace kadrill::test_support
