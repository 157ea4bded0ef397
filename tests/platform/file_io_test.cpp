#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/json.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kadrill-file-io-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
    fs::remove_all(folder);
  }

  std::set<std::string> entries(const fs::path& dir) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

  static void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  static FileError failure(const std::function<void()>& action) {
    try {
      action();
    } catch (const FileError& e) {
      return e;
    }
    ADD_FAILURE() << "no FileError";
    return FileError("", 0);
  }

  fs::path folder;
};

mode_t permissions(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

}  // namespace

TEST_F(FileIOTest, WritesNewAndReplacesOldFilesLeavingOnlyTheTarget) {
  const fs::path target = folder / "font.json";
  const std::string binary("a\0b\xff\n", 5);
  FileIO::writeAtomically(target, binary);
  EXPECT_EQ(FileIO::readFile(target), binary);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(permissions(target), 0644 & ~mask);

  ::chmod(target.c_str(), 0600);
  FileIO::writeAtomically(target, "second");
  EXPECT_EQ(FileIO::readFile(target), "second");
  EXPECT_EQ(permissions(target), 0600u);
  FileIO::writeAtomically(target, "");
  EXPECT_EQ(FileIO::readFile(target), "");
  EXPECT_EQ(entries(folder), std::set<std::string>{"font.json"});
}

TEST_F(FileIOTest, EachWriteTakesAHiddenSiblingOfItsOwnNeverNamedJson) {
  int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  const int writes = 20;
  for (int i = 0; i < writes; ++i) FileIO::writeAtomically(folder / "font.json", "{}");

  alignas(inotify_event) char buffer[65536];
  ssize_t length = ::read(watch, buffer, sizeof buffer);
  ::close(watch);
  ASSERT_GT(length, 0);
  std::set<std::string> names;
  int created = 0;
  for (ssize_t offset = 0; offset < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    const std::string name = event->name;
    EXPECT_TRUE(name.starts_with(".font.json.") && name.ends_with(".tmp-kadrill")) << name;
    names.insert(name);
    ++created;
    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  // A name of its own for every write: two writers of one path never share a temporary.
  EXPECT_EQ(created, writes);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(writes));
  EXPECT_EQ(entries(folder), std::set<std::string>{"font.json"});
}

