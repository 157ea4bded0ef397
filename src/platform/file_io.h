#pragma once
// Whole-file reading, guarded reading of outside input, and atomic writing. A write goes to a
// sibling temporary file (created exclusively, never named *.json), is flushed to disk and
// renamed over the target, so readers see the old bytes or the new ones and never a mix. On
// failure the old file stays as it was and no temporary file is left behind.

#include <cstdint>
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

// Why a guarded read turned a file or stream down without reading it whole.
enum class ReadRefusal {
  notRegularFile,  // a FIFO, device, socket, folder, or a symbolic link where none is followed
  tooLarge,        // more bytes than the cap
};

class ReadRefusedError : public FileError {
 public:
  ReadRefusedError(std::string message, ReadRefusal why, int errorCode) : FileError(std::move(message), errorCode), refusal(why) {}
  ReadRefusal refusal;
};

enum class SymbolicLinks { follow, refuse };

namespace FileIO {
// The most a document file (a library font, a project file the user opens) may hold before it
// counts as unreadable; such files are read whole on the main thread.
inline constexpr std::uint64_t maximumDocumentBytes = std::uint64_t{64} << 20;

std::string readFile(const std::filesystem::path& path);  // throws FileError

// Guarded reads of input from outside (a path a user names, a file in a shared folder, standard
// input), which may be anything and of any size. Nothing beyond `maxBytes` and one chunk is ever
// held in memory, and nothing is read that could block or never end.
//
// A whole regular file of at most `maxBytes` bytes. The path is checked before it is opened, so a
// FIFO, device, socket or folder is never opened at all (ReadRefusedError notRegularFile, as is a
// symbolic link under SymbolicLinks::refuse); a larger file is turned down by its size alone
// (ReadRefusedError tooLarge), also when it grows while being read. Anything else that fails
// throws FileError with the errno value.
std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, SymbolicLinks links = SymbolicLinks::follow);
// A stream (standard input, a pipe) to its end, in chunks; the first byte beyond `maxBytes` ends
// the read with ReadRefusedError tooLarge and the rest stays unread.
std::string readStream(int fd, std::uint64_t maxBytes);

void writeAtomically(const std::filesystem::path& path, std::string_view bytes);  // throws FileError
// Moves a file to a name that must not exist yet; throws FileError (EEXIST) when it does.
void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Swaps two existing items of one file system in one step (a folder for a file too); throws
// FileError, and then both stay where they were.
void exchange(const std::filesystem::path& first, const std::filesystem::path& second);

// Moves a file to "<name>.damaged", or the first free of "<name>.damaged-2" … "-99", never
// replacing anything; returns whether it moved (false when every name is taken or the move
// failed, and the file then stays where it is, with the reason in `why` when one is given).
bool moveAsideAsDamaged(const std::filesystem::path& path, std::string* why = nullptr);

// Test hook: the next atomic writes fail at the given step, as a disk would.
enum class FailureStep { none, create, write, sync, rename };
void failNextWriteForTesting(FailureStep step);
}  // namespace FileIO

}  // namespace kadrill
