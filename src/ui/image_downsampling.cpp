#include "ui/image_downsampling.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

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

// The picture reduced to `target` by averaging the pixels each output pixel covers. A band of
// source rows is converted at a time, so beside the source only one band and the output are
// held in full colour.
QImage averagedInBands(const QImage& source, QSize target) {
  const int width = source.width(), height = source.height();
  QImage out(target, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return out;
  std::vector<int> columnStart(static_cast<std::size_t>(target.width()) + 1);
  for (int tx = 0; tx <= target.width(); ++tx)
    columnStart[static_cast<std::size_t>(tx)] = static_cast<int>(static_cast<std::int64_t>(tx) * width / target.width());
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(target.width()) * 4);
  for (int ty = 0; ty < target.height(); ++ty) {
    const int top = static_cast<int>(static_cast<std::int64_t>(ty) * height / target.height());
    const int bottom = std::max(top + 1, static_cast<int>(static_cast<std::int64_t>(ty + 1) * height / target.height()));
    const QImage band = source.copy(0, top, width, bottom - top).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (band.isNull()) return {};
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y < band.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(band.constScanLine(y));
      for (int tx = 0; tx < target.width(); ++tx) {
        std::uint64_t* sum = &sums[static_cast<std::size_t>(tx) * 4];
        const int end = std::max(columnStart[static_cast<std::size_t>(tx)] + 1, columnStart[static_cast<std::size_t>(tx) + 1]);
        for (int x = columnStart[static_cast<std::size_t>(tx)]; x < end && x < width; ++x) {
          const QRgb pixel = row[x];
          sum[0] += static_cast<std::uint64_t>(qRed(pixel));
          sum[1] += static_cast<std::uint64_t>(qGreen(pixel));
          sum[2] += static_cast<std::uint64_t>(qBlue(pixel));
          sum[3] += static_cast<std::uint64_t>(qAlpha(pixel));
        }
      }
    }
    auto* outRow = reinterpret_cast<QRgb*>(out.scanLine(ty));
    for (int tx = 0; tx < target.width(); ++tx) {
      const int first = columnStart[static_cast<std::size_t>(tx)];
      const int columns = std::min(width, std::max(first + 1, columnStart[static_cast<std::size_t>(tx) + 1])) - first;
      const std::uint64_t count = static_cast<std::uint64_t>(std::max(1, columns)) * static_cast<std::uint64_t>(band.height());
      const std::uint64_t* sum = &sums[static_cast<std::size_t>(tx) * 4];
      const auto mean = [count](std::uint64_t total) { return static_cast<int>((total + count / 2) / count); };
      outRow[tx] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
    }
  }
  return out;
}

// The bytes a full decode takes at the depth the reader decodes to (four a pixel when it does
// not say).
double fullDecodeBytes(QImageReader& reader, QSize size) {
  const QImage::Format format = reader.imageFormat();
  const int bits = format == QImage::Format_Invalid ? 32 : std::max(1, static_cast<int>(QImage::toPixelFormat(format).bitsPerPixel()));
  const double lineBytes = std::ceil(static_cast<double>(size.width()) * bits / 32.0) * 4.0;  // lines are whole words
  return lineBytes * size.height();
}

QString megabytesText(double bytes) { return QString::number(std::ceil(bytes / (1024.0 * 1024.0)), 'f', 0); }

}  // namespace

std::optional<QImage> downsampledImage(const QByteArray& bytes, int maxPixelSize, int allocationLimitMegabytes, QString* refusal) {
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
  const int longer = std::max(stored.width(), stored.height());
  const double scale = longer > maxPixelSize ? static_cast<double>(maxPixelSize) / longer : 1.0;
  const QSize reduced(std::clamp(static_cast<int>(std::lround(stored.width() * scale)), 1, std::max(1, stored.width())),
                      std::clamp(static_cast<int>(std::lround(stored.height() * scale)), 1, std::max(1, stored.height())));

  // Formats with a scaled decode (JPEG by its DCT scaling) never hold the full picture, so their
  // memory is bounded by the output and any size is fine.
  if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
    if (scale < 1.0) reader.setScaledSize(reduced);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
  }
  // The others decode in full at their own depth, then are reduced a band at a time. A decode
  // that would pass the limit is refused before anything is decoded, whatever the format's
  // reader does with the limit itself.
  const double fullBytes = fullDecodeBytes(reader, stored);
  const double limitBytes = static_cast<double>(allocationLimitMegabytes) * 1024.0 * 1024.0;
  if (fullBytes > limitBytes) {
    if (refusal)
      *refusal = QStringLiteral(
                     "This picture is too large to open: %1 \u00D7 %2 pixels in a format that is read only in full need %3 MB, "
                     "more than the %4 MB a reference image may take. Save it as PNG or JPEG and import that.")
                     .arg(stored.width())
                     .arg(stored.height())
                     .arg(megabytesText(fullBytes))
                     .arg(allocationLimitMegabytes);
    return std::nullopt;
  }
  // The reader's own check counts four bytes a pixel whatever the depth it decodes to; the
  // decode was measured at its real depth above, so the reader is let through for this picture.
  const double fourBytesMegabytes = std::ceil(4.0 * stored.width() * stored.height() / (1024.0 * 1024.0)) + 1;
  reader.setAllocationLimit(static_cast<int>(std::clamp(fourBytesMegabytes, static_cast<double>(allocationLimitMegabytes), 1.0e9)));
  QImage full = reader.read();  // upright already: the reader applies the orientation tag
  reader.setAllocationLimit(allocationLimitMegabytes);
  if (full.isNull()) return std::nullopt;
  const int fullLonger = std::max(full.width(), full.height());
  if (fullLonger <= maxPixelSize) return full;
  const double fullScale = static_cast<double>(maxPixelSize) / fullLonger;
  const QSize target(std::clamp(static_cast<int>(std::lround(full.width() * fullScale)), 1, maxPixelSize),
                     std::clamp(static_cast<int>(std::lround(full.height() * fullScale)), 1, maxPixelSize));
  QImage image = averagedInBands(full, target);
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace kadrill::Platform