TEST_F(FileIOTest, AFailureAtAnyStepKeepsTheOldBytesAndLeavesNoTemporaryFile) {
  using Step = FileIO::FailureStep;
  const fs::path target = folder / "font.json";
  const std::string old = "{\"name\": \"old\"}";
  const std::string replacement(100000, 'x');
  for (Step step : {Step::create, Step::write, Step::sync, Step::rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    put(target, old);
    FileIO::failNextWriteForTesting(step);
    FileError error = failure([&] { FileIO::writeAtomically(target, replacement); });
    EXPECT_NE(error.code, 0);
    EXPECT_NE(std::string(error.what()).find("font.json"), std::string::npos) << error.what();
    EXPECT_EQ(FileIO::readFile(target), old);
    EXPECT_EQ(entries(folder), std::set<std::string>{"font.json"});

    // Without an old file, a failed write creates nothing at all.
    fs::remove(target);
    FileIO::failNextWriteForTesting(step);
    failure([&] { FileIO::writeAtomically(target, replacement); });
    EXPECT_TRUE(entries(folder).empty());
  }
  // A value that cannot be encoded never reaches the disk.
  put(target, old);
  Json::Value withNaN = {{"advance", std::nan("")}};
  EXPECT_THROW(FileIO::writeAtomically(target, Json::write(withNaN)), Json::EncodeError);
  EXPECT_EQ(FileIO::readFile(target), old);
  EXPECT_EQ(entries(folder), std::set<std::string>{"font.json"});

  // An injected failure is used up by one write.
  FileIO::failNextWriteForTesting(Step::rename);
  failure([&] { FileIO::writeAtomically(target, "a"); });
  FileIO::writeAtomically(target, "b");
  EXPECT_EQ(FileIO::readFile(target), "b");
}

TEST_F(FileIOTest, WritingIntoAMissingFolderOrOverAFolderFailsCleanly) {
  FileError missing = failure([&] { FileIO::writeAtomically(folder / "absent" / "font.json", "{}"); });
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(std::string(missing.what()),
            "The file \u201C"
            "font.json\u201D couldn\u2019t be saved in the folder \u201C" +
                (folder / "absent").string() + "\u201D: No such file or directory.");
  EXPECT_TRUE(entries(folder).empty());

  fs::create_directory(folder / "taken");
  FileError overFolder = failure([&] { FileIO::writeAtomically(folder / "taken", "{}"); });
  EXPECT_EQ(overFolder.code, EISDIR);
  EXPECT_TRUE(fs::is_directory(folder / "taken"));
  EXPECT_EQ(entries(folder), std::set<std::string>{"taken"});
}

namespace {

// A process that holds a file's lock until the test lets it go: another program's writer at work.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& path) {
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      [[maybe_unused]] ssize_t told = ::write(ready[1], &held, 1);
      char ignored;
      [[maybe_unused]] ssize_t got = ::read(release[0], &ignored, 1);  // ends when the test closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 'n';
    held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

void dateBack(const fs::path& path, int seconds) {
  const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

TEST_F(FileIOTest, OnlyASiblingNobodyHoldsAndOldEnoughIsTakenForAKilledWritesAndRemoved) {
  const fs::path target = folder / "font.ttf";
  put(target, "old");
  // Left by a killed write an hour ago (the name every write shared before, and a name of its own).
  for (const char* name : {".font.ttf.tmp-kadrill", ".font.ttf.1f3a-9be2c4d10a7f6e35.tmp-kadrill"}) {
    put(folder / name, "left by a killed write");
    dateBack(folder / name, 3600);
  }
  // A writer at work in another process: its sibling is locked, however old its date.
  const std::string live = ".font.ttf.51c2-0d9e8f7a6b5c4d3e.tmp-kadrill";
  put(folder / live, "another writer's bytes");
  dateBack(folder / live, 3600);
  // A writer that made its file this moment and has not locked it yet.
  const std::string fresh = ".font.ttf.2a7b-77aa66bb55cc44dd.tmp-kadrill";
  put(folder / fresh, "being set up");
  LockHolder writer(folder / live);
  ASSERT_TRUE(writer.held());

  FileIO::writeAtomically(target, "new");
  EXPECT_EQ(FileIO::readFile(target), "new");
  EXPECT_EQ(entries(folder), (std::set<std::string>{"font.ttf", live, fresh}));
  EXPECT_EQ(FileIO::readFile(folder / live), "another writer's bytes");
}

namespace {

// The flushes a write makes, with what the target's path held at each.
struct SyncRecord {
  bool directory = false;
  ino_t inode = 0;        // of what was flushed
  ino_t targetInode = 0;  // of the file at the target's path at that moment (0: none)
};
std::vector<SyncRecord> syncCalls;
fs::path syncedTarget;
std::function<void()> duringFileSync;
std::function<void()> beforeNaming;

void runBeforeNaming() {
  if (beforeNaming) std::exchange(beforeNaming, nullptr)();
}

int recordSync(int fd) {
  struct stat flushed {
  }, target{};
  ::fstat(fd, &flushed);
  const bool there = ::stat(syncedTarget.c_str(), &target) == 0;
  syncCalls.push_back({S_ISDIR(flushed.st_mode), flushed.st_ino, there ? target.st_ino : 0});
  if (!S_ISDIR(flushed.st_mode) && duringFileSync) std::exchange(duringFileSync, nullptr)();
  return ::fsync(fd);
}

class FileIOSyncTest : public FileIOTest {
 protected:
  void SetUp() override {
    FileIOTest::SetUp();
    syncCalls.clear();
    syncedTarget = folder / "font.json";
    FileIO::setSyncCallForTesting(recordSync);
    FileIO::setBeforeNamingForTesting(runBeforeNaming);
  }
  void TearDown() override {
    FileIO::setSyncCallForTesting(nullptr);
    FileIO::setBeforeNamingForTesting(nullptr);
    duringFileSync = nullptr;
    beforeNaming = nullptr;
    FileIOTest::TearDown();
  }
  static ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
};

}  // namespace

TEST_F(FileIOSyncTest, ADurableWriteFlushesItsFileBeforeTheRenameAndTheFolderAfterIt) {
  const fs::path& target = syncedTarget;
  struct Case {
    const char* what;
    bool existing;
    bool durable;
    std::optional<ExpectedFile> expected;  // filled with the old file's stamp where it has one
  };
  const std::vector<Case> cases = {
      {"a new file", false, true, std::nullopt},
      {"a replaced file", true, true, std::nullopt},
      {"a shared document over the state read", true, true, ExpectedFile{}},
      {"a shared document where none was", false, true, ExpectedFile{}},
      {"an output not to be flushed", true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(target);
    if (c.existing) put(target, "old");
    const ino_t old = inodeOf(target);
    syncCalls.clear();
    FileIO::WriteOptions options;
    options.durable = c.durable;
    options.expected = c.expected;
    if (options.expected && c.existing) options.expected->stamp = FileStamp::of(target);
    FileIO::writeAtomically(target, "new", options);
    ASSERT_EQ(FileIO::readFile(target), "new");
    if (!c.durable) {
      EXPECT_TRUE(syncCalls.empty());
      continue;
    }
    const ino_t written = inodeOf(target);
    ASSERT_EQ(syncCalls.size(), 2u);
    // The new file itself, flushed while the path still held the old one (or nothing).
    EXPECT_FALSE(syncCalls[0].directory);
    EXPECT_EQ(syncCalls[0].inode, written);
    EXPECT_EQ(syncCalls[0].targetInode, old);
    // Then the folder, once the path holds the new file: the rename itself is on disk.
    EXPECT_TRUE(syncCalls[1].directory);
    EXPECT_EQ(syncCalls[1].inode, inodeOf(folder));
    EXPECT_EQ(syncCalls[1].targetInode, written);
  }
}

TEST_F(FileIOSyncTest, ASharedDocumentTakesTheNameOnlyWhileThePathHoldsWhatItsWriterRead) {
  const fs::path& target = syncedTarget;
  struct Case {
    const char* what;
    bool fileRead;                         // the writer read a file there (else: none was there)
    std::function<void()> otherProgram;    // what another program does before the write
    std::function<void()> duringTheWrite;  // what it does while the new file is being made
    bool written;
    std::function<void()> lastMoment = nullptr;  // what it does after the writer's last look, before the naming
  };
  auto replace = [&] { FileIO::writeAtomically(target, "theirs"); };
  auto remove = [&] { fs::remove(target); };
  const std::vector<Case> cases = {
      {"nothing changed", true, nullptr, nullptr, true},
      {"nothing there, nothing came", false, nullptr, nullptr, true},
      {"replaced before", true, replace, nullptr, false},
      {"replaced while the new file was made", true, nullptr, replace, false},
      {"removed before", true, remove, nullptr, false},
      {"made where none was, before", false, replace, nullptr, false},
      {"made where none was, while the new file was made", false, nullptr, replace, false},
      {"made where none was, after the writer's last look", false, nullptr, nullptr, false, replace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(target);
    if (c.fileRead) put(target, "read");
    FileIO::WriteOptions options;
    options.expected = ExpectedFile{FileStamp::of(target)};
    if (c.otherProgram) c.otherProgram();
    duringFileSync = c.duringTheWrite;
    beforeNaming = c.lastMoment;
    const std::string before = fs::exists(target) ? FileIO::readFile(target) : "(none)";
    if (c.written) {
      FileIO::writeAtomically(target, "mine", options);
      EXPECT_EQ(FileIO::readFile(target), "mine");
    } else {
      EXPECT_THROW(FileIO::writeAtomically(target, "mine", options), FileChangedError);
      EXPECT_EQ(fs::exists(target) ? FileIO::readFile(target) : "(none)", c.duringTheWrite || c.lastMoment ? "theirs" : before);
    }
    EXPECT_LE(entries(folder).size(), 1u);  // no temporary left behind
  }
}

// A file system that answers stat from a cache (FUSE, bindfs) shows the stamp of the file read
// while another program's write is already there. Here the other program writes in place, as
// many bytes, and puts the modification time back: the stamp is the one read, the bytes are not.
// Given the hash of the bytes read, the write compares them and leaves the other's state alone.
TEST_F(FileIOTest, ASharedDocumentIsComparedByItsBytesWhereItsStampIsTheOneRead) {
  const fs::path target = folder / "font.json";
  for (const bool hashKnown : {false, true}) {
    SCOPED_TRACE(hashKnown ? "bytes compared" : "stamp alone");
    put(target, "read");
    const std::optional<FileStamp> read = FileStamp::of(target);
    FileIO::WriteOptions options;
    options.expected = ExpectedFile{read, hashKnown ? std::optional<std::uint64_t>(FileIO::contentHash("read")) : std::nullopt};
    std::ofstream(target, std::ios::binary | std::ios::in | std::ios::out) << "ours";  // in place, as many bytes
    const timespec times[2] = {{0, UTIME_OMIT}, {read->modifiedSeconds, read->modifiedNanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    ASSERT_EQ(FileStamp::of(target), read);
    if (hashKnown) {
      EXPECT_THROW(FileIO::writeAtomically(target, "mine", options), FileChangedError);
      EXPECT_EQ(FileIO::readFile(target), "ours");
      // The bytes read, still there: written.
      put(target, "read");
      options.expected = ExpectedFile{FileStamp::of(target), FileIO::contentHash("read")};
      FileIO::writeAtomically(target, "mine", options);
    } else {
      FileIO::writeAtomically(target, "mine", options);  // what the stamp alone lets through
    }
    EXPECT_EQ(FileIO::readFile(target), "mine");
    EXPECT_EQ(entries(folder), std::set<std::string>{"font.json"});
  }
}

TEST_F(FileIOTest, ASharedDocumentWaitsForAnotherWritersLockAndGivesUpOnOneThatHangs) {
  const fs::path target = folder / "font.json";
  put(target, "read");
  FileIO::WriteOptions options;
  options.expected = ExpectedFile{FileStamp::of(target)};
  options.lockPatienceSeconds = 0;
  {
    LockHolder other(target);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(failure([&] { FileIO::writeAtomically(target, "mine", options); }).code, EWOULDBLOCK);
    EXPECT_EQ(FileIO::readFile(target), "read");
    EXPECT_EQ(entries(folder), std::set<std::string>{"font.json"});
  }
  FileIO::writeAtomically(target, "mine", options);
  EXPECT_EQ(FileIO::readFile(target), "mine");
}

TEST_F(FileIOTest, WhatIsNotARegularFileIsNeverReplaced) {
  const fs::path fifo = folder / "fifo", link = folder / "link", real = folder / "real";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The app's own files: a FIFO is refused at once, a link is replaced as a name of the folder.
  EXPECT_THROW(FileIO::writeAtomically(fifo, "x"), WriteRefusedError);
  EXPECT_TRUE(fs::is_fifo(fifo));
  put(real, "real");
  fs::create_symlink("real", link);
  FileIO::writeAtomically(link, "replaced");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(FileIO::readFile(real), "real");

  // The tool's rules: the link is followed, a FIFO without a reader is refused without waiting.
  fs::remove(link);
  fs::create_symlink("real", link);
  FileIO::writeAtomically(link, "through", FileIO::toolWriteOptions(false));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileIO::readFile(real), "through");
  try {
    FileIO::writeAtomically(fifo, "x", FileIO::toolWriteOptions(false));
    ADD_FAILURE() << "no refusal";
  } catch (const WriteRefusedError& error) {
    EXPECT_EQ(error.code, ENXIO);
    EXPECT_EQ(std::string(error.what()),
              "\u201C" + fifo.string() + "\u201D is a FIFO, and nobody is reading from it; nothing was written.");
  }
  // A chain of links that never ends.
  fs::create_symlink("loop2", folder / "loop1");
  fs::create_symlink("loop1", folder / "loop2");
  EXPECT_EQ(failure([&] { FileIO::writeAtomically(folder / "loop1", "x", FileIO::toolWriteOptions(false)); }).code, ELOOP);
}

// A file with no write permission at all is refused as a read-only folder is (EACCES), also for
// root, whom access() lets write anything; through a followed link too. A file with some write
// bit is replaced as before.
TEST_F(FileIOTest, AFileNobodyMayWriteIsNeverReplaced) {
  const fs::path target = folder / "font.json", link = folder / "link";
  fs::create_symlink("font.json", link);
  for (mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(mode);
    put(target, "kept");
    ::chmod(target.c_str(), mode);
    struct stat before {};
    ::stat(target.c_str(), &before);
    for (const auto& [path, options] : {std::pair{target, FileIO::WriteOptions{}}, std::pair{link, FileIO::toolWriteOptions(false)}}) {
      try {
        FileIO::writeAtomically(path, "replaced", options);
        ADD_FAILURE() << "written over " << path;
      } catch (const WriteRefusedError& error) {
        EXPECT_EQ(error.code, EACCES);
        EXPECT_EQ(std::string(error.what()), "\u201C" + path.string() + "\u201D is read-only; nothing was written.");
      }
    }
    struct stat after {};
    ::stat(target.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ::chmod(target.c_str(), 0644);
    EXPECT_EQ(FileIO::readFile(target), "kept");
    EXPECT_EQ(entries(folder), (std::set<std::string>{"font.json", "link"}));
  }
  put(target, "owner may write");
  ::chmod(target.c_str(), 0200);
  FileIO::writeAtomically(target, "replaced");
  ::chmod(target.c_str(), 0644);
  EXPECT_EQ(FileIO::readFile(target), "replaced");
}

TEST_F(FileIOTest, ALockFollowsTheFileThatReplacedTheLockedOne) {
  const fs::path target = folder / "doc.json";
  EXPECT_FALSE(FileIO::FileLock::lockExisting(target).held());  // nothing there yet
  put(target, "one");
  FileIO::FileLock first = FileIO::FileLock::lockExisting(target);
  ASSERT_TRUE(first.held());
  // Another holder of the same file would wait; once the file is replaced, the next lock is on
  // the new one and does not wait for the old lock.
  FileIO::writeAtomically(target, "two");
  FileIO::FileLock second = FileIO::FileLock::lockExisting(target);
  EXPECT_TRUE(second.held());
}

TEST_F(FileIOTest, ReadFileReportsMissingFilesAndFolders) {
  EXPECT_EQ(failure([&] { FileIO::readFile(folder / "absent.json"); }).code, ENOENT);
  EXPECT_EQ(failure([&] { FileIO::readFile(folder); }).code, EISDIR);
}

namespace {

ReadRefusedError refusedRead(const std::function<void()>& action) {
  try {
    action();
  } catch (const ReadRefusedError& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a refusal: " << e.what();
    return ReadRefusedError("", ReadRefusal::tooLarge, 0);
  }
  ADD_FAILURE() << "nothing refused";
  return ReadRefusedError("", ReadRefusal::tooLarge, 0);
}

}  // namespace

TEST_F(FileIOTest, GuardedReadTakesOnlyRegularFilesUpToTheCap) {
  put(folder / "cap", std::string(1000, 'a'));
  put(folder / "over", std::string(1001, 'a'));
  EXPECT_EQ(FileIO::readRegularFile(folder / "cap", 1000), std::string(1000, 'a'));
  EXPECT_EQ(FileIO::readRegularFile(folder / "cap", 1000, SymbolicLinks::refuse), std::string(1000, 'a'));

  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (folder / "socket").c_str());
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(socketFd);
  // A sparse file: its size alone turns it down, nothing of it is read.
  {
    std::ofstream(folder / "sparse").put('x');
    fs::resize_file(folder / "sparse", (std::uint64_t{256} << 20) + 1);
  }
  fs::create_symlink("cap", folder / "link");
  fs::create_symlink("fifo", folder / "link-to-fifo");

  struct Case {
    fs::path path;
    SymbolicLinks links;
    ReadRefusal refusal;
    int code;
    std::string message;
  };
  const std::string couldNot = "\u201D couldn\u2019t be read: ";
  const std::vector<Case> cases = {
      {folder / "over", SymbolicLinks::follow, ReadRefusal::tooLarge, EFBIG, "it is larger than 1000 bytes."},
      {folder / "fifo", SymbolicLinks::follow, ReadRefusal::notRegularFile, EINVAL, "it is not a regular file."},
      {folder / "link-to-fifo", SymbolicLinks::follow, ReadRefusal::notRegularFile, EINVAL, "it is not a regular file."},
      {folder / "socket", SymbolicLinks::follow, ReadRefusal::notRegularFile, EINVAL, "it is not a regular file."},
      {"/dev/zero", SymbolicLinks::follow, ReadRefusal::notRegularFile, EINVAL, "it is not a regular file."},
      {folder, SymbolicLinks::follow, ReadRefusal::notRegularFile, EISDIR, "it is not a regular file."},
      {folder / "link", SymbolicLinks::refuse, ReadRefusal::notRegularFile, ELOOP, "it is not a regular file."},
      {folder / "sparse", SymbolicLinks::follow, ReadRefusal::tooLarge, EFBIG, "it is larger than 1000 bytes."},
  };
  // Read whole or in pieces, alike.
  const std::function<void(const fs::path&, SymbolicLinks)> reads[] = {
      [](const fs::path& path, SymbolicLinks links) { FileIO::readRegularFile(path, 1000, links); },
      [](const fs::path& path, SymbolicLinks links) {
        FileIO::readRegularFileInPieces(path, 1000, links, [](std::string_view) { return true; });
      }};
  for (const auto& read : reads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path.string());
      ReadRefusedError refused = refusedRead([&] { read(c.path, c.links); });
      EXPECT_EQ(refused.refusal, c.refusal);
      EXPECT_EQ(refused.code, c.code);
      EXPECT_EQ(std::string(refused.what()), "The file \u201C" + c.path.string() + couldNot + c.message);
    }
  }
  EXPECT_EQ(refusedRead([&] { FileIO::readRegularFile(folder / "sparse", std::uint64_t{256} << 20); }).what(),
            "The file \u201C" + (folder / "sparse").string() + couldNot + "it is larger than 256 MiB.");

  // A symbolic link the caller follows leads to its file; a missing file is a plain failure.
  EXPECT_EQ(FileIO::readRegularFile(folder / "link", 1000), std::string(1000, 'a'));
  try {
    FileIO::readRegularFile(folder / "absent", 1000);
    ADD_FAILURE() << "read a missing file";
  } catch (const ReadRefusedError&) {
    ADD_FAILURE() << "a missing file is no refusal";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code, ENOENT);
  }
}

TEST_F(FileIOTest, AGuardedReadInPiecesHandsOverTheFileAPieceAtATime) {
  std::string bytes(300000, 'a');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  put(folder / "large", bytes);
  std::vector<std::string> pieces;
  const auto keep = [&pieces](std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  };
  FileIO::readRegularFileInPieces(folder / "large", bytes.size(), SymbolicLinks::refuse, keep);
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_EQ(joined, bytes);
  EXPECT_GT(pieces.size(), 1u);
  EXPECT_LT(std::max_element(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); })->size(),
            bytes.size() / 2);

  // A piece turned down ends the read.
  int taken = 0;
  FileIO::readRegularFileInPieces(folder / "large", bytes.size(), SymbolicLinks::refuse, [&taken](std::string_view) {
    ++taken;
    return false;
  });
  EXPECT_EQ(taken, 1);

  // A file that grows past the cap while it is read is turned down when the bytes beyond it come.
  put(folder / "growing", std::string(1000, 'g'));
  int grown = 0;
  const ReadRefusedError refused = refusedRead([&] {
    FileIO::readRegularFileInPieces(folder / "growing", 1500, SymbolicLinks::refuse, [&](std::string_view) {
      if (grown++ == 0) std::ofstream(folder / "growing", std::ios::binary | std::ios::app) << std::string(1000, 'h');
      return true;
    });
  });
  EXPECT_EQ(refused.refusal, ReadRefusal::tooLarge);
  EXPECT_EQ(grown, 1);
}

TEST_F(FileIOTest, StreamReadStopsAtTheCapAndLeavesTheRestUnread) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], std::string(5000, 'b').data(), 5000), 5000);
  ReadRefusedError refused = refusedRead([&] { FileIO::readStream(ends[0], 1000); });
  EXPECT_EQ(refused.refusal, ReadRefusal::tooLarge);
  EXPECT_EQ(std::string(refused.what()), "The input couldn\u2019t be read: it is larger than 1000 bytes.");
  ::close(ends[1]);
  // One byte beyond the cap was taken to know there was more; the rest is still in the pipe.
  EXPECT_EQ(FileIO::readStream(ends[0], 5000).size(), 5000u - 1001u);
  ::close(ends[0]);

  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], std::string(1000, 'c').data(), 1000), 1000);
  ::close(ends[1]);
  EXPECT_EQ(FileIO::readStream(ends[0], 1000), std::string(1000, 'c'));
  ::close(ends[0]);

  // A stream without end ends at the cap.
  const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  EXPECT_EQ(refusedRead([&] { FileIO::readStream(zero, std::uint64_t{1} << 20); }).refusal, ReadRefusal::tooLarge);
  ::close(zero);
}

