/*
 * Words the notice for a file that duplicates a library font, and gives both ways of reading a
 * library file the same size cap and refusal of symbolic links.
 */
#include "library/library_file.h"

#include "platform/file_io.h"

namespace kadrill {

std::string copyOfFontText(const std::string& fontName, const std::string& fontFile) {
  return "It holds another copy of the font \u201C" + fontName + "\u201D, which lives in \u201C" + fontFile +
         "\u201D: the library keeps that file and leaves this one as it is.";
}

std::string readLibraryFile(const std::filesystem::path& path) {
  return FileIO::readRegularFile(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse);
}

// Keep the cap and the link rule equal to those of readLibraryFile.
void readLibraryFileInPieces(const std::filesystem::path& path, const std::function<bool(std::string_view)>& take) {
  FileIO::readRegularFileInPieces(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse, take);
}

}  // namespace kadrill
