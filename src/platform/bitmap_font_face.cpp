/*
 * Loads a font from memory through FreeType's function table, selects its first bitmap strike and
 * walks the character map, copying each mapped glyph into plain pixel vectors. The FreeType
 * library and face live only for the duration of one call, and the result keeps no pointer into
 * them. A failure at any step gives no font rather than a partial one.
 */
#include "platform/bitmap_font_face.h"

#include <climits>
#include <memory>

#include "platform/font_libraries.h"

namespace kadrill::TextEngine {
namespace {

// Fetches the function table again without a null check; it runs only for a library that was
// opened through that table.
struct LibraryCloser {
  void operator()(FT_Library library) const { FontLibraries::freeType()->Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FontLibraries::freeType()->Done_Face(face); }
};

}  // namespace

std::optional<BitmapFont> readBitmapFont(const Bytes& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(LONG_MAX)) return std::nullopt;
  const FontLibraries::FreeType* ft = FontLibraries::freeType();
  if (!ft) return std::nullopt;
  FT_Library rawLibrary = nullptr;
  if (ft->Init_FreeType(&rawLibrary) != 0) return std::nullopt;
  // Declared before the face so that it is destroyed after it: closing the library also frees its
  // faces, and Done_Face would then act on freed memory.
  const std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
  FT_Face rawFace = nullptr;
  // FreeType reads from the caller's buffer without copying it, so the bytes must outlive the
  // face; here both end within this call.
  if (ft->New_Memory_Face(rawLibrary, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &rawFace) != 0) return std::nullopt;
  const std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
  if (rawFace->num_fixed_sizes < 1 || ft->Select_Size(rawFace, 0) != 0) return std::nullopt;
  // FreeType selects a Unicode map by itself when it finds one. Otherwise the first map is used,
  // and the unicode flag below is taken from whichever map is then active.
  if (!rawFace->charmap && rawFace->num_charmaps > 0) ft->Set_Charmap(rawFace, rawFace->charmaps[0]);

  BitmapFont font;
  font.glyphCount = rawFace->num_glyphs;
  font.unicode = rawFace->charmap && rawFace->charmap->encoding == FT_ENCODING_UNICODE;
  FT_UInt index = 0;
  // A returned index of 0 marks the end of the map, as a character code of 0 can be a real entry.
  // Codes that share a glyph each get their own copy.
  for (FT_ULong code = ft->Get_First_Char(rawFace, &index); index != 0; code = ft->Get_Next_Char(rawFace, code, &index)) {
    if (ft->Load_Glyph(rawFace, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
    const FT_GlyphSlot slot = rawFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    BitmapGlyph glyph;
    glyph.code = static_cast<std::uint32_t>(code);
    glyph.index = index;
    // The advance is in 26.6 fixed point: 576 becomes 9 pixels.
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height), false);
    for (int row = 0; row < glyph.height; ++row) {
      // Rows are pitch bytes apart, which may include padding, so the width cannot be used to find
      // the next row.
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < glyph.width; ++column) {
        // Monochrome rows pack eight pixels to a byte, leftmost in the highest bit: column 10 is
        // tested in byte 1 with mask 0x20. Otherwise a pixel is one byte and counts as ink from
        // 128 up.
        const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[column / 8] & (0x80 >> (column % 8))) != 0 : line[column] >= 128;
        glyph.ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.width) + static_cast<std::size_t>(column)] = on;
      }
    }
    font.glyphs.push_back(std::move(glyph));
  }
  return font;
}

}  // namespace kadrill::TextEngine
