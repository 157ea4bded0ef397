#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "platform/folder_listing.h"
#include "platform/group_journal.h"
#include "platform/unique_fd.h"

namespace kadrill {

namespace {
// Answers every stamp in place of the system, when a test sets it.
std::atomic<FileIO::StampCall> stampCall{nullptr};
}  // namespace

FileStamp FileStamp::of(const struct stat& info) {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  const FileIO::StampCall call = stampCall.load(std::memory_order_relaxed);
  return call ? call(stamp) : stamp;
}

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path, SymbolicLinks links) {
  struct stat info {};
  if ((links == SymbolicLinks::follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return std::nullopt;
  return of(info);
}

FileChangedError::FileChangedError(const std::filesystem::path& path)
    : FileError("The file \u201C" + path.filename().string() +
                    "\u201D was changed by another program while this one was saving it; nothing was written.",
                ECANCELED) {}

}  // namespace kadrill

namespace kadrill::FileIO {

std::string systemErrorText(int code) {
  // strerror would follow the process's message locale, which the desktop app sets to the user's.
  const char* text = strerrordesc_np(code);
  return text ? std::string(text) : "Error " + std::to_string(code);
}

namespace {

// The step at which the next atomic write fails, as a test asked; the next write to start takes it.
std::atomic<FailureStep> injectedFailure{FailureStep::none};

std::string quoted(const std::filesystem::path& path) { return "\u201C" + path.string() + "\u201D"; }

std::string hexText(std::uint64_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i, value >>= 4) text.push_back(digits[value & 0xF]);
  return text;
}

// Called while files written together take their names, when a test sets it.
std::atomic<GroupStepCall> groupStepCall{nullptr};

// The flush to disk every write makes, through the seam a test may set.
std::atomic<SyncCall> syncCall{nullptr};
std::atomic<NamingCall> beforeNaming{nullptr};
// How many more writes and moves may reach the disk, as a test asked (negative: all of them).
std::atomic<long> operationsLeft{-1};
void spendOperation() {
  long left = operationsLeft.load(std::memory_order_relaxed);
  if (left < 0) return;
  if (left == 0) throw FileError("Stopped before this write, as the test asked", EIO);
  operationsLeft.store(left - 1, std::memory_order_relaxed);
}
int syncToDisk(int fd) {
  const SyncCall call = syncCall.load();
  return call ? call(fd) : ::fsync(fd);
}

// Callers pass a sentence built beforehand, so nothing runs between the failing call and errno's read.
[[noreturn]] void fail(const std::string& sentence, int code) { throw FileError(sentence + ": " + systemErrorText(code) + ".", code); }

// Reads from `fd` to its end into `bytes`, but never beyond one byte past `maxBytes` in all, so
// that an endless stream stops at the cap. Returns the errno value of a failed read, else 0;
// `bytes.size() > maxBytes` afterwards means there was more than the cap.
int readUpTo(int fd, std::uint64_t maxBytes, std::string& bytes) {
  char buffer[65536];
  while (bytes.size() <= maxBytes) {
    const std::uint64_t room = maxBytes - bytes.size();
    const std::size_t wanted = room < sizeof buffer ? static_cast<std::size_t>(room) + 1 : sizeof buffer;
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return 0;
}

// "256 MiB" for a cap of whole mebibytes, else "1000 bytes".
std::string sizeText(std::uint64_t bytes) {
  constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
  if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void refuseAsTooLarge(const std::string& couldNotRead, std::uint64_t maxBytes) {
  throw ReadRefusedError(couldNotRead + ": it is larger than " + sizeText(maxBytes) + ".", ReadRefusal::tooLarge, EFBIG);
}

void refuseUnlessRegularWithin(const struct stat& info, std::uint64_t maxBytes, const std::string& couldNotRead) {
  if (!S_ISREG(info.st_mode)) {
    const int code = S_ISDIR(info.st_mode) ? EISDIR : S_ISLNK(info.st_mode) ? ELOOP : EINVAL;
    throw ReadRefusedError(couldNotRead + ": it is not a regular file.", ReadRefusal::notRegularFile, code);
  }
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) refuseAsTooLarge(couldNotRead, maxBytes);
}

// The hidden siblings of `name` begin with this: a leading dot hides them from file listings, and
// they never end in ".json", so nothing that scans a folder for documents picks one up. A long
// name is cut to stay within the 255-byte limit of a file name, and then carries a hash of the
// whole name, so that two long names sharing their start never share their siblings.
std::string temporaryPrefix(const std::string& name) {
  constexpr std::size_t kept = 180;
  if (name.size() <= kept) return "." + name + ".";
  return "." + name.substr(0, kept) + "." + hexText(contentHash(name)) + ".";
}

constexpr std::string_view temporarySuffix = ".tmp-kadrill";

// A sibling name of this write's own: two writers of one path, in one process or in two, never
// share a temporary, so neither can take the other's bytes for its own.
std::string uniqueTemporaryName(const std::string& name) {
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static std::atomic<std::uint64_t> counter{0};
    random = (static_cast<std::uint64_t>(::time(nullptr)) << 24) ^ counter.fetch_add(1);
  }
  return temporaryPrefix(name) + hexText(static_cast<std::uint64_t>(::getpid())) + "-" + hexText(random) + std::string(temporarySuffix);
}

// How old an unlocked sibling must be before it counts as abandoned: a writer locks its file
// right after making it, so only one made a moment ago can be unlocked while its writer lives.
constexpr std::int64_t abandonedAfterSeconds = 60;

// Removes the hidden siblings of `name` that killed writes left: those nobody holds locked (every
// live writer locks its own) and that are older than any write still setting its file up. A group
// of files written together whose writer was killed while they took their names is settled too.
void removeAbandonedTemporaries(int directory, const std::string& name) {
  const std::string prefix = temporaryPrefix(name);
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  bool journalSeen = false;
  listFolder(directory, [&](const char* entryName) {
    const std::string_view sibling = entryName;
    journalSeen = journalSeen || GroupJournal::isJournalName(sibling);
    if (!sibling.starts_with(prefix) || !sibling.ends_with(temporarySuffix)) return;
    UniqueFd fd(::openat(directory, entryName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // its writer is at work
    if (now - static_cast<std::int64_t>(info.st_mtim.tv_sec) < abandonedAfterSeconds) return;
    // Still the file that was locked under that name.
    struct stat named {};
    if (::fstatat(directory, entryName, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino)
      return;
    ::unlinkat(directory, entryName, 0);
  });
  // Files written together by a writer that was killed while they took their names.
  if (journalSeen) GroupJournal::settleAbandoned(directory);
}

// The file at the end of the chain of symbolic links that starts at `path`, which need not exist
// (a link may point to a file still to be made). A relative link is read from the link's folder.
std::filesystem::path followLinks(const std::filesystem::path& path, const std::string& couldNotSave) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < 40; ++hop) {
    char target[4096];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
    // Not a link, or nothing there: the write itself tells what is wrong, if anything.
    if (length < 0) return current;
    if (static_cast<std::size_t>(length) == sizeof target) fail(couldNotSave, ENAMETOOLONG);
    const std::filesystem::path next(std::string(target, static_cast<std::size_t>(length)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  fail(couldNotSave, ELOOP);
}

[[noreturn]] void refuseTarget(const std::filesystem::path& path, const struct stat& info) {
  const std::string name = quoted(path);
  if (S_ISDIR(info.st_mode)) throw WriteRefusedError(name + " is a folder, not a file; nothing was written.", EISDIR);
  if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    throw WriteRefusedError(name + " is not a regular file and is never replaced; nothing was written.", EINVAL);
  }
  throw WriteRefusedError(name + " is not a regular file; nothing was written.", EINVAL);
}

// Writes into an existing FIFO or character device in place. The open never waits: a FIFO that
// nobody reads from is refused at once rather than left to block the process.
void writeIntoStream(int directory, const std::string& name, const std::filesystem::path& shown, std::string_view bytes,
                     const std::string& couldNotSave) {
  UniqueFd fd(::openat(directory, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    if (errno == ENXIO) throw WriteRefusedError(quoted(shown) + " is a FIFO, and nobody is reading from it; nothing was written.", ENXIO);
    fail(couldNotSave, errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(couldNotSave, errno);
  if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) refuseTarget(shown, info);
  // A reader is there: from now on the writes wait for it like any pipe's.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fail(couldNotSave, errno);
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd.get(), bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) fail(couldNotSave, errno);
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (int closeError = fd.close(); closeError != 0) fail(couldNotSave, closeError);
}

// The regular file at the path, opened for reading once it is known to be one of at most
// `maxBytes` bytes (a descriptor for the caller to close); `info` then holds what it is.
int openRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, SymbolicLinks links, const std::string& couldNotRead,
                    struct stat& info) {
  const bool follow = links == SymbolicLinks::follow;
  // Checked by name first: opening a FIFO would wait for a writer, and a device would stream
  // without end.
  if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) fail(couldNotRead, errno);
  refuseUnlessRegularWithin(info, maxBytes, couldNotRead);

  // The name may lead somewhere else by now: O_NONBLOCK keeps the open of a FIFO swapped in from
  // waiting, and the opened file itself is checked again.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW)));
  if (fd.get() < 0) fail(couldNotRead, errno);
  if (::fstat(fd.get(), &info) != 0) fail(couldNotRead, errno);
  refuseUnlessRegularWithin(info, maxBytes, couldNotRead);
  return fd.release();
}

// Where a write to a path lands and what is there now.
struct Target {
  std::filesystem::path path;  // the path written, its links followed when the write follows them
  std::string name;            // its last part
  std::filesystem::path folder;
  std::string couldNotSave;  // the start of every failure's sentence
  UniqueFd directory;
  struct stat old {};
  bool exists = false;
  bool stream = false;     // a FIFO or character device to write into
  bool replacing = false;  // a regular file is there, whose permissions the new one takes
  mode_t mode = 0644;      // of the new file: a replaced file's own, else rw-r--r-- less the umask
};

// Looks at the target of a write. Throws what no write there gets past: no folder to write in,
// or an item that is not a regular file (unless it is a stream the write goes into).
Target lookAt(const std::filesystem::path& requested, const WriteOptions& options) {
  Target target;
  const std::string couldNotSaveRequested = "The file " + quoted(requested.filename()) + " couldn\u2019t be saved";
  target.path = options.followLinks ? followLinks(requested, couldNotSaveRequested) : requested;
  target.name = target.path.filename().string();
  target.folder = target.path.has_parent_path() ? target.path.parent_path() : std::filesystem::path(".");
  target.couldNotSave = "The file " + quoted(target.path.filename()) + " couldn\u2019t be saved in the folder " + quoted(target.folder);
  if (target.name.empty() || target.name == "." || target.name == "..") fail(target.couldNotSave, EISDIR);

  target.directory.reset(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (target.directory.get() < 0) fail(target.couldNotSave, errno);

  // What is there now decides: a regular file is replaced keeping its permissions, a new file
  // gets rw-r--r-- (less the umask), and anything else is never replaced.
  target.exists = ::fstatat(target.directory.get(), target.name.c_str(), &target.old, AT_SYMLINK_NOFOLLOW) == 0;
  const mode_t type = target.old.st_mode;
  if (target.exists && !S_ISREG(type) && !S_ISLNK(type)) {
    if (options.intoStreams && (S_ISFIFO(type) || S_ISCHR(type))) {
      target.stream = true;
      return target;
    }
    refuseTarget(requested, target.old);
  }
  target.replacing = target.exists && S_ISREG(type);
  if (target.replacing) target.mode = type & 07777;
  return target;
}

// A file its owner made read-only is left alone, as a read-only folder leaves its files: the
// rename would replace it all the same. Checked by its permission bits as well as by access(),
// which grants everything to root.
void refuseReadOnly(const Target& target, const std::filesystem::path& requested) {
  if (!target.replacing) return;
  if ((target.old.st_mode & 0222) == 0 ||
      (::faccessat(target.directory.get(), target.name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)) {
    throw WriteRefusedError(quoted(requested) + " is read-only; nothing was written.", EACCES);
  }
}

// A new file under a hidden name of its own in the target's folder (the name in `temporary`),
// or -1 with errno set.
int makeHiddenFile(const Target& target, std::string& temporary) {
  for (int attempt = 0;; ++attempt) {
    temporary = uniqueTemporaryName(target.name);
    const int fd = ::openat(target.directory.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, target.mode);
    if (fd >= 0 || errno != EEXIST || attempt >= 16) return fd;
  }
}

// Writes the bytes into the new file and flushes them to disk when `durable`; the errno value of
// a failure, else 0. A failure planned by a test happens here as a disk's would.
int fillFile(int fd, const Target& target, std::string_view bytes, bool durable, FailureStep planned) {
  if (target.replacing && ::fchmod(fd, target.mode) != 0) return errno;
  if (planned == FailureStep::write) {
    // Part of the bytes get through first, as when a disk fills up mid-write.
    [[maybe_unused]] ssize_t partial = ::write(fd, bytes.data(), bytes.size() / 2);
    return ENOSPC;
  }
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (planned == FailureStep::sync) return EIO;
  if (durable && syncToDisk(fd) != 0) return errno;
  return 0;
}

// Whether a rename flag failed only because the file system does not offer it.
bool unsupportedRename(int code) { return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP; }

}  // namespace

void failNextWriteForTesting(FailureStep step) { injectedFailure.store(step); }

void setSyncCallForTesting(SyncCall call) { syncCall.store(call); }

void setGroupStepCallForTesting(GroupStepCall call) { groupStepCall.store(call); }
void setBeforeNamingForTesting(NamingCall call) { beforeNaming.store(call); }
void stopOperationsAfterForTesting(long count) { operationsLeft.store(count); }
void setStampCallForTesting(StampCall call) { stampCall.store(call); }

std::uint64_t contentHash(std::string_view bytes, std::uint64_t hashSoFar) {
  std::uint64_t hash = hashSoFar;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3;
  return hash;
}

std::string readFile(const std::filesystem::path& path) {
  const std::string couldNotRead = "The file " + quoted(path) + " couldn\u2019t be read";
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(couldNotRead, errno);
  std::string bytes;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  if (int code = readUpTo(fd.get(), std::numeric_limits<std::uint64_t>::max(), bytes)) fail(couldNotRead, code);
  return bytes;
}

std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, SymbolicLinks links) {
  const std::string couldNotRead = "The file " + quoted(path) + " couldn\u2019t be read";
  struct stat info {};
  const UniqueFd fd(openRegularFile(path, maxBytes, links, couldNotRead, info));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (int code = readUpTo(fd.get(), maxBytes, bytes)) fail(couldNotRead, code);
  // It grew while being read.
  if (bytes.size() > maxBytes) refuseAsTooLarge(couldNotRead, maxBytes);
  return bytes;
}

void readRegularFileInPieces(const std::filesystem::path& path, std::uint64_t maxBytes, SymbolicLinks links,
                             const std::function<bool(std::string_view)>& take) {
  const std::string couldNotRead = "The file " + quoted(path) + " couldn\u2019t be read";
  struct stat info {};
  const UniqueFd fd(openRegularFile(path, maxBytes, links, couldNotRead, info));
  constexpr std::size_t pieceBytes = std::size_t{64} << 10;
  const std::unique_ptr<char[]> piece(new char[pieceBytes]);
  std::uint64_t taken = 0;
  for (;;) {
    const ssize_t got = ::read(fd.get(), piece.get(), pieceBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(couldNotRead, errno);
    }
    if (got == 0) return;
    taken += static_cast<std::uint64_t>(got);
    // It grew while being read.
    if (taken > maxBytes) refuseAsTooLarge(couldNotRead, maxBytes);
    if (!take(std::string_view(piece.get(), static_cast<std::size_t>(got)))) return;
  }
}

std::string readStream(int fd, std::uint64_t maxBytes) {
  const std::string couldNotRead = "The input couldn\u2019t be read";
  std::string bytes;
  if (int code = readUpTo(fd, maxBytes, bytes)) fail(couldNotRead, code);
  if (bytes.size() > maxBytes) refuseAsTooLarge(couldNotRead, maxBytes);
  return bytes;
}

namespace {

// Whether the document is no longer as its writer read it: another program's write landed since.
bool changedSinceRead(const Target& target, const ExpectedFile& expected) {
  std::optional<FileStamp> now;
  if (target.exists) now = FileStamp::of(target.old);
  return now != expected.stamp;
}

// The new file of an atomic write, from its making until it has the target's name. It is locked
// from its making to its end, so that no other writer takes it for one a killed write left, and
// a write that fails or is turned down before it is named removes it again.
class NewFile {
 public:
  NewFile(const Target& target, std::string_view bytes, bool durable, FailureStep planned)
      : target_(target), bytes_(bytes), durable_(durable), planned_(planned) {}
  ~NewFile() { discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the file complete, unnamed where the file system offers it: a process killed while
  // writing then leaves nothing behind.
  void write() {
    file_.reset(::openat(target_.directory.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, target_.mode));
    if (file_.get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(target_.couldNotSave, errno);
    unnamed_ = file_.get() >= 0;
    if (unnamed_)
      fill();
    else
      makeNamed();
  }

  // Gives the file its hidden name in the folder, the last step before it takes the target's.
  // Where the system offers no way to name an unnamed file, it is written again under one.
  void nameAside() {
    if (unnamed_ && !nameUnnamed()) {
      file_.close();
      makeNamed();
    }
  }

  // Takes the target's name where nothing has it: FileChangedError when something does by now.
  void placeWithoutReplacing(const std::filesystem::path& requested) {
    const int directory = target_.directory.get();
    // A rename that never replaces; a file system that cannot refuse one links first instead.
    if (::renameat2(directory, temporary_.c_str(), directory, target_.name.c_str(), RENAME_NOREPLACE) != 0) {
      if (!unsupportedRename(errno)) {
        if (errno == EEXIST) throw FileChangedError(requested);
        fail(target_.couldNotSave, errno);
      }
      if (::linkat(directory, temporary_.c_str(), directory, target_.name.c_str(), 0) != 0) {
        if (errno == EEXIST) throw FileChangedError(requested);
        fail(target_.couldNotSave, errno);
      }
      ::unlinkat(directory, temporary_.c_str(), 0);
    }
    named_ = false;
  }

  // Takes the target's name, over what has it.
  void placeOver() {
    const int directory = target_.directory.get();
    // ext4 takes a rename over an existing file for an application's replace-by-rename and
    // forces the new file's blocks to be allocated and written out right then (auto_da_alloc),
    // which costs a large output tens of milliseconds. A write that is not to be flushed anyway
    // swaps the two names instead, which that heuristic leaves alone, and then removes the old
    // file from the sibling's name (a kill in between leaves it there for a later write).
    if (!durable_ && target_.replacing) {
      if (::renameat2(directory, temporary_.c_str(), directory, target_.name.c_str(), RENAME_EXCHANGE) == 0) {
        named_ = false;
        ::unlinkat(directory, temporary_.c_str(), 0);
        return;
      }
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) fail(target_.couldNotSave, errno);
    }
    // The file system cannot swap (EINVAL), or the target went away meanwhile: rename as usual.
    if (::renameat(directory, temporary_.c_str(), directory, target_.name.c_str()) != 0) fail(target_.couldNotSave, errno);
    named_ = false;
  }

  // Closes the file, which has the target's name now, and lets its lock go with it; its stamp,
  // taken from the file itself (another program's write right after it does not pass for it),
  // or none when it cannot be looked at.
  std::optional<FileStamp> close() {
    struct stat written {};
    const int stamped = ::fstat(file_.get(), &written);
    file_.close();
    if (stamped != 0) return std::nullopt;
    return FileStamp::of(written);
  }

 private:
  // Removes the file, unless it has the target's name.
  void discard() {
    if (file_.get() >= 0) file_.close();
    if (named_) ::unlinkat(target_.directory.get(), temporary_.c_str(), 0);
    named_ = false;
  }

  // Writes the bytes into the file and flushes them.
  void fill() {
    // A file system without locks leaves only the age rule to keep it from a cleaner.
    [[maybe_unused]] const int locked = ::flock(file_.get(), LOCK_EX | LOCK_NB);
    if (const int code = fillFile(file_.get(), target_, bytes_, durable_, planned_)) fail(target_.couldNotSave, code);
  }

  void makeNamed() {
    file_.reset(makeHiddenFile(target_, temporary_));
    if (file_.get() < 0) fail(target_.couldNotSave, errno);
    named_ = true;
    fill();
  }

  // Gives the unnamed file a hidden name of its own in the folder. False when the system offers no
  // way to name it (no /proc and no right to link by descriptor).
  bool nameUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
    for (int attempt = 0;; ++attempt) {
      const std::string link = uniqueTemporaryName(target_.name);
      int linked = ::linkat(AT_FDCWD, self.c_str(), target_.directory.get(), link.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == ENOENT) linked = ::linkat(file_.get(), "", target_.directory.get(), link.c_str(), AT_EMPTY_PATH);
      if (linked == 0) {
        temporary_ = link;
        named_ = true;
        return true;
      }
      if (errno == ENOENT || errno == EPERM || errno == EACCES) return false;
      if (errno != EEXIST || attempt >= 16) fail(target_.couldNotSave, errno);
    }
  }

  const Target& target_;
  std::string_view bytes_;
  bool durable_;
  FailureStep planned_;
  UniqueFd file_;
  std::string temporary_;  // its hidden name while it has one
  bool named_ = false;
  bool unnamed_ = false;  // made without a name
};

// Throws FileChangedError when the document is not as its writer read it, looked at under its
// lock.
void refuseIfChanged(const Target& target, const std::filesystem::path& requested, const ExpectedFile& expected) {
  if (FileStamp::of(target.path) != expected.stamp) throw FileChangedError(requested);
  if (expected.stamp && expected.contentHash) {
    // Its stamp may come from a cache: what it holds decides.
    bool same = false;
    try {
      same = contentHash(readRegularFile(target.path, std::numeric_limits<std::uint64_t>::max(), SymbolicLinks::follow)) ==
             *expected.contentHash;
    } catch (const FileError&) {
    }
    if (!same) throw FileChangedError(requested);
  }
}

// The new bytes are in place; flushing the folder makes the rename itself survive a power loss.
// Some file systems cannot flush a folder (EINVAL) and need not.
void flushFolder(const Target& target) {
  if (syncToDisk(target.directory.get()) != 0 && errno != EINVAL) {
    const int code = errno;
    fail("The file " + quoted(target.path.filename()) + " was saved, but the folder " + quoted(target.folder) +
             " couldn\u2019t be flushed to disk",
         code);
  }
}

}  // namespace

std::optional<FileStamp> writeAtomically(const std::filesystem::path& requested, std::string_view bytes, const WriteOptions& options) {
  spendOperation();
  const FailureStep planned = injectedFailure.exchange(FailureStep::none);
  const Target target = lookAt(requested, options);
  if (target.stream) {
    writeIntoStream(target.directory.get(), target.name, requested, bytes, target.couldNotSave);
    return std::nullopt;
  }
  // A document that is not as its writer read it is not written at all: another program's write
  // landed since, and it has to be read first. Looked at here to spare the work, and again under
  // the lock, where it counts.
  if (options.expected && changedSinceRead(target, *options.expected)) throw FileChangedError(requested);
  refuseReadOnly(target, requested);
  if (planned == FailureStep::create) fail(target.couldNotSave, EACCES);

  // The document's lock outlives the new file, which a failed write removes while it is held.
  FileLock lock;
  NewFile file(target, bytes, options.durable, planned);
  file.write();
  // The file is complete. From here to its naming the document's lock is held, and the path is
  // looked at once more: another program's write can no longer slip in between.
  if (options.expected) {
    if (!options.lockHeld) lock = FileLock::lockExisting(target.path, options.lockPatienceSeconds, options.stopWaitingForLock);
    refuseIfChanged(target, requested, *options.expected);
  }
  removeAbandonedTemporaries(target.directory.get(), target.name);
  if (planned == FailureStep::rename) fail(target.couldNotSave, EIO);

  if (const NamingCall call = beforeNaming.load()) call();
  file.nameAside();
  if (options.expected && !options.expected->stamp) {
    file.placeWithoutReplacing(requested);
  } else {
    file.placeOver();
  }
  const std::optional<FileStamp> written = file.close();
  if (options.durable) flushFolder(target);
  return written ? written : FileStamp::of(target.path);
}

void writeTogether(const std::vector<FileToWrite>& files, const WriteOptions& options) {
  spendOperation();
  const FailureStep planned = injectedFailure.exchange(FailureStep::none);
  struct Staged {
    Target target;
    std::string temporary;   // the hidden name: the new file's, then, once swapped, the old file's
    struct stat newFile {};  // the new file
    bool swapped = false;    // the new file has the target's name, the old one the hidden name
    bool made = false;       // the new file has the target's name, where there was none
  };
  std::vector<Staged> staged;
  staged.reserve(files.size());
  // What the files will be renamed to, written down before the first rename.
  std::vector<GroupJournal::Journal> journals;
  std::size_t named = 0;
  std::set<std::filesystem::path> settled;
  // Puts every target back as it was, the last one first, and removes every hidden file.
  const auto undo = [&staged] {
    for (auto at = staged.rbegin(); at != staged.rend(); ++at) {
      const int directory = at->target.directory.get();
      if (at->swapped && ::renameat2(directory, at->temporary.c_str(), directory, at->target.name.c_str(), RENAME_EXCHANGE) != 0) {
        continue;  // the old file stays under the hidden name rather than be lost
      }
      if (at->made) ::unlinkat(directory, at->target.name.c_str(), 0);
      if (!at->temporary.empty()) ::unlinkat(directory, at->temporary.c_str(), 0);
    }
  };
  try {
    // Every file complete under its hidden name, each target looked at first.
    for (std::size_t index = 0; index < files.size(); ++index) {
      staged.push_back(
          Staged{.target = lookAt(files[index].path, options), .temporary = {}, .newFile = {}, .swapped = false, .made = false});
      Staged& file = staged.back();
      if (file.target.stream) continue;
      // A group that a killed writer left half renamed in this folder is settled before this one
      // looks at what its targets hold.
      if (settled.insert(file.target.folder).second) {
        GroupJournal::settleAbandoned(file.target.directory.get());
        file.target = lookAt(files[index].path, options);
      }
      refuseReadOnly(file.target, files[index].path);
      UniqueFd fd(makeHiddenFile(file.target, file.temporary));
      if (fd.get() < 0) {
        file.temporary.clear();
        fail(file.target.couldNotSave, errno);
      }
      if (::fstat(fd.get(), &file.newFile) != 0) fail(file.target.couldNotSave, errno);
      const FailureStep step = index + 1 == files.size() ? planned : FailureStep::none;
      if (const int code = fillFile(fd.get(), file.target, files[index].bytes, options.durable, step)) fail(file.target.couldNotSave, code);
      if (const int code = fd.close()) fail(file.target.couldNotSave, code);
    }
    // Streams first: what they are given cannot be taken back, so nothing is replaced until they
    // took it.
    for (std::size_t index = 0; index < files.size(); ++index) {
      const Target& target = staged[index].target;
      if (target.stream) writeIntoStream(target.directory.get(), target.name, files[index].path, files[index].bytes, target.couldNotSave);
    }
    // Then the names, each in one step that can be taken back: a file there is swapped out and
    // kept under the hidden name until every file has its name. A kill on the way leaves the
    // journal, from which the next write into the folder finishes or undoes the group.
    std::vector<GroupJournal::Entry> entries;
    std::map<std::filesystem::path, const Staged*> folders;  // each with its first file
    for (const Staged& file : staged) {
      if (file.target.stream) continue;
      const std::filesystem::path folder = std::filesystem::absolute(file.target.folder);
      folders.try_emplace(folder, &file);
      entries.push_back({folder, file.target.name, file.temporary, static_cast<std::uint64_t>(file.newFile.st_dev),
                         static_cast<std::uint64_t>(file.newFile.st_ino),
                         file.target.exists ? std::optional<std::uint64_t>(file.target.old.st_ino) : std::nullopt});
    }
    // One file takes its name in one step: nothing to finish or undo after a kill (an old file
    // left under its hidden name goes as those of killed writes do).
    if (entries.size() > 1) {
      for (const auto& [folder, file] : folders)
        journals.push_back(GroupJournal::write(folder, file->target.directory.get(), entries, options.durable, file->target.couldNotSave));
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
      Staged& file = staged[index];
      if (file.target.stream) continue;
      if (const GroupStepCall step = groupStepCall.load()) step(named++);
      const int directory = file.target.directory.get();
      const char* hidden = file.temporary.c_str();
      const char* name = file.target.name.c_str();
      if (planned == FailureStep::rename && index + 1 == files.size()) fail(file.target.couldNotSave, EIO);
      // A regular file, or a link the write does not follow, is swapped out.
      if (file.target.exists) {
        if (::renameat2(directory, hidden, directory, name, RENAME_EXCHANGE) == 0) {
          file.swapped = true;
          continue;
        }
        if (errno != ENOENT && !unsupportedRename(errno)) fail(file.target.couldNotSave, errno);
        // The file went away meanwhile, or the file system cannot swap: a plain rename, which
        // cannot be taken back.
        if (::renameat(directory, hidden, directory, name) != 0) fail(file.target.couldNotSave, errno);
        file.temporary.clear();
        continue;
      }
      if (::renameat2(directory, hidden, directory, name, RENAME_NOREPLACE) != 0) {
        // Something took the name meanwhile: it is not written over.
        if (!unsupportedRename(errno)) fail(file.target.couldNotSave, errno);
        if (::linkat(directory, hidden, directory, name, 0) != 0) fail(file.target.couldNotSave, errno);
        ::unlinkat(directory, hidden, 0);
      }
      file.made = true;
      file.temporary.clear();
    }
  } catch (...) {
    undo();
    journals.clear();
    throw;
  }
  if (const GroupStepCall step = groupStepCall.load(); step && !journals.empty()) step(named);
  // Every file has its name: the files replaced go, and then the journal.
  for (const Staged& file : staged) {
    if (file.swapped) ::unlinkat(file.target.directory.get(), file.temporary.c_str(), 0);
  }
  journals.clear();
  if (!options.durable) return;
  for (const Staged& file : staged) {
    if (!file.target.stream && syncToDisk(file.target.directory.get()) != 0 && errno != EINVAL) {
      const int code = errno;
      fail("The file " + quoted(file.target.path.filename()) + " was saved, but the folder " + quoted(file.target.folder) +
               " couldn\u2019t be flushed to disk",
           code);
    }
  }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock FileLock::lockExisting(const std::filesystem::path& path, double patienceSeconds, const std::atomic<bool>* stopWaiting) {
  const std::string couldNotLock = "The file " + quoted(path) + " couldn\u2019t be locked";
  using SteadyClock = std::chrono::steady_clock;
  const auto deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(patienceSeconds, 0.0)));
  for (;;) {
    // Without blocking, so that a FIFO put in its place is opened and passed over, never waited on.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
      if (errno == ENOENT) return FileLock();
      fail(couldNotLock, errno);
    }
    struct stat locked {};
    if (::fstat(fd.get(), &locked) != 0) fail(couldNotLock, errno);
    if (!S_ISREG(locked.st_mode)) return FileLock();
    // A file system that keeps no locks (some network and user-space ones) has nothing to hold:
    // the writes then rest on their look at the file alone.
    const auto unsupported = [](int code) { return code == ENOLCK || code == EINVAL || code == EOPNOTSUPP; };
    if (patienceSeconds < 0) {
      while (::flock(fd.get(), LOCK_EX) != 0) {
        if (unsupported(errno)) return FileLock();
        if (errno != EINTR) fail(couldNotLock, errno);
      }
    } else {
      // Another program's write of the document takes a moment; one that keeps it locked far
      // longer has hung, and this writer gives up rather than hang with it.
      auto pause = std::chrono::milliseconds(1);
      while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (unsupported(errno)) return FileLock();
        if (errno != EWOULDBLOCK) fail(couldNotLock, errno);
        if (SteadyClock::now() >= deadline || (stopWaiting && stopWaiting->load())) fail(couldNotLock, EWOULDBLOCK);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
      }
    }
    struct stat now {};
    const bool same = ::stat(path.c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino;
    if (same) {
      return FileLock(fd.release());
    }
  }
}

bool FileLock::heldByAnother(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool isMountRoot(const std::filesystem::path& folder) {
  struct statx info {};
  if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &info) != 0) return false;
  if ((info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // A kernel that does not say (before Linux 5.8): a disk's root lies on another device than the
  // folder above it (a bind mount of the same disk goes unseen).
  struct stat self {
  }, parent{};
  const std::filesystem::path above = folder / "..";
  return ::stat(folder.c_str(), &self) == 0 && ::stat(above.c_str(), &parent) == 0 &&
         (self.st_dev != parent.st_dev || self.st_ino == parent.st_ino);
}

void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  spendOperation();
  const std::string couldNotMove = "The item " + quoted(from) + " couldn\u2019t be moved to " + quoted(to);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) fail(couldNotMove, errno);

  // The file system cannot refuse a replacement by itself: claim the name first with an
  // operation that fails on an existing name, then move.
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) fail(couldNotMove, errno);
  if (S_ISDIR(info.st_mode)) {
    // rename replaces only an empty folder, and the one it replaces is the one just made.
    if (::mkdir(to.c_str(), 0700) != 0) fail(couldNotMove, errno);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      int code = errno;
      ::rmdir(to.c_str());
      fail(couldNotMove, code);
    }
    return;
  }
  if (::link(from.c_str(), to.c_str()) != 0) fail(couldNotMove, errno);
  if (::unlink(from.c_str()) != 0) {
    int code = errno;
    ::unlink(to.c_str());
    fail(couldNotMove, code);
  }
}

void exchange(const std::filesystem::path& first, const std::filesystem::path& second) {
  spendOperation();
  if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) return;
  const int code = errno;
  fail("The items " + quoted(first) + " and " + quoted(second) + " couldn\u2019t be swapped", code);
}

bool moveAside(const std::filesystem::path& path, const std::string& ending, std::string* why) {
  for (int counter = 1; counter <= 99; ++counter) {
    std::filesystem::path target = path;
    target += counter == 1 ? ending : ending + "-" + std::to_string(counter);
    try {
      moveNoReplace(path, target);
      return true;
    } catch (const FileError& failure) {
      if (failure.code == EEXIST) continue;
      if (why) *why = std::generic_category().message(failure.code);
      return false;
    }
  }
  if (why) *why = "every name for a set-aside copy (\u201C" + ending + "\u201D to \u201C" + ending + "-99\u201D) is taken";
  return false;
}

bool moveAsideAsDamaged(const std::filesystem::path& path, std::string* why) { return moveAside(path, ".damaged", why); }

}  // namespace kadrill::FileIO