TEST_F(FileIOTest, MoveNoReplaceMovesFilesAndFoldersButNeverOverwrites) {
  put(folder / "a", "first");
  put(folder / "b", "second");
  FileError taken = failure([&] { FileIO::moveNoReplace(folder / "a", folder / "b"); });
  EXPECT_EQ(taken.code, EEXIST);
  EXPECT_EQ(FileIO::readFile(folder / "a"), "first");
  EXPECT_EQ(FileIO::readFile(folder / "b"), "second");

  FileIO::moveNoReplace(folder / "a", folder / "c");
  EXPECT_EQ(FileIO::readFile(folder / "c"), "first");
  EXPECT_EQ(entries(folder), (std::set<std::string>{"b", "c"}));

  fs::create_directory(folder / "dir");
  put(folder / "dir" / "inside", "x");
  EXPECT_EQ(failure([&] { FileIO::moveNoReplace(folder / "dir", folder / "b"); }).code, EEXIST);
  fs::create_directory(folder / "empty");
  EXPECT_EQ(failure([&] { FileIO::moveNoReplace(folder / "dir", folder / "empty"); }).code, EEXIST);
  FileIO::moveNoReplace(folder / "dir", folder / "moved");
  EXPECT_EQ(FileIO::readFile(folder / "moved" / "inside"), "x");

  EXPECT_EQ(failure([&] { FileIO::moveNoReplace(folder / "absent", folder / "d"); }).code, ENOENT);
}

