#pragma once
// FreeType for a test that reads the font files it built: the library, and faces on font files
// in memory or on disk, each closed again however the test ends (a failed assertion leaves it in
// the middle). A face goes before the library it was opened with.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace kadrill::test_support {

// One face of a font file; `error()` is FreeType's answer to opening it, 0 when it opened.
class FreeTypeFace {
 public:
  FreeTypeFace(FT_Face face, FT_Error error) : face_(error == 0 ? face : nullptr), error_(error) {}
  FreeTypeFace(FreeTypeFace&& other) noexcept : face_(std::exchange(other.face_, nullptr)), error_(other.error_) {}
  FreeTypeFace& operator=(FreeTypeFace&&) = delete;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
  }

  FT_Error error() const { return error_; }
  // Null when the face did not open.
  operator FT_Face() const { return face_; }
  FT_Face operator->() const { return face_; }

 private:
  FT_Face face_;
  FT_Error error_;
};

// The library, open while the object lives; `error()` is FreeType's answer to opening it.
class FreeType {
 public:
  FreeType() : error_(FT_Init_FreeType(&library_)) {
    if (error_ != 0) library_ = nullptr;
  }
  ~FreeType() {
    if (library_) FT_Done_FreeType(library_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;

  FT_Error error() const { return error_; }
  FT_Library library() const { return library_; }

  // The first face of the font file's bytes, which must outlive it.
  FreeTypeFace openFace(const std::vector<std::uint8_t>& font) const {
    FT_Face face = nullptr;
    const FT_Error error =
        library_ ? FT_New_Memory_Face(library_, font.data(), static_cast<FT_Long>(font.size()), 0, &face) : FT_Err_Invalid_Library_Handle;
    return {face, error};
  }
  FreeTypeFace openFace(std::vector<std::uint8_t>&&) const = delete;
  // The first face of the font file at the path.
  FreeTypeFace openFace(const std::filesystem::path& file) const {
    FT_Face face = nullptr;
    const FT_Error error = library_ ? FT_New_Face(library_, file.c_str(), 0, &face) : FT_Err_Invalid_Library_Handle;
    return {face, error};
  }

 private:
  FT_Library library_ = nullptr;
  FT_Error error_;
};

}  // namespace kadrill::test_support
