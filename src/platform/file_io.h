#pragma once
// Whole-file reading, guarded reading of outside input, atomic writing and locks on files. A
// write is made complete aside, in an unnamed temporary file in the target's folder where the
// file system offers one (else a hidden sibling, never named *.json), is flushed to disk and
// then takes the target's name in one step, so readers see the old bytes or the new ones and
// never a mix. On failure the old file stays as it was and no temporary file is left behind.
//
// Several programs may write one document at the same moment (the app, the command-line tool,
// the MCP server). Each writer's temporary file has a name of its own and stays locked while its
// writer lives; a process killed at the last moment may leave its hidden sibling, which a later
// write of the same path removes once it is provably abandoned: nobody holds its lock, and it is
// older than any write still setting it up could be.

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// A write that turned down what the path names rather than write to it: a folder, a socket, a
// block device, a FIFO that nobody reads from, a file nobody may write (code EACCES, as a
// read-only folder gives). The message is the whole sentence.
class WriteRefusedError : public FileError {
 public:
  using FileError::FileError;
};

// What a file at a path is, as far as another program's write changes it: its identity (device
// and inode), size and modification time. A write renamed over the file, or one in place, changes
// at least one of them.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;

  static FileStamp of(const struct stat& info);
  // The stamp of what is at `path` (the link itself, or the file it leads to, as `links` says);
  // nothing when nothing is there or it cannot be looked at.
  static std::optional<FileStamp> of(const std::filesystem::path& path, SymbolicLinks links = SymbolicLinks::refuse);
};

// What the writer of a shared document read at its path: the file of this stamp, or (none) no
// file at all.
struct ExpectedFile {
  std::optional<FileStamp> stamp;
  // The hash (FileIO::contentHash) of the bytes read or written there, when the writer knows it:
  // a file system that answers stat from a cache (FUSE, bindfs) may show the stamp of that file
  // while another program's write is already there, so the bytes themselves are compared too.
  std::optional<std::uint64_t> contentHash = std::nullopt;
};

// A write of a shared document found the file no longer in the state its writer read (another
// program wrote it meanwhile); nothing was written.
class FileChangedError : public FileError {
 public:
  explicit FileChangedError(const std::filesystem::path& path);
};

namespace FileIO {
// The most a document file (a library font, a project file the user opens) may hold before it
// counts as unreadable; such files are read whole on the main thread.
inline constexpr std::uint64_t maximumDocumentBytes = std::uint64_t{64} << 20;

std::string readFile(const std::filesystem::path& path);  // throws FileError

// A hash of a file's bytes (64-bit FNV-1a, the same in every process), to tell the bytes a writer
// read from what is there later. Given the hash of the bytes before them (`hashSoFar`), it goes on
// from there: a file hashed piece by piece hashes as it does whole.
inline constexpr std::uint64_t contentHashStart = 0xcbf29ce484222325;
std::uint64_t contentHash(std::string_view bytes, std::uint64_t hashSoFar = contentHashStart);

// The English description of an errno value ("No such file or directory"), whatever the locale.
std::string systemErrorText(int code);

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
// The same file handed to `take` piece by piece as it is read, so that a large file is never held
// whole; `take` returns false to stop, and the rest stays unread. Refuses what readRegularFile()
// refuses, with the same sentences; a file that grows beyond `maxBytes` while it is read is refused
// when the first byte beyond the cap comes, after the pieces before it were taken.
void readRegularFileInPieces(const std::filesystem::path& path, std::uint64_t maxBytes, SymbolicLinks links,
                             const std::function<bool(std::string_view)>& take);
// A stream (standard input, a pipe) to its end, in chunks; the first byte beyond `maxBytes` ends
// the read with ReadRefusedError tooLarge and the rest stays unread.
std::string readStream(int fd, std::uint64_t maxBytes);

struct WriteOptions {
  // A symbolic link is followed: the file at the end of its chain gets the bytes and the link
  // stays. Otherwise the link itself is replaced by the file.
  bool followLinks = false;
  // An existing FIFO or character device is written into directly, opened without blocking (a
  // FIFO with no reader is refused at once). Otherwise it is refused. Neither is ever replaced.
  bool intoStreams = false;
  // The file and the folder's entry are flushed to disk before the call returns.
  bool durable = true;
  // A write of a document that other programs write too. Once the new file is complete, the
  // write takes the document's advisory lock (FileLock, unless `lockHeld`) and looks at the path:
  // only when it still holds the file of this stamp (identity, size, modification time) does
  // the new file take its name, while the lock is held. Otherwise nothing is written and
  // FileChangedError is thrown. With no stamp expected the path must hold nothing: the new file
  // never replaces one that another program made meanwhile.
  std::optional<ExpectedFile> expected{};
  // The caller holds the document's lock already (it locked the file before reading it).
  bool lockHeld = false;
  // How long a write waits for another program's lock on the document before it fails with
  // EWOULDBLOCK; negative: as long as it takes.
  double lockPatienceSeconds = -1;
  // When given and set (by another thread, also while the write waits), the wait for the lock
  // ends at once, as the patience would.
  const std::atomic<bool>* stopWaitingForLock = nullptr;
};

// Returns the stamp of the file written (none for a stream written into). Throws FileError, or
// WriteRefusedError for a target that is not a regular file or is one without any write
// permission (or that access() says the process may not write), or FileChangedError.
std::optional<FileStamp> writeAtomically(const std::filesystem::path& path, std::string_view bytes, const WriteOptions& options = {});
// One file of several written together.
struct FileToWrite {
  std::filesystem::path path;
  std::string_view bytes;
};
// Writes several files as one: each is first written whole beside its target, under a hidden
// name, and only once all of them are do they take their names. A failure before that leaves
// every target as it was. A failure while they take their names (the disk, or another program
// putting something in a target's place meanwhile) puts back, in one step each, the files
// already replaced and removes those already made, so that every path holds again what it held.
// What the files are renamed to is written down first, in a journal beside them
// (GroupJournal), so that a writer killed while they take their names leaves a group the next
// write into that folder finishes or undoes (all of the new files, or all of the old ones), its
// hidden files removed.
// Each target is refused as writeAtomically refuses it, with its sentences. Of the options,
// `followLinks`, `intoStreams` and `durable` hold; a FIFO or device is written into once every
// other file is complete, and what it was given cannot be taken back.
void writeTogether(const std::vector<FileToWrite>& files, const WriteOptions& options = {});
// The rules of every file the command-line tool writes: links followed, FIFOs and character
// devices written into, flushed to disk as `durable` says.
inline WriteOptions toolWriteOptions(bool durable) { return WriteOptions{.followLinks = true, .intoStreams = true, .durable = durable}; }

// An exclusive advisory lock (flock) on an existing regular file, held until destroyed.
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
  bool held() const { return fd_ >= 0; }

