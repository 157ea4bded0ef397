// The library store (real files, its save thread and background pool, its folder watcher) while
// two `kadrill set` loops and one `kadrill mcp` server write the same font file, in both orders
// of start, and once more with every process on one core: every write reported as done ends in
// the file (or in a version), no reader ever finds the file half-written, and the store ends on
// the file's last state.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "../support/address_sanitizer.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/save_worker.h"
#include "library/settings.h"
#include "model/character_key.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/unicode.h"
#include "runtime/qt_scheduler.h"
#include "test_support.h"

extern char** environ;

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const std::string kadrill = KADRILL_BINARY_DIR "/src/tool/kadrill";

// A child process with its standard input and output as pipes the test reads without waiting.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    closeInput();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  void send(const std::string& text) {
    for (std::size_t written = 0; written < text.size();) {
      const ssize_t n = ::write(in_, text.data() + written, text.size() - written);
      if (n <= 0) return;
      written += static_cast<std::size_t>(n);
    }
  }
  void closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  // The whole lines that came since the last call.
  std::vector<std::string> lines() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) ended_ = true;  // the output is closed: the process has ended
      break;
    }
    std::vector<std::string> whole;
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      whole.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
    return whole;
  }
  bool ended() const { return ended_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  bool ended_ = false;
};

// The character of one write: each writer draws its own glyphs, from its own private-use block.
std::string keyOf(int writer, int write) { return Unicode::fromScalar(static_cast<char32_t>(0xE000 + writer * 0x100 + write)); }

class StoreBesideWriters : public ::testing::Test {
 protected:
  void SetUp() override { test_support::application(); }

  struct Run {
    bool toolsFirst;
    bool oneCore;
  };
  void run(const Run& how) {
    const ChildrenWithoutLeakSearch quicker;
    test_support::TemporaryFolder folder;
    QtScheduler scheduler;
    Settings settings{std::make_unique<MemorySettingsStorage>()};
    FontVersionStore history(folder.path() / "KadrillVersionen", 300, scheduler);
    auto store = std::make_unique<FontStore>(folder.path() / "KadrillFonts", false, scheduler, settings);
    store->setSaveWorker(std::make_unique<ThreadSaveWorker>());
    store->setHistory(&history);
    const Uuid id = store->createFont("Beside", 8, 11, 2).id;
    store->flushPendingSaves();
    const fs::path file = store->directory() / (id.string() + ".json");
    ASSERT_TRUE(fs::exists(file));

    constexpr int writesEach = 20;
    std::set<std::string> reported;  // every write a writer said it stored, and every click here
    std::vector<std::unique_ptr<Child>> writers;
    auto startWriters = [&] {
      for (int writer = 1; writer <= 2; ++writer) {
        std::string script;
        for (int write = 0; write < writesEach; ++write)
          script += "printf '#.#\\n.#.\\n' | '" + kadrill + "' set '" + file.string() + "' '" + keyOf(writer, write) + "'\n";
        writers.push_back(std::make_unique<Child>(std::vector<std::string>{"/bin/sh", "-c", script}));
      }
      auto server = std::make_unique<Child>(std::vector<std::string>{kadrill, "mcp"});
      std::string calls;
      for (int write = 0; write < writesEach; ++write) {
        Json::Value call = {
            {"jsonrpc", "2.0"},
            {"id", write},
            {"method", "tools/call"},
            {"params",
             {{"name", "set_glyph"}, {"arguments", {{"path", file.string()}, {"character", keyOf(3, write)}, {"ink", "##\n##"}}}}}};
        calls += call.dump() + "\n";
      }
      server->send(calls);
      server->closeInput();
      writers.push_back(std::move(server));
    };
    int clicks = 0;
    auto click = [&] {
      PixelFontDocument font = *store->fontWithID(id);
      PixelGrid grid(8, 11);
      grid.setInk(true, clicks % 8, 1 + clicks % 9);
      font.setGlyph(grid, keyOf(0, clicks));
      store->update(font);
      reported.insert(keyOf(0, clicks));
      ++clicks;
    };
    std::vector<std::string> halfWritten;
    auto readerLooks = [&] {
      try {
        DocumentFileCoding::shared().decode(FileIO::readFile(file), "file");
      } catch (const std::exception& failure) {
        halfWritten.push_back(failure.what());
      }
    };

    if (how.toolsFirst) {
      startWriters();
    } else {
      for (int i = 0; i < 5; ++i) click();
      startWriters();
    }
    // One click here for each write another program reports: the two sides interleave as they
    // go, however fast or slow this machine is.
    for (QDeadlineTimer patience(120000); !patience.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      bool allEnded = true;
      for (auto& writer : writers) {
        for (const std::string& line : writer->lines()) {
          if (line.find("pixels set") != std::string::npos) {
            reported.insert(line.substr(0, line.find(':')));
          } else if (line.starts_with("{")) {
            const Json::Value answer = Json::Value::parse(line);
            if (answer.contains("result") && !answer["result"].contains("isError")) reported.insert(keyOf(3, answer["id"].get<int>()));
          }
          click();
          readerLooks();
        }
        allEnded = allEnded && writer->ended();
      }
      if (allEnded) break;
    }
    writers.clear();
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(3 * writesEach + clicks)) << "a writer failed";

    // The store settles on the file's last state by itself.
    PixelFontDocument onDisk = *store->fontWithID(id);
    for (QDeadlineTimer patience(60000); !patience.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (store->hasPendingSave(id)) continue;
      onDisk = DocumentFileCoding::shared().decode(FileIO::readFile(file), "file");
      if (onDisk == *store->fontWithID(id)) break;
    }
    EXPECT_EQ(*store->fontWithID(id), onDisk);
    EXPECT_TRUE(halfWritten.empty()) << halfWritten.front();
    EXPECT_TRUE(store->unreadableFiles().empty());
    EXPECT_TRUE(store->saveFailures().empty());
    for (const auto& entry : fs::directory_iterator(store->directory()))
      EXPECT_EQ(entry.path().filename(), file.filename()) << "left beside the font";

    // Every write reported as done is in the file, or in a version of the font. Writers of
    // different glyphs never needed one.
    for (const FontVersion& version : history.versionsOf(id))
      EXPECT_FALSE(version.note.starts_with(FontStore::beforeOutsideChangeNote)) << version.note;
    std::set<std::string> kept;
    for (const auto& [key, grid] : onDisk.glyphs) kept.insert(key);
    for (const FontVersion& version : history.versionsOf(id)) {
      if (const auto document = history.document(version)) {
        for (const auto& [key, grid] : document->glyphs) kept.insert(key);
      }
    }
    std::vector<std::string> lost;
    for (const std::string& key : reported)
      if (!kept.contains(CharacterKey::normalized(key))) lost.push_back(Unicode::codePointNames(key));
    EXPECT_TRUE(lost.empty()) << lost.size() << " lost, the first " << lost.front();
    store.reset();
  }
};

TEST_F(StoreBesideWriters, EveryReportedWriteIsKeptInEitherOrderOfStart) {
  for (bool toolsFirst : {false, true}) {
    SCOPED_TRACE(toolsFirst ? "the tools start first" : "the app edits first");
    run({toolsFirst, false});
  }
}

TEST_F(StoreBesideWriters, EveryReportedWriteIsKeptOnOneCore) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  // Every thread of this process and every process it starts from now on shares the one core.
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  for (bool toolsFirst : {false, true}) {
    SCOPED_TRACE(toolsFirst ? "the tools start first" : "the app edits first");
    run({toolsFirst, true});
  }
  ::sched_setaffinity(0, sizeof all, &all);
}

}  // namespace
