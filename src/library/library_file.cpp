#include "library/library_file.h"

#include "platform/file_io.h"

namespace kadrill {

std::string readLibraryFile(const std::filesystem::path& path) {
  return FileIO::readRegularFile(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse);
}

void readLibraryFileInPieces(const std::filesystem::path& path, const std::function<bool(std::string_view)>& take) {
  FileIO::readRegularFileInPieces(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse, take);
}

}  // namespace kadrill
