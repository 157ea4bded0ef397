#pragma once
// FreeType and HarfBuzz, loaded when first needed rather than when the program starts. Only
// previews, atlases and font checks rasterise or shape text; a plain import or export never does,
// and mapping these libraries (with GLib, graphite and brotli behind HarfBuzz) cost each run of
// the command-line tool more time than a small font's whole export.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H
#include <hb.h>

namespace kadrill::FontLibraries {

// The functions this program calls, by their library names without the prefix.
struct FreeType {
  decltype(&::FT_Init_FreeType) Init_FreeType;
  decltype(&::FT_Done_FreeType) Done_FreeType;
  decltype(&::FT_New_Memory_Face) New_Memory_Face;
  decltype(&::FT_Done_Face) Done_Face;
  decltype(&::FT_Select_Size) Select_Size;
  decltype(&::FT_Set_Charmap) Set_Charmap;
  decltype(&::FT_Get_First_Char) Get_First_Char;
  decltype(&::FT_Get_Next_Char) Get_Next_Char;
  decltype(&::FT_Load_Glyph) Load_Glyph;
  decltype(&::FT_Render_Glyph) Render_Glyph;
  decltype(&::FT_Set_Pixel_Sizes) Set_Pixel_Sizes;
  decltype(&::FT_Set_Transform) Set_Transform;
  decltype(&::FT_Get_Color_Glyph_Layer) Get_Color_Glyph_Layer;
  decltype(&::FT_Palette_Data_Get) Palette_Data_Get;
  decltype(&::FT_Palette_Select) Palette_Select;
};

struct HarfBuzz {
  decltype(&::hb_blob_create) blob_create;
  decltype(&::hb_blob_destroy) blob_destroy;
  decltype(&::hb_face_create) face_create;
  decltype(&::hb_face_destroy) face_destroy;
  decltype(&::hb_font_create) font_create;
  decltype(&::hb_font_destroy) font_destroy;
  decltype(&::hb_font_set_scale) font_set_scale;
  decltype(&::hb_font_get_nominal_glyph) font_get_nominal_glyph;
  decltype(&::hb_font_get_glyph_h_advance) font_get_glyph_h_advance;
  decltype(&::hb_buffer_create) buffer_create;
  decltype(&::hb_buffer_destroy) buffer_destroy;
  decltype(&::hb_buffer_add_utf8) buffer_add_utf8;
  decltype(&::hb_buffer_guess_segment_properties) buffer_guess_segment_properties;
  decltype(&::hb_buffer_allocation_successful) buffer_allocation_successful;
  decltype(&::hb_buffer_get_glyph_infos) buffer_get_glyph_infos;
  decltype(&::hb_buffer_get_glyph_positions) buffer_get_glyph_positions;
  decltype(&::hb_shape) shape;
};

// Loaded once per process, on the first call from any thread; null when the library or one of
// its functions cannot be found, which callers treat as a font they cannot read.
const FreeType* freeType();
const HarfBuzz* harfBuzz();

}  // namespace kadrill::FontLibraries
