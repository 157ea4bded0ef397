// Pictures made in the test: a plain PNG, and JPEGs carrying an orientation tag and an embedded
// thumbnail of another colour in an EXIF block of our own.

#include "ui/image_downsampling.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QString>

namespace kadrill {
namespace {

QImage halves(QSize size, QColor left, QColor right) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(right);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width() / 2; ++x) image.setPixelColor(x, y, left);
  }
  return image;
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}

void appendBig16(QByteArray& bytes, quint16 value) {
  bytes.append(static_cast<char>(value >> 8));
  bytes.append(static_cast<char>(value & 0xFF));
}
void appendBig32(QByteArray& bytes, quint32 value) {
  appendBig16(bytes, static_cast<quint16>(value >> 16));
  appendBig16(bytes, static_cast<quint16>(value & 0xFFFF));
}

// The JPEG with an EXIF block after its start marker: IFD0 holds the orientation, IFD1 the
// embedded thumbnail (its offset and length), the thumbnail's bytes follow.
QByteArray withExif(const QByteArray& jpeg, quint16 orientation, const QByteArray& thumbnail) {
  QByteArray tiff("MM\x00\x2A", 4);
  appendBig32(tiff, 8);  // IFD0 offset
  appendBig16(tiff, 1);  // IFD0: one entry
  appendBig16(tiff, 0x0112);
  appendBig16(tiff, 3);  // SHORT
  appendBig32(tiff, 1);
  appendBig16(tiff, orientation);
  appendBig16(tiff, 0);
  appendBig32(tiff, 26);  // IFD1 offset: 8 + 2 + 12 + 4
  appendBig16(tiff, 2);   // IFD1: two entries
  appendBig16(tiff, 0x0201);
  appendBig16(tiff, 4);  // LONG
  appendBig32(tiff, 1);
  appendBig32(tiff, 56);  // thumbnail offset: 26 + 2 + 24 + 4
  appendBig16(tiff, 0x0202);
  appendBig16(tiff, 4);
  appendBig32(tiff, 1);
  appendBig32(tiff, static_cast<quint32>(thumbnail.size()));
  appendBig32(tiff, 0);  // no further IFD
  tiff.append(thumbnail);

  QByteArray segment("\xFF\xE1", 2);
  appendBig16(segment, static_cast<quint16>(2 + 6 + tiff.size()));
  segment.append(QByteArray("Exif\x00\x00", 6));
  segment.append(tiff);
  return jpeg.left(2) + segment + jpeg.mid(2);
}

bool reddish(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool bluish(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

TEST(ImageDownsamplingTest, TheLongerSideComesBackAtTheMaximumInProportion) {
  const QByteArray wide = encoded(halves({300, 150}, Qt::red, Qt::blue), "png");
  const auto image = Platform::downsampledImage(wide, 64);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(64, 32));

  const QByteArray tall = encoded(halves({90, 270}, Qt::red, Qt::blue), "png");
  ASSERT_TRUE(Platform::downsampledImage(tall, 30));
  EXPECT_EQ(Platform::downsampledImage(tall, 30)->size(), QSize(10, 30));
}

TEST(ImageDownsamplingTest, ASmallPictureIsNeverEnlarged) {
  const QByteArray small = encoded(halves({20, 10}, Qt::red, Qt::blue), "png");
  const auto image = Platform::downsampledImage(small, 2048);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(20, 10));
}

TEST(ImageDownsamplingTest, AnOrientationTagTurnsThePictureUpright) {
  // Orientation 6: the stored picture is turned a quarter to the left; shown, its left half is on top.
  QImage thumbnail(8, 4, QImage::Format_RGB32);
  thumbnail.fill(Qt::green);
  const QByteArray jpeg = withExif(encoded(halves({64, 32}, Qt::red, Qt::blue), "jpeg"), 6, encoded(thumbnail, "jpeg"));
  const auto image = Platform::downsampledImage(jpeg, 32);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(16, 32));
  EXPECT_TRUE(reddish(image->pixelColor(8, 4)));
  EXPECT_TRUE(bluish(image->pixelColor(8, 28)));
}

