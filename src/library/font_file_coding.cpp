/*
 * Reads a library file once, so that the hash and the document come from the same bytes.
 */
#include "library/font_file_coding.h"

#include "library/library_file.h"
#include "platform/file_io.h"

namespace kadrill {

PixelFontDocument FontFileCoding::decodeLibraryFile(const std::filesystem::path& path, const std::string& displayName,
                                                    std::uint64_t* bytesHash) const {
  const std::string bytes = readLibraryFile(path);
  // Set before decoding, so it is filled even when decode() throws.
  if (bytesHash) *bytesHash = FileIO::contentHash(bytes);
  return decode(bytes, displayName);
}

}  // namespace kadrill
