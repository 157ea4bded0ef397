// Glyph art from anywhere. The first two bytes choose the grid's width and height (beyond the
// clamp on both sides), the rest is the ink text, and a NUL byte starts the style text. The
// parse either gives a grid of the clamped size or throws its sentence, and the grid's own art
// reads back as the same ink.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "model/glyph_art.h"

using namespace kadrill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::int64_t width = static_cast<std::int8_t>(data[0]);
  std::int64_t height = static_cast<std::int8_t>(data[1]);
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string_view ink = text;
  std::optional<std::string_view> style;
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    ink = text.substr(0, nul);
    style = text.substr(nul + 1);
  }

  PixelGrid grid;
  try {
    grid = GlyphArt::parse(ink, style, width, height);
  } catch (const GlyphArt::ArtError&) {
    return 0;
  }
  if (grid.width != std::clamp<std::int64_t>(width, 1, 48) || grid.height != std::clamp<std::int64_t>(height, 1, 48)) std::abort();

  std::string art = GlyphArt::inkArt(grid);
  PixelGrid again = GlyphArt::parse(art, std::nullopt, grid.width, grid.height);
  if (GlyphArt::inkArt(again) != art) std::abort();
  GlyphArt::styleArt(grid);
  GlyphArt::hasShapes(grid);
  return 0;
}
