/*
 * Resolves FreeType and HarfBuzz functions at run time into tables of function pointers that
 * callers reach through two accessors. The first call to an accessor runs its load function, which
 * opens the library by soname and fills one slot per function through a shared helper. A table is
 * handed out whole or not at all, and the outcome, failure included, is kept in a function-local
 * static, so a failed load is not tried again.
 */
#include "platform/font_libraries.h"

#include <dlfcn.h>

#include <optional>

namespace kadrill::FontLibraries {
namespace {

// Each function by its full exported name; all must be present.
class Loader {
 public:
  // RTLD_NOW makes a library with unresolved functions fail here rather than at a later call.
  explicit Loader(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)), complete_(handle_ != nullptr) {}

  template <class Function>
  void operator()(Function& slot, const char* name) {
    // With glibc a null handle means RTLD_DEFAULT, which would search the libraries already
    // loaded, so it is never passed on.
    void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
    if (!symbol) complete_ = false;
    // The slot's type comes from the header and the name is plain text, so the compiler cannot
    // catch a mismatched pair.
    slot = reinterpret_cast<Function>(symbol);
  }

  // The library stays loaded for the rest of the process: its functions are handed out.
  bool complete() const { return complete_; }

 private:
  // Declared before complete_, whose initializer reads it.
  void* handle_;
  bool complete_;
};

std::optional<FreeType> loadFreeType() {
  Loader load("libfreetype.so.6");
  FreeType f{};
  load(f.Init_FreeType, "FT_Init_FreeType");
  load(f.Done_FreeType, "FT_Done_FreeType");
  load(f.New_Memory_Face, "FT_New_Memory_Face");
  load(f.Done_Face, "FT_Done_Face");
  load(f.Select_Size, "FT_Select_Size");
  load(f.Set_Charmap, "FT_Set_Charmap");
  load(f.Get_First_Char, "FT_Get_First_Char");
  load(f.Get_Next_Char, "FT_Get_Next_Char");
  load(f.Load_Glyph, "FT_Load_Glyph");
  load(f.Render_Glyph, "FT_Render_Glyph");
  load(f.Set_Pixel_Sizes, "FT_Set_Pixel_Sizes");
  load(f.Set_Transform, "FT_Set_Transform");
  load(f.Get_Color_Glyph_Layer, "FT_Get_Color_Glyph_Layer");
  load(f.Palette_Data_Get, "FT_Palette_Data_Get");
  load(f.Palette_Select, "FT_Palette_Select");
  // One missing name, say FT_Palette_Select, discards the other pointers too.
  if (!load.complete()) return std::nullopt;
  return f;
}

std::optional<HarfBuzz> loadHarfBuzz() {
  Loader load("libharfbuzz.so.0");
  HarfBuzz h{};
  load(h.blob_create, "hb_blob_create");
  load(h.blob_destroy, "hb_blob_destroy");
  load(h.face_create, "hb_face_create");
  load(h.face_destroy, "hb_face_destroy");
  load(h.font_create, "hb_font_create");
  load(h.font_destroy, "hb_font_destroy");
  load(h.font_set_scale, "hb_font_set_scale");
  load(h.font_get_nominal_glyph, "hb_font_get_nominal_glyph");
  load(h.font_get_glyph_h_advance, "hb_font_get_glyph_h_advance");
  load(h.buffer_create, "hb_buffer_create");
  load(h.buffer_destroy, "hb_buffer_destroy");
  load(h.buffer_add_utf8, "hb_buffer_add_utf8");
  load(h.buffer_guess_segment_properties, "hb_buffer_guess_segment_properties");
  load(h.buffer_allocation_successful, "hb_buffer_allocation_successful");
  load(h.buffer_get_glyph_infos, "hb_buffer_get_glyph_infos");
  load(h.buffer_get_glyph_positions, "hb_buffer_get_glyph_positions");
  load(h.shape, "hb_shape");
  if (!load.complete()) return std::nullopt;
  return h;
}

}  // namespace

const FreeType* freeType() {
  static const std::optional<FreeType> library = loadFreeType();
  // Points into the static, so callers must not free it.
  return library ? &*library : nullptr;
}

const HarfBuzz* harfBuzz() {
  static const std::optional<HarfBuzz> library = loadHarfBuzz();
  return library ? &*library : nullptr;
}

}  // namespace kadrill::FontLibraries