TEST_F(FileIOTest, MovingAsideAsDamagedTakesTheFirstFreeNameAndNeverReplaces) {
  put(folder / "A.json", "first");
  ASSERT_TRUE(FileIO::moveAsideAsDamaged(folder / "A.json"));
  put(folder / "A.json", "second");
  ASSERT_TRUE(FileIO::moveAsideAsDamaged(folder / "A.json"));
  EXPECT_EQ(entries(folder), (std::set<std::string>{"A.json.damaged", "A.json.damaged-2"}));
  EXPECT_EQ(FileIO::readFile(folder / "A.json.damaged"), "first");
  EXPECT_EQ(FileIO::readFile(folder / "A.json.damaged-2"), "second");

  for (int n = 3; n <= 99; ++n) put(folder / ("A.json.damaged-" + std::to_string(n)), "taken");
  put(folder / "A.json", "third");
  EXPECT_FALSE(FileIO::moveAsideAsDamaged(folder / "A.json"));
  EXPECT_EQ(FileIO::readFile(folder / "A.json"), "third");
  EXPECT_FALSE(FileIO::moveAsideAsDamaged(folder / "missing.json"));
}

// Files written together take their names only once all of them are written; a failure at any
// step, in any of the files, leaves every path as it was (the files there, and nothing where
// there was nothing) and no hidden file behind. Two of three targets hold yesterday's files.
TEST_F(FileIOTest, FilesWrittenTogetherAllTakeTheirNamesOrNoneDoes) {
  struct Case {
    std::string label;
    std::string blocked;  // made a folder instead of a file
    FileIO::FailureStep failure = FileIO::FailureStep::none;
    std::string readOnly;  // a file its owner made read-only
  };
  const Case cases[] = {
      {"the first blocked", "a.fnt", FileIO::FailureStep::none, ""},
      {"the last blocked", "c.png", FileIO::FailureStep::none, ""},
      {"the disk fails writing the last", "", FileIO::FailureStep::write, ""},
      {"the disk fails flushing the last", "", FileIO::FailureStep::sync, ""},
      {"the last name cannot be given", "", FileIO::FailureStep::rename, ""},
      {"a read-only file among them", "", FileIO::FailureStep::none, "b.png"},
  };
  const auto contents = [this] {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      found[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : FileIO::readFile(entry.path());
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder);
    fs::create_directories(folder);
    put(folder / "a.fnt", "yesterday's table");
    put(folder / "b.png", "yesterday's page");
    if (!c.blocked.empty()) {
      fs::remove(folder / c.blocked);
      fs::create_directories(folder / c.blocked);
    }
    if (!c.readOnly.empty()) fs::permissions(folder / c.readOnly, fs::perms::owner_read);
    const std::map<std::string, std::string> before = contents();
    FileIO::failNextWriteForTesting(c.failure);
    const FileError error = failure([&] {
      FileIO::writeTogether({{folder / "a.fnt", "today's table"}, {folder / "b.png", "today's page"}, {folder / "c.png", "new"}});
    });
    EXPECT_EQ(contents(), before);
    if (!c.blocked.empty()) {
      EXPECT_EQ(std::string(error.what()),
                "\u201C" + (folder / c.blocked).string() + "\u201D is a folder, not a file; nothing was written.");
    }
    if (!c.readOnly.empty())
      EXPECT_EQ(std::string(error.what()), "\u201C" + (folder / c.readOnly).string() + "\u201D is read-only; nothing was written.");
  }

  // Without a failure every file has its new bytes, and a replaced file keeps its permissions.
  fs::remove_all(folder);
  fs::create_directories(folder);
  put(folder / "a.fnt", "yesterday's table");
  fs::permissions(folder / "a.fnt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  FileIO::writeTogether({{folder / "a.fnt", "today's table"}, {folder / "b.png", "today's page"}});
  EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"a.fnt", "today's table"}, {"b.png", "today's page"}}));
  EXPECT_EQ(permissions(folder / "a.fnt"), 0640u);
}

