#include "ui/image_downsampling.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/codec.h"

namespace kadrill::Platform {

namespace {

bool isPng(const QByteArray& bytes) { return bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)); }

// The picture turned upright as its EXIF orientation says (1 … 8: as stored, mirrored, turned).
QImage upright(const QImage& image, int orientation) {
  switch (orientation) {
    case 2:
      return image.mirrored(true, false);
    case 3:
      return image.mirrored(true, true);
    case 4:
      return image.mirrored(false, true);
    case 5:
      return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6:
      return image.transformed(QTransform().rotate(90));
    case 7:
      return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
      return image.transformed(QTransform().rotate(270));
    default:
      return image;
  }
}

// Qt's PNG reader decodes scaled only truecolour pictures; greyscale and palette ones it holds in
// full first. Our own reader scales every kind as it reads, row by row.
std::optional<QImage> downsampledPng(const QByteArray& bytes, int maxPixelSize) {
  auto decoded = std::make_unique<Codec::RgbaImage>();
  int orientation = 1;
  try {
    Codec::ScaledPng png = Codec::decodePngScaled(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                  static_cast<std::size_t>(bytes.size()), maxPixelSize);
    *decoded = std::move(png.image);
    orientation = png.orientation;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The image takes the decoded pixels over rather than copying them.
  const int width = decoded->width;
  const int height = decoded->height;
  uchar* pixels = decoded->pixels.data();
  QImage image(
      pixels, width, height, static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888,
      +[](void* owned) { delete static_cast<Codec::RgbaImage*>(owned); }, decoded.get());
  if (image.isNull()) return std::nullopt;
  decoded.release();
  return upright(image, orientation);
}

}  // namespace

std::optional<QImage> downsampledImage(const QByteArray& bytes, int maxPixelSize, int allocationLimitMegabytes) {
  if (bytes.isEmpty() || maxPixelSize < 1) return std::nullopt;
  if (isPng(bytes)) return downsampledPng(bytes, maxPixelSize);
  QByteArray data = bytes;  // the buffer reads a copy: implicitly shared, so nothing is copied
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(allocationLimitMegabytes);
  // The stored size, before the orientation tag turns it.
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty()) return std::nullopt;
  // Formats with a scaled decode (JPEG by its DCT scaling) never hold the full
  // picture, so their memory is bounded by the output and any size is fine. The others decode in
  // full before scaling: refuse those whose full decode would pass the limit before anything is
  // decoded, whatever the format's reader does with the limit itself.
  if (!reader.supportsOption(QImageIOHandler::ScaledSize)) {
    const double fullBytes = 4.0 * stored.width() * stored.height();
    if (fullBytes > static_cast<double>(allocationLimitMegabytes) * 1024.0 * 1024.0) return std::nullopt;
  }

  const int longer = std::max(stored.width(), stored.height());
  if (longer > maxPixelSize) {
    const double scale = static_cast<double>(maxPixelSize) / longer;
    const QSize scaled(std::clamp(static_cast<int>(std::lround(stored.width() * scale)), 1, maxPixelSize),
                       std::clamp(static_cast<int>(std::lround(stored.height() * scale)), 1, maxPixelSize));
    reader.setScaledSize(scaled);
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace kadrill::Platform
