#pragma once
// Which letter of the same font lies faintly under each edited glyph, and whether it is hidden,
// kept in the user's settings for every font. The key of a glyph is the font id's text, "|" and
// the glyph key; upright and italic drawings share it. Both settings hold one JSON text each, so
// a glyph key such as "/" is a key inside that text and never a path of the settings file.

#include <optional>
#include <string>
#include <string_view>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "platform/uuid.h"
#include "render/render_caches.h"
#include "render/render_path.h"

namespace kadrill {

class Settings;

namespace GlyphUnderlay {

std::string key(std::string_view glyph, const Uuid& fontID);
// The stored letter; absent when there is none or the stored map is unreadable.
std::optional<std::string> letter(const Settings& settings, std::string_view glyph, const Uuid& fontID);
// Stores the letter (none removes it), then clears the glyph's hidden mark. An unreadable map is
// replaced as a whole.
void setLetter(Settings& settings, const std::optional<std::string>& letter, std::string_view glyph, const Uuid& fontID);
bool isHidden(const Settings& settings, std::string_view glyph, const Uuid& fontID);
// Adds the key to the hidden list or removes it; the list stays sorted and free of repeats.
void setHidden(Settings& settings, bool hidden, std::string_view glyph, const Uuid& fontID);

// The underlay glyph on the canvas at the scale, in the font's own cell shapes, and whether the
// path already holds the glyph's own paths. In silhouette mode the shared silhouette is used
// when the font builds one; otherwise the cells (shrunk half a point on every side, set in by
// their cuts and tilted with their rows) and the regions inside the grid, as overlapping pieces.
struct Outline {
  RenderPath path;
  bool absorbsPaths = false;
};
Outline outline(const PixelGrid& grid, const PixelFontDocument& font, double scale, bool silhouetteMode, SilhouetteCache& silhouettes);

// The overlapping pieces of an outline merged into one outline without inner overlaps, for the
// dashed stroke. Keeps the last result under the caller's key; another key replaces it.
class ComponentMerge {
 public:
  struct Key {
    PixelGrid grid;
    std::int64_t shapeSignature = 0;
    double scale = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  RenderPath merged(const RenderPath& path, const Key& key);
  std::int64_t builds() const { return builds_; }

 private:
  std::optional<std::pair<Key, RenderPath>> slot_;
  std::int64_t builds_ = 0;
};

}  // namespace GlyphUnderlay
}  // namespace kadrill
