#pragma once
// The glyph editor's two clipboards: the glyph last copied and the cells last copied from a
// selected area. One pair for the whole application, shared by every editor of every font.

#include <QObject>
#include <cstdint>
#include <optional>

#include "model/pixel_grid.h"

namespace kadrill {

class EditorClipboards : public QObject {
  Q_OBJECT

 public:
  struct AreaClip {
    PixelGrid content;
    std::int64_t x = 0;  // the cell at which the copied area began in its glyph
    std::int64_t y = 0;
  };

  explicit EditorClipboards(QObject* parent = nullptr) : QObject(parent) {}

  const std::optional<PixelGrid>& glyphClipboard() const { return glyphClipboard_; }
  // A grid equal to the one held changes nothing and is not announced.
  void setGlyphClipboard(std::optional<PixelGrid> grid);
  const std::optional<AreaClip>& areaClipboard() const { return areaClipboard_; }
  // Announced on every store: an area has no equality.
  void setAreaClipboard(std::optional<AreaClip> clip);

 signals:
  void glyphClipboardChanged();
  void areaClipboardChanged();

 private:
  std::optional<PixelGrid> glyphClipboard_;
  std::optional<AreaClip> areaClipboard_;
};

}  // namespace kadrill
