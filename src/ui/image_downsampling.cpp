#include "ui/image_downsampling.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace kadrill::Platform {

std::optional<QImage> downsampledImage(const QByteArray& bytes, int maxPixelSize, int allocationLimitMegabytes) {
  if (bytes.isEmpty() || maxPixelSize < 1) return std::nullopt;
  QByteArray data = bytes;  // the buffer reads a copy: implicitly shared, so nothing is copied
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(allocationLimitMegabytes);
  // The stored size, before the orientation tag turns it.
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty()) return std::nullopt;
  // Formats with a scaled decode (PNG row by row, JPEG by its DCT scaling) never hold the full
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
