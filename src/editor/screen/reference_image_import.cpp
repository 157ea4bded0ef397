/*
 * Turns a picture file into a bitmap of limited size with its aspect ratio, or into a sentence
 * saying why it cannot. The cheap checks on the file's kind and size come first, then the read,
 * then the decoding, and last a look for missing BMP rows. The background entry point runs all of
 * this off the main thread and touches the session only in its completion callback.
 */
#include "editor/screen/reference_image_import.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <cstdint>

#include "editor/glyph_editor_session.h"
#include "ui/image_downsampling.h"

namespace kadrill::ReferenceImageImport {

QStringList nameFilters() {
  const QMimeDatabase database;
  QStringList perType;
  QStringList globs;
  for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
    const QMimeType type = database.mimeTypeForName(QString::fromLatin1(name));
    if (!type.isValid() || type.globPatterns().isEmpty()) continue;
    perType << type.filterString();
    for (const QString& glob : type.globPatterns())
      if (!globs.contains(glob)) globs << glob;
  }
  // Types for `*.png` and `*.jpg` give "Images (*.png *.jpg)" and then their own filters. This
  // entry is there even without any type, so the chooser can take the first one.
  return QStringList{QStringLiteral("Images (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')')} + perType;
}

namespace {

// Goes from the last byte to the first, so the byte at `at` ends up lowest: 36 01 in hex gives
// 0x0136, which is 310. The caller must have checked that the bytes exist, and `count` may be at
// most 4.
std::uint32_t littleEndian(const QByteArray& bytes, int at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// An uncompressed BMP whose pixel rows end before its header says: the decoder would fill the
// rest with black and call it a picture.
bool isTruncatedBmp(const QByteArray& bytes) {
  // 30 bytes reach to the end of the bit depth at 28; the compression field at 30 needs 34,
  // checked below.
  if (!bytes.startsWith("BM") || bytes.size() < 30) return false;
  const std::uint32_t headerSize = littleEndian(bytes, 14, 4);
  if (headerSize < 40 || bytes.size() < 34) return false;
  const std::uint32_t compression = littleEndian(bytes, 30, 4);
  if (compression != 0 && compression != 3) return false;  // only uncompressed rows have a known length
  const std::int64_t width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
  // A negative height marks rows stored from the top down, so it is read as signed and only its
  // size counts below.
  const std::int64_t height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
  const std::int64_t bits = littleEndian(bytes, 28, 2);
  if (width <= 0 || height == 0 || bits == 0) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so 4 words or 16 bytes. With 3
  // rows and pixels starting at byte 54, the file needs 54 + 48 = 102 bytes.
  const std::int64_t stride = (width * bits + 31) / 32 * 4;
  const std::int64_t needed = static_cast<std::int64_t>(littleEndian(bytes, 10, 4)) + stride * (height < 0 ? -height : height);
  return bytes.size() < needed;
}

}  // namespace

std::optional<ReferenceImage> decode(const QString& path, QString* refusal) {
  const auto refuse = [refusal](const QString& why) -> std::optional<ReferenceImage> {
    if (refusal) *refusal = why;
    return std::nullopt;
  };
  const QFileInfo info(path);
  // Only a regular file of a sane size: a FIFO would block, a huge file would fill the memory.
  if (!info.exists()) return refuse(QStringLiteral("The file is no longer there."));
  // The canonical path follows symbolic links, so the target is what gets checked and opened.
  if (!QFileInfo(info.canonicalFilePath()).isFile()) return refuse(QStringLiteral("This is not a file that can be read as a picture."));
  const QString tooLarge =
      QStringLiteral("The file is larger than %1 MB, more than a reference image may take. Save a smaller copy and import that.")
          .arg(maxFileBytes / (1024 * 1024));
  if (info.size() > maxFileBytes) return refuse(tooLarge);
  QFile file(info.canonicalFilePath());
  if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("The file could not be read: ") + file.errorString());
  // The file may have grown since its size was checked. Asking for one byte over the limit reveals
  // that without reading the rest.
  const QByteArray bytes = file.read(maxFileBytes + 1);
  // A failed read can look like an empty file, so the error state has to be asked for separately.
  if (file.error() != QFileDevice::NoError) return refuse(QStringLiteral("The file could not be read: ") + file.errorString());
  if (bytes.size() > maxFileBytes) return refuse(tooLarge);
  const QString unreadable = QStringLiteral(
      "The file is not a picture that can be read, or it is damaged. Open it in an image program, save it again as PNG or JPEG "
      "and import that.");
  QString tooLargeToDecode;
  std::optional<QImage> image =
      Platform::downsampledImage(bytes, maxPixelSize, Platform::defaultAllocationLimitMegabytes, &tooLargeToDecode);
  // The decoder's own reason wins; an empty one means the general sentence applies.
  if (!image) return refuse(tooLargeToDecode.isEmpty() ? unreadable : tooLargeToDecode);
  if (isTruncatedBmp(bytes)) return refuse(unreadable);
  // Must be worked out before the image is moved away in the return.
  const double aspect = image->height() > 0 ? static_cast<double>(image->width()) / image->height() : 1.0;
  return ReferenceImage{std::move(*image), aspect};
}

namespace {
struct ReferenceDecodeOutcome {
  std::optional<ReferenceImage> image;
  QString refusal;
};
}  // namespace

void start(Scheduler& scheduler, GlyphEditorSession& session, const QString& path, std::function<void()> applied,
           std::function<void(const QString&)> refused) {
  // The path is copied because the caller's string may be gone when the work runs. The session's
  // lifetime goes along because the completion holds only a reference to the session.
  scheduler.runInBackground(
      session.lifetime(),
      [path] {
        ReferenceDecodeOutcome outcome;
        outcome.image = decode(path, &outcome.refusal);
        return outcome;
      },
      [&session, applied = std::move(applied), refused = std::move(refused)](BackgroundResult<ReferenceDecodeOutcome> result) {
        // Without a result there is no outcome to take a reason from, hence the fixed sentence.
        if (!result || !result->image) {
          if (refused) refused(result ? result->refusal : QStringLiteral("The file could not be read."));
          return;
        }
        session.applyReferenceImage(std::move(result->image->image), result->image->aspect);
        if (applied) applied();
      });
}

}  // namespace kadrill::ReferenceImageImport