namespace {

// Where the writer of the next group stops for good, and whom it tells (in a child process).
std::size_t stopAfterNames = 0;
int stoppedPipe = -1;

void stopForGood(std::size_t named) {
  if (named != stopAfterNames) return;
  const char stopped = 's';
  [[maybe_unused]] ssize_t told = ::write(stoppedPipe, &stopped, 1);
  for (;;) ::pause();
}

// Writes the files together in a child process, which is killed (SIGKILL) once that many of them
// have taken their names; whether it got that far.
bool killWriterAfterNames(std::size_t names, const std::vector<FileIO::FileToWrite>& files) {
  int stopped[2];
  if (::pipe2(stopped, O_CLOEXEC) != 0) return false;
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(stopped[0]);
    stopAfterNames = names;
    stoppedPipe = stopped[1];
    FileIO::setGroupStepCallForTesting(stopForGood);
    try {
      FileIO::writeTogether(files);
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(stopped[1]);
  char heard = 0;
  const bool stoppedThere = ::read(stopped[0], &heard, 1) == 1;
  ::close(stopped[0]);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  return stoppedThere;
}

}  // namespace

// A writer killed (SIGKILL) while files written together take their names: after 0 to all 3 of
// them. The next write into that folder, of files together or of one file, settles the group:
// every target holds its old file (or none) where the group had not taken all its names, its new
// one where it had, and no hidden file is left beside them.
TEST_F(FileIOTest, FilesWrittenTogetherByAKilledWriterAreAllNewOrAllOldAfterTheNextWriteThere) {
  struct Case {
    std::size_t killedAfter;  // names given
    bool nextTogether;        // the next write: files together, or one file
    bool allNew;
  };
  const Case cases[] = {{0, true, false}, {1, false, false}, {2, true, false}, {3, false, true}, {1, true, false}, {3, true, true}};
  const auto contents = [this] {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found[entry.path().filename().string()] = FileIO::readFile(entry.path());
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "killed after " << c.killedAfter << (c.nextTogether ? ", files together" : ", one file"));
    fs::remove_all(folder);
    fs::create_directories(folder);
    put(folder / "a.fnt", "yesterday's table");
    put(folder / "b.png", "yesterday's page");
    ASSERT_TRUE(killWriterAfterNames(c.killedAfter,
                                     {{folder / "a.fnt", "today's table"}, {folder / "b.png", "today's page"}, {folder / "c.png", "new"}}));
    const std::map<std::string, std::string> left = contents();
    // The kill left the hidden files (the new ones, and the old ones swapped out) and the journal.
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& entry) { return entry.first.ends_with(".tmp-kadrill"); }),
              c.killedAfter == 3 ? 2 : 3);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& entry) { return entry.first.ends_with(".journal"); }), 1);

    if (c.nextTogether)
      FileIO::writeTogether({{folder / "d.txt", "next"}});
    else
      FileIO::writeAtomically(folder / "d.txt", "next");
    const std::map<std::string, std::string> expected =
        c.allNew
            ? std::map<std::string, std::string>{{"a.fnt", "today's table"}, {"b.png", "today's page"}, {"c.png", "new"}, {"d.txt", "next"}}
            : std::map<std::string, std::string>{{"a.fnt", "yesterday's table"}, {"b.png", "yesterday's page"}, {"d.txt", "next"}};
    EXPECT_EQ(contents(), expected);
  }
}

