// The reference image import on pictures ImageMagick makes at test time (and one PNG too large
// to decode in full, written row by row with zlib so that making it takes no memory either).

#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <any>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/screen/reference_image_import.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;
using test_support::EditorWorld;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void appendBig32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void writeChunk(std::ofstream& file, const char* type, const std::string& data) {
  std::string chunk;
  appendBig32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk += type;
  chunk += data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
  appendBig32(chunk, static_cast<std::uint32_t>(crc));
  file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// A white greyscale PNG of eight bits, compressed row by row. (Qt's own PNG reader would decode a
// greyscale picture in full; ours reads it row by row into the reduced picture.)
void writeHugePng(const fs::path& path, std::uint32_t side) {
  std::ofstream file(path, std::ios::binary);
  file.write("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  appendBig32(header, side);
  appendBig32(header, side);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // depth 8, grey, deflate, filter 0, no interlace
  writeChunk(file, "IHDR", header);
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string row(1 + static_cast<std::size_t>(side), '\xFF');
  row[0] = 0;  // filter: none
  std::string compressed;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint32_t y = 0; y < side; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, flush);
      compressed.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  writeChunk(file, "IDAT", compressed);
  writeChunk(file, "IEND", "");
}

// Puts an EXIF block holding only an orientation tag right after the JPEG's start marker.
void tagOrientation(const fs::path& jpeg, std::uint16_t orientation) {
  std::ifstream in(jpeg, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::string tiff("MM\x00\x2A", 4);
  appendBig32(tiff, 8);
  tiff += std::string("\x00\x01\x01\x12\x00\x03", 6);  // one entry: Orientation, SHORT
  appendBig32(tiff, 1);
  tiff += static_cast<char>(orientation >> 8);
  tiff += static_cast<char>(orientation & 0xFF);
  tiff += std::string(2, '\0');
  appendBig32(tiff, 0);  // no next IFD
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string segment("\xFF\xE1", 2);
  segment += static_cast<char>((payload.size() + 2) >> 8);
  segment += static_cast<char>((payload.size() + 2) & 0xFF);
  segment += payload;
  bytes.insert(2, segment);
  std::ofstream(jpeg, std::ios::binary | std::ios::trunc) << bytes;
}

class ReferenceImageImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run("convert -version")) GTEST_SKIP() << "ImageMagick's convert is missing (scripts/install-deps.sh --tests)";
  }
  QString file(const std::string& name) const { return QString::fromStdString((world.folder.path() / name).string()); }
  // Imports the file into the session and lets the background work and its answer run.
  void importInto(GlyphEditorSession& session, const QString& path) {
    ReferenceImageImport::start(world.scheduler, session, path);
    while (world.scheduler.runNextBackgroundJob()) {
    }
    world.scheduler.advance(0);
  }
  static const QImage* image(const GlyphEditorSession& session) { return std::any_cast<QImage>(&session.state().referenceImage); }

  EditorWorld world;
};

TEST_F(ReferenceImageImportTest, APhotoArrivesDownsampledCentredWithItsOpacity) {
  ASSERT_TRUE(run("convert -size 4000x3000 xc:'#3366CC' -fill '#CC3333' -draw 'rectangle 0,0 1999,2999' -quality 90 " +
                  file("photo.jpg").toStdString()));
  auto session = world.open("a");
  // Move the first image away from the centre; a new import brings it back, opacity stays.
  ASSERT_TRUE(run("convert -size 64x32 xc:white " + file("small.png").toStdString()));
  importInto(*session, file("small.png"));
  session->setAdjustingReference(true);
  session->handleDrag({10, 10}, {}, 0.1);
  session->handleDrag({30, 25}, {}, 0.1);
  session->endDrag({30, 25});
  ASSERT_NE(session->state().referenceOffset.x, 0);

  importInto(*session, file("photo.jpg"));
  const QImage* shown = image(*session);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), QSize(2048, 1536));
  EXPECT_DOUBLE_EQ(session->state().referenceAspect, 4.0 / 3.0);
  EXPECT_EQ(session->state().referenceScale, 1.0);
  EXPECT_EQ(session->state().referenceOffset.x, 0);
  EXPECT_EQ(session->state().referenceOffset.y, 0);
  EXPECT_EQ(session->state().referenceOpacity, 0.35);
  EXPECT_TRUE(session->state().adjustingReference);
  // The picture itself, not a blank of its size: red on the left, blue on the right.
  EXPECT_GT(shown->pixelColor(200, 700).red(), 150);
  EXPECT_GT(shown->pixelColor(1800, 700).blue(), 150);
}

