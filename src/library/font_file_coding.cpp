#include "library/font_file_coding.h"

#include "library/library_file.h"

namespace kadrill {

PixelFontDocument FontFileCoding::decodeLibraryFile(const std::filesystem::path& path, const std::string& displayName) const {
  return decode(readLibraryFile(path), displayName);
}

}  // namespace kadrill
