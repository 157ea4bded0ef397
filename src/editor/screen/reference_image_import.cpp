#include "editor/screen/reference_image_import.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPointer>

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
  return QStringList{QStringLiteral("Images (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')')} + perType;
}

std::optional<ReferenceImage> decode(const QString& path, QString* refusal) {
  const QFileInfo info(path);
  // Only a regular file of a sane size: a FIFO would block, a huge file would fill the memory.
  if (!info.exists() || !QFileInfo(info.canonicalFilePath()).isFile() || info.size() > maxFileBytes) return std::nullopt;
  QFile file(info.canonicalFilePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(maxFileBytes + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > maxFileBytes) return std::nullopt;
  std::optional<QImage> image = Platform::downsampledImage(bytes, maxPixelSize, Platform::defaultAllocationLimitMegabytes, refusal);
  if (!image) return std::nullopt;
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
  QPointer<GlyphEditorSession> guard(&session);
  scheduler.runInBackground(
      [path] {
        ReferenceDecodeOutcome outcome;
        outcome.image = decode(path, &outcome.refusal);
        return outcome;
      },
      [guard, applied = std::move(applied), refused = std::move(refused)](ReferenceDecodeOutcome result) {
        if (!guard) return;
        if (!result.image) {
          if (!result.refusal.isEmpty() && refused) refused(result.refusal);
          return;
        }
        guard->applyReferenceImage(std::move(result.image->image), result.image->aspect);
        if (applied) applied();
      });
}

}  // namespace kadrill::ReferenceImageImport
