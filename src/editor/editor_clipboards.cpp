/*
 * Replaces the copied glyph or area and signals afterwards, so listeners already read the new
 * content.
 */
#include "editor/editor_clipboards.h"

namespace kadrill {

void EditorClipboards::setGlyphClipboard(std::optional<PixelGrid> grid) {
  // Two empty optionals are equal, so clearing twice signals once.
  if (grid == glyphClipboard_) return;
  glyphClipboard_ = std::move(grid);
  emit glyphClipboardChanged();
}

void EditorClipboards::setAreaClipboard(std::optional<AreaClip> clip) {
  areaClipboard_ = std::move(clip);
  emit areaClipboardChanged();
}

}  // namespace kadrill

#include "moc_editor_clipboards.cpp"
