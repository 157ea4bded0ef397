#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <system_error>

#include "platform/unique_fd.h"

namespace kadrill::FileIO {
namespace {

// The step at which the next atomic write fails, as a test asked; the next write to start takes it.
std::atomic<FailureStep> injectedFailure{FailureStep::none};

// The English description of an errno value. strerror would follow the process's message
// locale, which the desktop app sets to the user's.
std::string reason(int code) {
  const char* text = strerrordesc_np(code);
  return text ? std::string(text) : "Error " + std::to_string(code);
}

std::string quoted(const std::filesystem::path& path) { return "\u201C" + path.string() + "\u201D"; }

// Callers pass a sentence built beforehand, so nothing runs between the failing call and errno's read.
[[noreturn]] void fail(const std::string& sentence, int code) { throw FileError(sentence + ": " + reason(code) + ".", code); }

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

std::string temporaryName(const std::string& name) {
  // A leading dot hides it from file listings; the random hex tail means it never ends in
  // ".json", so nothing that scans a folder for documents picks it up.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::uint64_t bits = generator();
  std::string tail;
  for (int i = 0; i < 12; ++i, bits >>= 4) tail.push_back(digits[bits & 0xF]);
  // Stay within the 255-byte limit of a file name however long the target's name is.
  return "." + name.substr(0, 200) + ".tmp-" + tail;
}

}  // namespace

void failNextWriteForTesting(FailureStep step) { injectedFailure.store(step); }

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
  const bool follow = links == SymbolicLinks::follow;
  // Checked by name first: opening a FIFO would wait for a writer, and a device would stream
  // without end.
  struct stat info {};
  if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) fail(couldNotRead, errno);
  refuseUnlessRegularWithin(info, maxBytes, couldNotRead);

  // The name may lead somewhere else by now: O_NONBLOCK keeps the open of a FIFO swapped in from
  // waiting, and the opened file itself is checked again.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW)));
  if (fd.get() < 0) fail(couldNotRead, errno);
  if (::fstat(fd.get(), &info) != 0) fail(couldNotRead, errno);
  refuseUnlessRegularWithin(info, maxBytes, couldNotRead);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (int code = readUpTo(fd.get(), maxBytes, bytes)) fail(couldNotRead, code);
  // It grew while being read.
  if (bytes.size() > maxBytes) refuseAsTooLarge(couldNotRead, maxBytes);
  return bytes;
}

std::string readStream(int fd, std::uint64_t maxBytes) {
  const std::string couldNotRead = "The input couldn\u2019t be read";
  std::string bytes;
  if (int code = readUpTo(fd, maxBytes, bytes)) fail(couldNotRead, code);
  if (bytes.size() > maxBytes) refuseAsTooLarge(couldNotRead, maxBytes);
  return bytes;
}

void writeAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const FailureStep planned = injectedFailure.exchange(FailureStep::none);
  const std::string name = path.filename().string();
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string couldNotSave = "The file " + quoted(path.filename()) + " couldn\u2019t be saved in the folder " + quoted(folder);
  if (name.empty() || name == "." || name == "..") fail(couldNotSave, EISDIR);

  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) fail(couldNotSave, errno);

  // Keep the permissions of the file being replaced; a new file gets rw-r--r-- (less the umask).
  struct stat old {};
  const bool replacing = ::fstatat(directory.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  const mode_t mode = replacing ? (old.st_mode & 07777) : 0644;

  std::string temporary;
  UniqueFd file;
  if (planned == FailureStep::create) fail(couldNotSave, EACCES);
  for (int attempt = 0; file.get() < 0; ++attempt) {
    temporary = temporaryName(name);
    int fd = ::openat(directory.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      file.reset(fd);
      break;
    }
    if (errno != EEXIST || attempt >= 16) fail(couldNotSave, errno);
  }

  // From here on the temporary file exists: every failure removes it before reporting.
  auto failAndRemove = [&](int code) {
    if (file.get() >= 0) file.close();
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    fail(couldNotSave, code);
  };

  if (replacing && ::fchmod(file.get(), mode) != 0) failAndRemove(errno);

  if (planned == FailureStep::write) {
    // Part of the bytes get through first, as when a disk fills up mid-write.
    [[maybe_unused]] ssize_t partial = ::write(file.get(), bytes.data(), bytes.size() / 2);
    failAndRemove(ENOSPC);
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t wrote = ::write(file.get(), data, left);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      failAndRemove(errno);
    }
    data += wrote;
    left -= static_cast<std::size_t>(wrote);
  }

  if (planned == FailureStep::sync) failAndRemove(EIO);
  if (::fsync(file.get()) != 0) failAndRemove(errno);
  if (int closeError = file.close(); closeError != 0) failAndRemove(closeError);

  if (planned == FailureStep::rename) failAndRemove(EIO);
  if (::renameat(directory.get(), temporary.c_str(), directory.get(), name.c_str()) != 0) failAndRemove(errno);

  // The new bytes are in place; flushing the folder makes the rename itself survive a power
  // loss. Some file systems cannot flush a folder (EINVAL) and need not.
  if (::fsync(directory.get()) != 0 && errno != EINVAL) {
    const int code = errno;
    fail("The file " + quoted(path.filename()) + " was saved, but the folder " + quoted(folder) + " couldn\u2019t be flushed to disk",
         code);
  }
}

void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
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
  if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) return;
  const int code = errno;
  fail("The items " + quoted(first) + " and " + quoted(second) + " couldn\u2019t be swapped", code);
}

bool moveAsideAsDamaged(const std::filesystem::path& path, std::string* why) {
  for (int counter = 1; counter <= 99; ++counter) {
    std::filesystem::path target = path;
    target += counter == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(counter);
    try {
      moveNoReplace(path, target);
      return true;
    } catch (const FileError& failure) {
      if (failure.code == EEXIST) continue;
      if (why) *why = std::generic_category().message(failure.code);
      return false;
    }
  }
  if (why) *why = "every name for a set-aside copy (\u201C.damaged\u201D to \u201C.damaged-99\u201D) is taken";
  return false;
}

}  // namespace kadrill::FileIO
