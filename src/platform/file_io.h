#pragma once
// Whole-file reading and atomic writing. A write goes to a sibling temporary file (created
// exclusively, never named *.json), is flushed to disk and renamed over the target, so readers
// see the old bytes or the new ones and never a mix. On failure the old file stays as it was
// and no temporary file is left behind.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kadrill {

class FileError : public std::runtime_error {
 public:
  FileError(std::string message, int errorCode) : std::runtime_error(std::move(message)), code(errorCode) {}
  int code;  // errno value
};

namespace FileIO {
std::string readFile(const std::filesystem::path& path);                          // throws FileError
void writeAtomically(const std::filesystem::path& path, std::string_view bytes);  // throws FileError
// Moves a file to a name that must not exist yet; throws FileError (EEXIST) when it does.
void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file to "<name>.damaged", or the first free of "<name>.damaged-2" … "-99", never
// replacing anything; returns whether it moved (false when every name is taken or the move
// failed, and the file then stays where it is).
bool moveAsideAsDamaged(const std::filesystem::path& path);

// Test hook: the next atomic writes fail at the given step, as a disk would.
enum class FailureStep { none, create, write, sync, rename };
void failNextWriteForTesting(FailureStep step);
}  // namespace FileIO

}  // namespace kadrill