TEST(ImageDownsamplingTest, AnEmbeddedThumbnailIsNotUsed) {
  QImage thumbnail(16, 8, QImage::Format_RGB32);
  thumbnail.fill(Qt::blue);
  QImage full(160, 80, QImage::Format_RGB32);
  full.fill(Qt::red);
  const QByteArray jpeg = withExif(encoded(full, "jpeg"), 1, encoded(thumbnail, "jpeg"));
  const auto image = Platform::downsampledImage(jpeg, 16);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(16, 8));
  EXPECT_TRUE(reddish(image->pixelColor(8, 4)));
}

TEST(ImageDownsamplingTest, BytesThatAreNoPictureGiveNothing) {
  EXPECT_FALSE(Platform::downsampledImage(QByteArray(), 64));
  EXPECT_FALSE(Platform::downsampledImage(QByteArray("Not a picture at all, only words.\n"), 64));
  EXPECT_FALSE(Platform::downsampledImage(encoded(halves({20, 10}, Qt::red, Qt::blue), "png"), 0));
}

// 1000 × 600 pixels need 2.3 MB decoded in full: past a 1 MB limit, within a 4 MB one. A photo
// under the file cap can need far more than the default limit; the limit stands in for that.
TEST(ImageDownsamplingTest, APictureTooBigToDecodeInFullComesBackWhereTheFormatDecodesScaled) {
  const QImage big = halves({1000, 600}, Qt::red, Qt::blue);
  for (const char* format : {"png", "jpeg"}) {
    const auto image = Platform::downsampledImage(encoded(big, format), 100, 1);
    ASSERT_TRUE(image) << format;
    EXPECT_EQ(image->size(), QSize(100, 60)) << format;
    EXPECT_TRUE(reddish(image->pixelColor(20, 30))) << format;
    EXPECT_TRUE(bluish(image->pixelColor(80, 30))) << format;
  }

  // Turned by its orientation tag as well.
  QImage thumbnail(8, 4, QImage::Format_RGB32);
  thumbnail.fill(Qt::green);
  const auto turned = Platform::downsampledImage(withExif(encoded(big, "jpeg"), 6, encoded(thumbnail, "jpeg")), 100, 1);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->size(), QSize(60, 100));
  EXPECT_TRUE(reddish(turned->pixelColor(30, 20)));
  EXPECT_TRUE(bluish(turned->pixelColor(30, 80)));

  // A format that can only decode in full is still held to the limit, and says why.
  const QByteArray bmp = encoded(big, "bmp");
  QString why;
  EXPECT_FALSE(Platform::downsampledImage(bmp, 100, 1, &why));
  EXPECT_EQ(why.toStdString(),
            "This picture is too large to open: 1000 \u00D7 600 pixels in a format that is read only in full need 3 MB, more than the 1 MB "
            "a reference image may take. Save it as PNG or JPEG and import that.");
  ASSERT_TRUE(Platform::downsampledImage(bmp, 100, 4));
  EXPECT_EQ(Platform::downsampledImage(bmp, 100, 4)->size(), QSize(100, 60));
  // Bytes that are no picture give no reason.
  QString none;
  EXPECT_FALSE(Platform::downsampledImage(QByteArray("BM and then nothing"), 100, 1, &none));
  EXPECT_TRUE(none.isEmpty());
}

