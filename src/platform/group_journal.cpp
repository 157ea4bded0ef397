#include "platform/group_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <string_view>

#include "platform/file_io.h"
#include "platform/folder_listing.h"

namespace kadrill::GroupJournal {

namespace {

constexpr std::string_view journalPrefix = ".kadrill-group-";
constexpr std::string_view journalSuffix = ".journal";
constexpr std::string_view firstLine = "kadrill-group 1";
constexpr std::string_view lastLine = "end";
// A journal larger than this is not one a writer made.
constexpr std::uint64_t largestJournal = std::uint64_t{1} << 20;
// A journal that is not whole and nobody holds is left alone while it may still be one whose
// writer has made it and not locked it yet.
constexpr std::int64_t unfinishedAfterSeconds = 60;

constexpr char digits[] = "0123456789abcdef";

// Names and folders may hold any byte but '/' and NUL (a line break too): written as hex.
std::string hex(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text.push_back(digits[value >> 4]);
    text.push_back(digits[value & 0xF]);
  }
  return text;
}

std::optional<std::string> unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t at = 0; at < text.size(); at += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
    if (error != std::errc{} || end != text.data() + at + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    result.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return result;
}

// One line per file: "r" (replaces a file) or "m" (a name made anew), "h" (in the journal's own
// folder) or "e" (elsewhere), the device, the new file's inode, the replaced file's inode (0 for
// "m"), then folder, name and hidden name in hex.
std::string lineOf(const Entry& entry) {
  std::string line = entry.oldInode ? "r " : "m ";
  line += entry.here ? "h " : "e ";
  line += std::to_string(entry.device) + " " + std::to_string(entry.newInode) + " " + std::to_string(entry.oldInode.value_or(0)) + " ";
  line += hex(entry.folder.string()) + " " + hex(entry.name) + " " + hex(entry.hidden) + "\n";
  return line;
}

std::optional<Entry> entryOf(std::string_view line) {
  const std::vector<std::string_view> parts = fields(line);
  if (parts.size() != 8 || (parts[0] != "r" && parts[0] != "m") || (parts[1] != "h" && parts[1] != "e")) return std::nullopt;
  const auto device = number(parts[2]), newInode = number(parts[3]), oldInode = number(parts[4]);
  const auto folder = unhex(parts[5]), name = unhex(parts[6]), hidden = unhex(parts[7]);
  if (!device || !newInode || !oldInode || !folder || !name || !hidden) return std::nullopt;
  if (name->empty() || hidden->empty() || name->find('/') != std::string::npos || hidden->find('/') != std::string::npos)
    return std::nullopt;
  Entry entry{*folder, *name, *hidden, *device, *newInode, std::nullopt, parts[1] == "h"};
  if (parts[0] == "r") entry.oldInode = *oldInode;
  return entry;
}

struct Read {
  std::vector<Entry> entries;
  bool whole = false;  // ends with its last line: every file of the group is named
};

Read parse(std::string_view text) {
  Read read;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (line != firstLine) return read;
      first = false;
      continue;
    }
    if (line == lastLine) {
      read.whole = text.empty();
      return read;
    }
    const std::optional<Entry> entry = entryOf(line);
    if (!entry) return read;
    read.entries.push_back(*entry);
  }
  return read;
}