TEST_F(ReferenceImageImportTest, AnOrientationTagIsApplied) {
  // Stored 80 × 40, red left and blue right, tagged "rotate 90° clockwise to view".
  ASSERT_TRUE(run("convert -size 80x40 xc:blue -fill red -draw 'rectangle 0,0 39,39' " + file("turned.jpg").toStdString()));
  tagOrientation(world.folder.path() / "turned.jpg", 6);
  ASSERT_TRUE(run("identify -verbose " + file("turned.jpg").toStdString() + " | grep -q 'Orientation: RightTop'"));
  const auto decoded = ReferenceImageImport::decode(file("turned.jpg"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->image.size(), QSize(40, 80));
  EXPECT_DOUBLE_EQ(decoded->aspect, 0.5);
  EXPECT_GT(decoded->image.pixelColor(20, 10).red(), 150);  // the left half is now on top
  EXPECT_GT(decoded->image.pixelColor(20, 70).blue(), 150);
}

TEST_F(ReferenceImageImportTest, WhatIsNoPictureChangesNothing) {
  ASSERT_TRUE(run("convert -size 64x32 xc:white " + file("small.png").toStdString()));
  std::ofstream(world.folder.path() / "notes.png") << "These are notes, not a picture.\n";
  fs::create_directory(world.folder.path() / "folder.png");

  auto session = world.open("a");
  importInto(*session, file("small.png"));
  ASSERT_NE(image(*session), nullptr);
  for (const char* name : {"notes.png", "missing.png", "folder.png"}) {
    importInto(*session, file(name));
    ASSERT_NE(image(*session), nullptr) << name;
    EXPECT_EQ(image(*session)->size(), QSize(64, 32)) << name;
  }
}

TEST_F(ReferenceImageImportTest, APictureTooLargeToDecodeInFullArrivesDownsampled) {
  // 9000 × 9000 pixels would take 324 MB decoded in full, past the decoder's memory limit; the
  // greyscale PNG decodes row by row straight into the reduced picture.
  writeHugePng(world.folder.path() / "huge.png", 9000);
  ASSERT_LT(fs::file_size(world.folder.path() / "huge.png"), 4u * 1024 * 1024);
  auto session = world.open("a");
  importInto(*session, file("huge.png"));
  const QImage* shown = image(*session);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), QSize(2048, 2048));
  EXPECT_DOUBLE_EQ(session->state().referenceAspect, 1.0);
  EXPECT_EQ(shown->pixelColor(1024, 1024), QColor(Qt::white));
}

// A BMP file: its headers for a bottom-up picture with the palette given, then the pixel rows.
void writeBmp(const fs::path& path, std::int32_t width, std::int32_t height, std::uint16_t bits, const std::vector<std::uint32_t>& palette,
              const std::string& rows) {
  std::string out;
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  out += "BM";
  put(offset + static_cast<std::uint32_t>(rows.size()), 4);
  put(0, 4);
  put(offset, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(bits, 2);
  put(0, 4);  // no compression
  put(static_cast<std::uint32_t>(rows.size()), 4);
  put(2835, 4);
  put(2835, 4);
  put(static_cast<std::uint32_t>(palette.size()), 4);
  put(0, 4);
  for (std::uint32_t colour : palette) put(colour, 4);
  out += rows;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

TEST_F(ReferenceImageImportTest, ALargeOneBitBmpArrivesReducedAndOneTooLargeToDecodeSaysWhy) {
  // 9000 × 8000 pixels at one bit: 9 MB on disk and decoded, 288 MB in full colour. Black on the
  // left half, white on the right.
  std::string row(1128, '\xFF');
  std::fill(row.begin(), row.begin() + 562, '\0');
  row[562] = '\x0F';
  std::fill(row.begin() + 1125, row.end(), '\0');  // each row padded to whole words
  std::string rows;
  rows.reserve(row.size() * 8000);
  for (int y = 0; y < 8000; ++y) rows += row;
  writeBmp(world.folder.path() / "scan.bmp", 9000, 8000, 1, {0x000000, 0xFFFFFF}, rows);
  // A full-colour picture of 16000 × 16000 would take 1 GB decoded; its headers alone say so.
  writeBmp(world.folder.path() / "poster.bmp", 16000, 16000, 24, {}, std::string(1024, '\0'));

  auto session = world.open("a");
  QString refused;
  const auto importWithReason = [&](const QString& path) {
    ReferenceImageImport::start(world.scheduler, *session, path, {}, [&](const QString& why) { refused = why; });
    while (world.scheduler.runNextBackgroundJob()) {
    }
    world.scheduler.advance(0);
  };
  importWithReason(file("scan.bmp"));
  const QImage* shown = image(*session);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), QSize(2048, 1820));
  EXPECT_EQ(qGray(shown->pixel(200, 900)), 0);
  EXPECT_EQ(qGray(shown->pixel(1800, 900)), 255);
  EXPECT_TRUE(refused.isEmpty());

  importWithReason(file("poster.bmp"));
  EXPECT_TRUE(refused.startsWith(QStringLiteral("This picture is too large to open: 16000 \u00D7 16000 pixels"))) << refused.toStdString();
  ASSERT_NE(image(*session), nullptr);
  EXPECT_EQ(image(*session)->size(), QSize(2048, 1820));  // the picture before stays
}

