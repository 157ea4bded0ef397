#pragma once
// How the library store turns font files into documents and back. The store depends on this
// seam only; the application hands it the document file format's own coding, and tests a small
// stand-in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/pixel_font_document.h"

namespace kadrill {

class FontFileCoding {
 public:
  virtual ~FontFileCoding() = default;

  // The document a library file holds, with defaults, clamps and repair applied. Throws an
  // exception whose what() is the sentence shown for the file in the list of unreadable files
  // (the display name is the file's name).
  virtual PixelFontDocument decode(std::string_view bytes, const std::string& displayName) const = 0;
  // The document of a library file, read the library's guarded way (readLibraryFile);
  // throws as decode() does, or the read's FileError. By default the file is read whole, then
  // decoded. `bytesHash`, when given, gets the hash (FileIO::contentHash) of the bytes decoded.
  virtual PixelFontDocument decodeLibraryFile(const std::filesystem::path& path, const std::string& displayName,
                                              std::uint64_t* bytesHash = nullptr) const;

  // The library's form of a document: compact JSON (no indentation, no line breaks, keys in the
  // document's own order) with ISO 8601 dates to the whole second. Throws Json::EncodeError for
  // a value that JSON cannot hold.
  virtual std::string encode(const PixelFontDocument& document) const = 0;

  // What can be saved of a damaged file: the document and how many glyph entries survived.
  struct Salvage {
    PixelFontDocument document;
    std::int64_t recoveredGlyphs = 0;
  };
  // nullopt when the file is no damaged font (a newer format, not a font at all).
  virtual std::optional<Salvage> salvage(std::string_view bytes, const std::string& fileName) const = 0;

  // Whether the bytes are a document of a format newer than this program reads. Such a font must
  // be left alone wherever it comes from: decoding it would lose what the newer format holds.
  virtual bool isNewerFormat(std::string_view) const { return false; }
};

}  // namespace kadrill