  // Waits for the lock on the file the path names (a link followed) and returns it once the path
  // still names that same file: a write that replaced the file while this one waited leaves the
  // lock on a file nobody will read again, so the new one is locked instead. Returns a lock that
  // holds nothing when there is no regular file at the path (nothing to keep apart yet). Every
  // program that writes a document takes this lock for it. With a patience of zero or more
  // seconds, a lock still held by another after that long fails with FileError EWOULDBLOCK.
  // A wait with a patience also ends as soon as `stopWaiting` is set.
  static FileLock lockExisting(const std::filesystem::path& path, double patienceSeconds = -1,
                               const std::atomic<bool>* stopWaiting = nullptr);
  // Whether someone else holds the lock on the regular file at the path right now (it is taken
  // and let go at once when free); false when there is no such file or it keeps no locks.
  static bool heldByAnother(const std::filesystem::path& path);

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};
// Whether the folder at the path (links followed) is the root of a file system mounted there: a
// disk, a share, a bind mount. False when nothing is there.
bool isMountRoot(const std::filesystem::path& folder);
// Moves a file to a name that must not exist yet; throws FileError (EEXIST) when it does.
void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Swaps two existing items of one file system in one step (a folder for a file too); throws
// FileError, and then both stay where they were.
void exchange(const std::filesystem::path& first, const std::filesystem::path& second);

// Moves a file to "<name>.damaged", or the first free of "<name>.damaged-2" … "-99", never
// replacing anything; returns whether it moved (false when every name is taken or the move
// failed, and the file then stays where it is, with the reason in `why` when one is given).
bool moveAsideAsDamaged(const std::filesystem::path& path, std::string* why = nullptr);
// The same with another ending: "<name><ending>", or "<name><ending>-2" … "-99".
bool moveAside(const std::filesystem::path& path, const std::string& ending, std::string* why = nullptr);

// Test hook: the next atomic writes fail at the given step, as a disk would.
enum class FailureStep { none, create, write, sync, rename };
void failNextWriteForTesting(FailureStep step);
// Test seam: every flush to disk of a written file and of its folder is made through this call
// (fsync unless a test gives another, which may record the call and make it).
using SyncCall = int (*)(int fd);
void setSyncCallForTesting(SyncCall call);
// Test seam: files written together call this before each of them takes its name and once after
// the last, with how many have taken theirs so far, so that a test can stop (or kill) the writer
// between two renames.
using GroupStepCall = void (*)(std::size_t named);
void setGroupStepCallForTesting(GroupStepCall call);
// Test seam: called by a write after its last look at the target, right before it names its file
// (where another program's file may still come).
using NamingCall = void (*)();
void setBeforeNamingForTesting(NamingCall call);
// Test seam: after `count` more writes and moves (negative: never), each one fails with EIO
// before it touches the disk, so that a test can end a writer between two of its file operations
// as a kill would and then drop it.
void stopOperationsAfterForTesting(long count);
// Test seam: every stamp of a file (FileStamp::of) is the answer of this call to what the system
// said, so that a test can answer as a file system that answers stat from a cache for a while.
using StampCall = FileStamp (*)(const FileStamp& truth);
void setStampCallForTesting(StampCall call);
}  // namespace FileIO

}  // namespace kadrill