// A group over two folders, its writer killed after one name or after all three: each folder
// holds a journal of the group, and the next write into each settles its own files the same way
// (all old, or all new). A journal put into a folder, naming a file of another folder, renames
// or removes nothing there.
TEST_F(FileIOTest, EachFolderOfAGroupIsSettledByItsOwnJournalAndNoJournalSpeaksForAnother) {
  const fs::path pages = folder / "pages";
  const auto contents = [](const fs::path& in) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(in))
      if (entry.is_regular_file()) found[entry.path().filename().string()] = FileIO::readFile(entry.path());
    return found;
  };
  struct Case {
    std::size_t killedAfter;
    bool allNew;
  };
  for (const Case& c : {Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE(testing::Message() << "killed after " << c.killedAfter);
    fs::remove_all(folder);
    fs::create_directories(pages);
    put(folder / "a.fnt", "yesterday's table");
    put(pages / "b.png", "yesterday's page");
    ASSERT_TRUE(killWriterAfterNames(c.killedAfter,
                                     {{folder / "a.fnt", "today's table"}, {pages / "b.png", "today's page"}, {pages / "c.png", "new"}}));

    FileIO::writeAtomically(folder / "d.txt", "next");
    FileIO::writeAtomically(pages / "d.txt", "next");
    EXPECT_EQ(contents(folder), c.allNew ? (std::map<std::string, std::string>{{"a.fnt", "today's table"}, {"d.txt", "next"}})
                                         : (std::map<std::string, std::string>{{"a.fnt", "yesterday's table"}, {"d.txt", "next"}}));
    EXPECT_EQ(contents(pages), c.allNew
                                   ? (std::map<std::string, std::string>{{"b.png", "today's page"}, {"c.png", "new"}, {"d.txt", "next"}})
                                   : (std::map<std::string, std::string>{{"b.png", "yesterday's page"}, {"d.txt", "next"}}));
  }

  // A journal naming a file of the other folder as one the group made, as its own or not.
  const auto hex = [](const std::string& bytes) {
    std::string text;
    for (const unsigned char byte : bytes) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 0xF];
    return text;
  };
  fs::remove_all(folder);
  fs::create_directories(pages);
  put(pages / "precious.txt", "keep me");
  struct stat precious {};
  ASSERT_EQ(::stat((pages / "precious.txt").c_str(), &precious), 0);
  std::string journal = "kadrill-group 1\n";
  for (const char* where : {"h", "e"}) {
    journal += std::string("m ") + where + " " + std::to_string(precious.st_dev) + " " + std::to_string(precious.st_ino) + " 0 " +
               hex(pages.string()) + " " + hex("precious.txt") + " " + hex(".precious.txt.1.tmp-kadrill") + "\n";
  }
  put(folder / ".kadrill-group-1.journal", journal + "end\n");
  FileIO::writeAtomically(folder / "d.txt", "next");
  EXPECT_EQ(contents(pages), (std::map<std::string, std::string>{{"precious.txt", "keep me"}}));
  EXPECT_EQ(contents(folder), (std::map<std::string, std::string>{{"d.txt", "next"}}));
}