// A 1-bit picture decodes at one bit a pixel: 4000 × 2400 take 1.2 MB so, 38 MB in full colour.
// It comes back reduced by averaging, so fine stripes turn grey rather than vanish.
TEST(ImageDownsamplingTest, AOneBitBmpDecodesAtItsOwnDepthAndIsAveragedDown) {
  QImage mono(4000, 2400, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(1);
  for (int y = 0; y < mono.height(); ++y)
    for (int x = 0; x < mono.width(); ++x)
      if (x < 2000 ? true : x % 2 == 0) mono.setPixel(x, y, 0);  // black left, fine stripes right
  const QByteArray bmp = encoded(mono, "bmp");
  ASSERT_LT(bmp.size(), 2 * 1024 * 1024);
  QString why;
  const auto image = Platform::downsampledImage(bmp, 100, 2, &why);
  ASSERT_TRUE(image) << why.toStdString();
  EXPECT_EQ(image->size(), QSize(100, 60));
  EXPECT_EQ(qGray(image->pixel(20, 30)), 0);
  EXPECT_NEAR(qGray(image->pixel(80, 30)), 128, 2);
}

// Qt's PNG reader decodes only truecolour pictures scaled; greyscale and palette ones it would
// decode in full, and its allocation limit refused them.
// 2000 × 1200 pixels take 2.3 MB even at one byte a pixel: past a 1 MB limit.
TEST(ImageDownsamplingTest, AGreyOrPalettePngTooBigToDecodeInFullComesBackReduced) {
  const QImage big = halves({2000, 1200}, QColor(0x30, 0x30, 0x30), QColor(0xD0, 0xD0, 0xD0));
  const auto grey = Platform::downsampledImage(encoded(big.convertToFormat(QImage::Format_Grayscale8), "png"), 100, 1);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->size(), QSize(100, 60));
  EXPECT_EQ(grey->pixelColor(20, 30), QColor(0x30, 0x30, 0x30));
  EXPECT_EQ(grey->pixelColor(80, 30), QColor(0xD0, 0xD0, 0xD0));

  // A palette whose second colour is half transparent.
  QImage indexed(2000, 1200, QImage::Format_Indexed8);
  indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128)});
  for (int y = 0; y < indexed.height(); ++y) {
    uchar* line = indexed.scanLine(y);
    for (int x = 0; x < indexed.width(); ++x) line[x] = x < 1000 ? 0 : 1;
  }
  const auto palette = Platform::downsampledImage(encoded(indexed, "png"), 100, 1);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->size(), QSize(100, 60));
  EXPECT_EQ(palette->pixelColor(20, 30), QColor(255, 0, 0));
  EXPECT_EQ(palette->pixelColor(80, 30), QColor(0, 0, 255, 128));
}

// The PNG with an eXIf chunk (an EXIF block holding only the orientation) before its pixels.
QByteArray withExifChunk(const QByteArray& png, quint16 orientation) {
  QByteArray tiff("MM\x00\x2A", 4);
  appendBig32(tiff, 8);
  appendBig16(tiff, 1);
  appendBig16(tiff, 0x0112);
  appendBig16(tiff, 3);
  appendBig32(tiff, 1);
  appendBig16(tiff, orientation);
  appendBig16(tiff, 0);
  appendBig32(tiff, 0);
  QByteArray chunk;
  appendBig32(chunk, static_cast<quint32>(tiff.size()));
  const QByteArray body = QByteArray("eXIf") + tiff;
  chunk.append(body);
  appendBig32(chunk, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
  const qsizetype pixels = png.indexOf("IDAT") - 4;
  return png.left(pixels) + chunk + png.mid(pixels);
}

TEST(ImageDownsamplingTest, APngsExifOrientationTurnsItUpright) {
  // Orientation 6, as for the JPEG: shown, the stored left half is on top.
  const auto image = Platform::downsampledImage(withExifChunk(encoded(halves({64, 32}, Qt::red, Qt::blue), "png"), 6), 32);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(16, 32));
  EXPECT_TRUE(reddish(image->pixelColor(8, 4)));
  EXPECT_TRUE(bluish(image->pixelColor(8, 28)));
}

}  // namespace
}  // namespace kadrill
