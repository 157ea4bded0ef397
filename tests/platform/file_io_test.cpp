#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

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

TEST_F(FileIOTest, TheTemporaryFileIsAHiddenSiblingNeverNamedJson) {
  int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  for (int i = 0; i < 20; ++i) FileIO::writeAtomically(folder / "font.json", "{}");

  alignas(inotify_event) char buffer[65536];
  ssize_t length = ::read(watch, buffer, sizeof buffer);
  ::close(watch);
  ASSERT_GT(length, 0);
  int created = 0;
  for (ssize_t offset = 0; offset < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    const std::string name = event->name;
    EXPECT_EQ(name.rfind(".font.json.tmp-", 0), 0u) << name;
    EXPECT_FALSE(name.ends_with(".json")) << name;
    ++created;
    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_EQ(created, 20);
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

TEST_F(FileIOTest, ReadFileReportsMissingFilesAndFolders) {
  EXPECT_EQ(failure([&] { FileIO::readFile(folder / "absent.json"); }).code, ENOENT);
  EXPECT_EQ(failure([&] { FileIO::readFile(folder); }).code, EISDIR);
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