TEST_F(ReferenceImageImportTest, EveryFileThatCannotBeUsedSaysWhyAndChangesNothing) {
  const fs::path folder = world.folder.path();
  ASSERT_TRUE(run("convert -size 64x32 xc:white " + file("small.png").toStdString()));
  ASSERT_TRUE(run("convert -size 300x200 xc:'#3366CC' " + file("whole.png").toStdString()));
  fs::resize_file(folder / "whole.png", fs::file_size(folder / "whole.png") / 2);
  fs::rename(folder / "whole.png", folder / "cut.png");
  std::ofstream(folder / "notes.png") << "These are notes, not a picture.\n";
  writeBmp(folder / "cut.bmp", 200, 100, 24, {}, std::string(600 * 40, '\x80'));  // 40 of its 100 rows
  {
    std::ofstream(folder / "huge.bmp") << "BM";
    fs::resize_file(folder / "huge.bmp", static_cast<std::uintmax_t>(ReferenceImageImport::maxFileBytes) + 1);  // sparse
  }
  fs::create_directory(folder / "folder.png");

  auto session = world.open("a");
  importInto(*session, file("small.png"));
  ASSERT_NE(image(*session), nullptr);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"notes.png", "The file is not a picture that can be read, or it is damaged."},
      {"cut.png", "The file is not a picture that can be read, or it is damaged."},
      {"cut.bmp", "The file is not a picture that can be read, or it is damaged."},
      {"huge.bmp", "The file is larger than 64 MB"},
      {"folder.png", "This is not a file that can be read as a picture."},
      {"missing.png", "The file is no longer there."},
  };
  for (const auto& [name, reason] : cases) {
    QString refused;
    bool answered = false;
    ReferenceImageImport::start(world.scheduler, *session, file(name), {}, [&](const QString& why) {
      answered = true;
      refused = why;
    });
    while (world.scheduler.runNextBackgroundJob()) {
    }
    world.scheduler.advance(0);
    EXPECT_TRUE(answered) << name;
    EXPECT_TRUE(refused.startsWith(QString::fromUtf8(reason))) << name << ": " << refused.toStdString();
    ASSERT_NE(image(*session), nullptr) << name;
    EXPECT_EQ(image(*session)->size(), QSize(64, 32)) << name;
  }
}

TEST_F(ReferenceImageImportTest, ImportsApplyAsTheyFinishAndNeverAfterTheEditor) {
  ASSERT_TRUE(run("convert -size 64x32 xc:white " + file("first.png").toStdString()));
  ASSERT_TRUE(run("convert -size 30x60 xc:black " + file("second.png").toStdString()));
  auto session = world.open("a");
  ReferenceImageImport::start(world.scheduler, *session, file("first.png"));
  ReferenceImageImport::start(world.scheduler, *session, file("second.png"));
  EXPECT_EQ(world.scheduler.waitingBackgroundJobs(), 2u);
  EXPECT_FALSE(session->state().referenceImage.has_value());  // nothing decodes on the main thread
  world.scheduler.runNextBackgroundJob();
  world.scheduler.runNextBackgroundJob();
  world.scheduler.advance(0);
  EXPECT_EQ(image(*session)->size(), QSize(30, 60));  // the one that finished last

  ReferenceImageImport::start(world.scheduler, *session, file("first.png"));
  session.reset();
  world.scheduler.runNextBackgroundJob();
  world.scheduler.advance(0);  // the answer finds no editor and is dropped
}

}  // namespace
}  // namespace kadrill
