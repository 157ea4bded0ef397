#pragma once
// The guarded read of a file of the library folder, shared by every reader of it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "model/cli_error.h"

namespace kadrill {

// Why a library file is listed as unreadable when its reading failed without a reason of its own.
inline constexpr const char* unreadableFileText = "The file could not be read.";

// What decoding a library file throws when the file holds no font at all (a JSON object with none
// of a font's keys: notes, another program's settings), rather than a damaged one: the library
// lists it as such. Its message is the decoder's.
class NotAFontError : public CLIError {
 public:
  using CLIError::CLIError;
};

// Why a library file that holds a font of the library is listed rather than loaded: the font lives
// in the file named `fontFile`, and this one is a copy of it, shown to the user and left as it is.
std::string copyOfFontText(const std::string& fontName, const std::string& fontFile);

// A library file read whole: only a regular file, not through a symbolic link, and no larger than
// the document size cap; throws FileError (ReadRefusedError) otherwise.
std::string readLibraryFile(const std::filesystem::path& path);
// The same file handed to `take` piece by piece, until `take` returns false or the file ends.
void readLibraryFileInPieces(const std::filesystem::path& path, const std::function<bool(std::string_view)>& take);

}  // namespace kadrill
