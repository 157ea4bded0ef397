#include "library/font_file_coding.h"

#include "library/font_store.h"

namespace kadrill {

PixelFontDocument FontFileCoding::decodeLibraryFile(const std::filesystem::path& path, const std::string& displayName) const {
  return decode(FontStore::readLibraryFile(path), displayName);
}

}  // namespace kadrill
