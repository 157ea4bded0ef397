// A `kadrill` process killed at any moment while it rewrites a document leaves the old document
// or the new one on disk, never a broken file: each run starts from the same old file, the
// process is killed with SIGKILL after a random delay, and what is left is read back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/scratch_folder.h"
#include "model/cli_error.h"
#include "model/document_file.h"
#include "process_runner.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The document with the stamp of writing taken from `stamp`, so that two writes compare by content.
PixelFontDocument withStamp(PixelFontDocument document, const PixelFontDocument& stamp) {
  document.modifiedAt = stamp.modifiedAt;
  return document;
}

TEST(CrashSafety, AKilledRewriteLeavesTheOldOrTheNewDocument) {
  const kadrill::test_support::ScratchFolder scratch("kadrill-crash");
  const fs::path& folder = scratch.path();
  fs::path file = folder / "Hall.json";

  // A large document (the starter letters on the biggest grid), so that writing it takes a while.
  auto created =
      testing::runProcess({testing::kadrillBinary, "new", file.string(), "--name", "Hall", "--width", "48", "--height", "48", "--starter"});
  ASSERT_EQ(created.status, 0) << created.err;
  const std::string oldBytes = readFile(file);
  const PixelFontDocument oldDocument = DocumentFile::decode(oldBytes, "Hall.json");
  const std::vector<std::string> rewrite = {testing::kadrillBinary, "transform", file.string(), "flipHorizontal"};

  // One whole run gives the new document and the time a run takes.
  auto began = Clock::now();
  auto finished = testing::runProcess(rewrite);
  auto runTime = Clock::now() - began;
  ASSERT_EQ(finished.status, 0) << finished.err;
  const PixelFontDocument newDocument = DocumentFile::decode(readFile(file), "Hall.json");
  ASSERT_FALSE(withStamp(newDocument, oldDocument) == oldDocument) << "the rewrite must change the document";

  auto runMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
  std::mt19937 random(20261212);
  std::uniform_int_distribution<long> delay(0, 2 * runMicroseconds);
  int killed = 0, sawOld = 0, sawNew = 0;
  const int rounds = 150;
  const auto deadline = Clock::now() + std::chrono::seconds(40);
  int round = 0;
  for (; round < rounds && Clock::now() < deadline; ++round) {
    writeFile(file, oldBytes);
    pid_t pid = testing::startQuietly(rewrite);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;

    std::string left = readFile(file);
    std::optional<PixelFontDocument> found;
    try {
      found = DocumentFile::decode(left, "Hall.json");
    } catch (const CLIError& error) {
      FAIL() << "round " << round << ": the file is broken (" << error.message << "), " << left.size() << " bytes";
    }
    if (*found == oldDocument) {
      ++sawOld;
    } else if (withStamp(*found, newDocument) == newDocument) {
      ++sawNew;
    } else {
      FAIL() << "round " << round << ": the file holds neither the old nor the new document";
    }
  }
  // The delays spread over twice the time of a run: some processes died before writing, some after.
  EXPECT_GT(killed, 0);
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
  RecordProperty("rounds", round);
  RecordProperty("killed", killed);
  RecordProperty("old", sawOld);
  RecordProperty("new", sawNew);
}

}  // namespace
}  // namespace kadrill
