#pragma once
// The reference image the designer traces over: a picture file read off the main thread and
// decoded straight into a bitmap of at most 2048 pixels on its longer side, upright. Imports
// apply as they finish, so when two overlap the one that finishes last is shown. A file that
// cannot be used (gone, unreadable, over the size cap, no picture, damaged, too large to decode)
// changes nothing, and the sentence saying why goes to the caller.

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/scheduler.h"

namespace kadrill {

class GlyphEditorSession;

struct ReferenceImage {
  QImage image;
  double aspect = 1.0;  // width ÷ height, 1 without a height
};

namespace ReferenceImageImport {
inline constexpr int maxPixelSize = 2048;
// A picture file is read whole: a larger one is not read at all.
inline constexpr std::int64_t maxFileBytes = std::int64_t{64} * 1024 * 1024;

// The file chooser's filters: first "Images" with every picture type the decoder reads, then one
// filter per type.
QStringList nameFilters();

// Reads and decodes the file; any thread. Nothing for a file that cannot be used, with the reason
// in `refusal` when given.
std::optional<ReferenceImage> decode(const QString& path, QString* refusal = nullptr);

// Decodes in the background and gives the result to the session on the main thread, unless the
// session is gone by then; `applied` runs after a result was applied, `refused` with the reason
// when the file could not be used.
void start(Scheduler& scheduler, GlyphEditorSession& session, const QString& path, std::function<void()> applied = {},
           std::function<void(const QString&)> refused = {});
}  // namespace ReferenceImageImport

}  // namespace kadrill