// The identity of what a name in the folder holds (the name itself, links not followed).
std::optional<std::pair<std::uint64_t, std::uint64_t>> identityAt(int directory, const std::string& name) {
  struct stat info {};
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return std::pair{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// One file of an abandoned group, as the folder holds it now.
struct Found {
  Entry entry;
  UniqueFd directory;
  bool newAtTarget = false, newAtHidden = false, oldAtTarget = false, oldAtHidden = false, targetFree = false;

  bool holds(const std::optional<std::pair<std::uint64_t, std::uint64_t>>& at, std::uint64_t inode) const {
    return at && at->first == entry.device && at->second == inode;
  }
  void look() {
    const auto target = identityAt(directory.get(), entry.name), hidden = identityAt(directory.get(), entry.hidden);
    newAtTarget = holds(target, entry.newInode);
    newAtHidden = holds(hidden, entry.newInode);
    oldAtTarget = entry.oldInode && holds(target, *entry.oldInode);
    oldAtHidden = entry.oldInode && holds(hidden, *entry.oldInode);
    targetFree = !target;
  }
  bool canUndo() const { return !newAtTarget || !entry.oldInode || oldAtHidden; }
  bool canFinish() const { return newAtTarget || (newAtHidden && (entry.oldInode ? oldAtTarget : targetFree)); }
  void removeIfHolds(const std::string& name, std::uint64_t inode) {
    if (holds(identityAt(directory.get(), name), inode)) ::unlinkat(directory.get(), name.c_str(), 0);
  }
  void swap() { ::renameat2(directory.get(), entry.hidden.c_str(), directory.get(), entry.name.c_str(), RENAME_EXCHANGE); }
  // Each target back as it was; the new file goes.
  void undo() {
    if (newAtTarget) {
      if (!entry.oldInode)
        removeIfHolds(entry.name, entry.newInode);
      else if (oldAtHidden)
        swap();
    }
    look();
    if (newAtHidden) removeIfHolds(entry.hidden, entry.newInode);
  }
  // Each target with its new file; the old one goes.
  void finish() {
    if (!newAtTarget && newAtHidden) {
      if (entry.oldInode) {
        if (oldAtTarget) swap();
      } else if (targetFree &&
                 ::renameat2(directory.get(), entry.hidden.c_str(), directory.get(), entry.name.c_str(), RENAME_NOREPLACE) != 0 &&
                 ::linkat(directory.get(), entry.hidden.c_str(), directory.get(), entry.name.c_str(), 0) != 0) {
        return;
      }
    }
    look();
    if (oldAtHidden) removeIfHolds(entry.hidden, *entry.oldInode);
    if (newAtTarget && newAtHidden) removeIfHolds(entry.hidden, entry.newInode);
  }
};

// Settles the group from the journal in the folder open as `directory`. The state of every file
// of the group decides, wherever it is; but only the files of this folder are renamed or removed
// here: a journal speaks for the folder it lies in, never for another (each folder of a group
// has a journal of its own, settled alike, so the group ends one way everywhere).
void settle(const Read& read, int directory) {
  std::vector<Found> found;
  for (const Entry& entry : read.entries) {
    Found file{entry, UniqueFd(entry.here ? ::fcntl(directory, F_DUPFD_CLOEXEC, 0)
                                          : ::open(entry.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
    if (file.directory.get() < 0) continue;  // its folder is gone: nothing of it to settle
    file.look();
    found.push_back(std::move(file));
  }
  bool allNew = read.whole, undoable = true, finishable = read.whole;
  for (const Found& file : found) {
    allNew = allNew && file.newAtTarget;
    undoable = undoable && file.canUndo();
    finishable = finishable && file.canFinish();
  }
  // A group cut short before its journal was whole had not begun to take its names.
  const bool forward = allNew || (!undoable && finishable);
  for (auto file = found.rbegin(); file != found.rend(); ++file) {
    if (!file->entry.here) continue;
    if (forward)
      file->finish();
    else
      file->undo();
  }
  ::fsync(directory);
}

}  // namespace

bool isJournalName(std::string_view name) { return name.starts_with(journalPrefix) && name.ends_with(journalSuffix); }

Journal::Journal(int directory, std::string name, UniqueFd file)
    : directory_(::fcntl(directory, F_DUPFD_CLOEXEC, 0)), name_(std::move(name)), file_(std::move(file)) {}

Journal::~Journal() {
  if (file_.get() < 0) return;  // moved from
  ::unlinkat(directory_.get(), name_.c_str(), 0);
}

Journal write(const std::filesystem::path& folder, int directory, const std::vector<Entry>& entries, bool durable,
              const std::string& couldNotSave) {
  const auto failed = [&](int code) { return FileError(couldNotSave + ": " + FileIO::systemErrorText(code) + ".", code); };
  UniqueFd file;
  std::string name;
  for (int attempt = 0; file.get() < 0; ++attempt) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      static std::atomic<std::uint64_t> counter{0};
      random = (static_cast<std::uint64_t>(::time(nullptr)) << 24) ^ (static_cast<std::uint64_t>(::getpid()) << 8) ^ counter.fetch_add(1);
    }
    name = std::string(journalPrefix) + std::to_string(random) + std::string(journalSuffix);
    file.reset(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0 && (errno != EEXIST || attempt >= 16)) throw failed(errno);
  }
  // Locked before anything is in it; whoever settles groups passes over a locked journal.
  [[maybe_unused]] const int locked = ::flock(file.get(), LOCK_EX | LOCK_NB);
  Journal journal(directory, name, std::move(file));
  std::string text = std::string(firstLine) + "\n";
  for (Entry entry : entries) {
    entry.here = entry.folder == folder;
    text += lineOf(entry);
  }
  text += std::string(lastLine) + "\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t wrote = ::write(journal.file_.get(), rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) throw failed(errno);
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // On disk before the first name is given: otherwise a power cut could leave a half-renamed
  // group with nothing to tell the next write how to settle it.
  if (durable && (::fsync(journal.file_.get()) != 0 || (::fsync(directory) != 0 && errno != EINVAL))) throw failed(errno);
  return journal;
}

void settleAbandoned(int directory) {
  std::vector<std::string> journals;
  listFolder(directory, [&](const char* name) {
    if (isJournalName(name)) journals.emplace_back(name);
  });
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  for (const std::string& name : journals) {
    UniqueFd fd(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (static_cast<std::uint64_t>(info.st_size) > largestJournal) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work, or another settles it
    // Still the journal under that name (not one settled and removed while this waited).
    struct stat named {};
    if (::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino)
      continue;
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    const ssize_t got = ::pread(fd.get(), text.data(), text.size(), 0);
    if (got < 0) continue;
    text.resize(static_cast<std::size_t>(got));
    const Read read = parse(text);
    if (!read.whole && now - static_cast<std::int64_t>(info.st_mtim.tv_sec) < unfinishedAfterSeconds) continue;
    settle(read, directory);
    ::unlinkat(directory, name.c_str(), 0);
  }
}

}  // namespace kadrill::GroupJournal
