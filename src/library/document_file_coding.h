#pragma once
// The library's own coding of font files: the document file reader (with its refusal of newer
// formats and its sentences), the compact form of the document's JSON for writing, and the
// document file salvage for damaged files.

#include "library/font_file_coding.h"

namespace kadrill {

class DocumentFileCoding final : public FontFileCoding {
 public:
  // The one instance the application uses; it holds no state.
  static const DocumentFileCoding& shared();

  PixelFontDocument decode(std::string_view bytes, const std::string& displayName) const override;
  // Decoded as the file is read: a large font is never held whole, nor its whole parse.
  PixelFontDocument decodeLibraryFile(const std::filesystem::path& path, const std::string& displayName,
                                      std::uint64_t* bytesHash = nullptr) const override;
  std::string encode(const PixelFontDocument& document) const override;
  std::optional<Salvage> salvage(std::string_view bytes, const std::string& fileName) const override;
  bool isNewerFormat(std::string_view bytes) const override;
};

}  // namespace kadrill
