// Saves off the main thread: the order of one font's writes, the newest winning, outcomes on the
// main thread, quitting with edits under way, and a store that goes while a save runs.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "../support/font_store_internals.h"
#include "../support/lock_holder.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/save_worker.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// A gate the main thread opens; a worker that reaches it waits until it is open.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
};

// The library's own coding, noting the name of every document it encodes and the thread it ran
// on. Encodings off the main thread wait at the gate first.
class GatedCoding final : public FontFileCoding {
 public:
  PixelFontDocument decode(std::string_view bytes, const std::string& name) const override {
    return DocumentFileCoding::shared().decode(bytes, name);
  }
  std::string encode(const PixelFontDocument& document) const override {
    if (std::this_thread::get_id() != mainThread_) gate.pass();
    std::lock_guard lock(mutex_);
    encoded_.push_back(document.name);
    threads_.push_back(std::this_thread::get_id());
    return DocumentFileCoding::shared().encode(document);
  }
  std::optional<Salvage> salvage(std::string_view, const std::string&) const override { return std::nullopt; }

  std::vector<std::string> encoded() const {
    std::lock_guard lock(mutex_);
    return encoded_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    encoded_.clear();
    threads_.clear();
  }
  mutable Gate gate;

 private:
  const std::thread::id mainThread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  mutable std::vector<std::string> encoded_;
  mutable std::vector<std::thread::id> threads_;
};

// A worker the test runs by hand: a job runs when the test says, or when the store waits for
// it; the `done`s of the jobs that ran wait for deliver().
class ManualSaveWorker final : public SaveWorker {
 public:
  JobId run(Job job, Done done) override {
    jobs_.push_back({++given_, std::move(job), std::move(done)});
    return given_;
  }
  void waitFor(JobId id) override {
    while (!jobs_.empty() && jobs_.front().id <= id) runNext();
  }
  bool runNext() {
    if (jobs_.empty()) return false;
    Entry entry = std::move(jobs_.front());
    jobs_.pop_front();
    entry.job();
    ready_.push_back(std::move(entry.done));
    return true;
  }
  void deliver() {
    while (!ready_.empty()) {
      Done done = std::move(ready_.front());
      ready_.pop_front();
      done();
    }
  }
  std::size_t waitingJobs() const { return jobs_.size(); }

 private:
  struct Entry {
    JobId id;
    Job job;
    Done done;
  };
  JobId given_ = 0;
  std::deque<Entry> jobs_;
  std::deque<Done> ready_;
};

// The store's real worker, with the gate opened whenever the store waits for a job or lets the
// worker go: a job held at the gate is then certainly under way at that moment.
class OpeningWorker final : public SaveWorker {
 public:
  explicit OpeningWorker(Gate& gate) : gate_(gate) {}
  ~OpeningWorker() override { gate_.open(); }
  JobId run(Job job, Done done) override { return inner_.run(std::move(job), std::move(done)); }
  void waitFor(JobId id) override {
    ++waits;
    gate_.open();
    inner_.waitFor(id);
  }
  int waits = 0;

 private:
  Gate& gate_;
  ThreadSaveWorker inner_;
};

class FontStoreSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::application();
    library = folder.path() / "KadrillFonts";
  }
  void TearDown() override { FileIO::failNextWriteForTesting(FileIO::FailureStep::none); }

  FontStore& open(std::unique_ptr<SaveWorker> worker) {
    store = std::make_unique<FontStore>(library, false, scheduler, settings, coding);
    store->setSaveWorker(std::move(worker));
    return *store;
  }
  ManualSaveWorker& openManual() {
    auto worker = std::make_unique<ManualSaveWorker>();
    ManualSaveWorker& kept = *worker;
    open(std::move(worker));
    return kept;
  }
  OpeningWorker& openThreaded() {
    auto worker = std::make_unique<OpeningWorker>(coding.gate);
    OpeningWorker& kept = *worker;
    open(std::move(worker));
    return kept;
  }
  // A font already on disk, so that the tests begin with nothing under way.
  PixelFontDocument created(const std::string& name) {
    PixelFontDocument font = store->createFont(name, 8, 11, 2);
    store->flushPendingSaves();
    coding.clear();
    return font;
  }
  void commit(PixelFontDocument& font, const std::string& name) {
    font.name = name;
    store->update(font);
  }
  std::string onDisk(const Uuid& id) const {
    std::ifstream in(library / (id.string() + ".json"), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return in ? coding.decode(out.str(), "x").name : std::string("(none)");
  }
  // Runs the event loop until the signal has come `count` times (a bound keeps a fault from
  // hanging the run; nothing waits when the signals come).
  template <class Signal>
  int waitForSignals(Signal signal, int count) {
    int seen = 0;
    QEventLoop loop;
    QObject::connect(store.get(), signal, &loop, [&] {
      if (++seen >= count) loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (seen < count) loop.exec();
    return seen;
  }

  test_support::TemporaryFolder folder;
  fs::path library;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  GatedCoding coding;
  std::unique_ptr<FontStore> store;
};

TEST_F(FontStoreSavingTest, WritesOfOneFontLandInOrderAndOnlyTheNewestWaitingStateIsWritten) {
  ManualSaveWorker& worker = openManual();
  PixelFontDocument font = store->createFont("Font", 8, 11, 2);
  worker.runNext();
  worker.deliver();
  coding.clear();

  commit(font, "A");
  scheduler.advance(0.4);  // A is handed to the worker
  commit(font, "B");
  scheduler.advance(0.4);  // B waits for A
  commit(font, "C");
  scheduler.advance(0.4);  // C takes B's place
  EXPECT_EQ(worker.waitingJobs(), 1u);
  EXPECT_TRUE(store->pendingPersists().empty());

  worker.runNext();
  EXPECT_EQ(onDisk(font.id), "A");
  EXPECT_EQ(worker.waitingJobs(), 0u);  // C starts only once A's outcome is in
  worker.deliver();
  ASSERT_EQ(worker.waitingJobs(), 1u);
  worker.runNext();
  worker.deliver();
  EXPECT_EQ(coding.encoded(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(onDisk(font.id), "C");
  EXPECT_EQ(worker.waitingJobs(), 0u);
}

TEST_F(FontStoreSavingTest, WritingNowOrDeletingWaitsForTheSaveUnderWayAndNothingOlderLandsAfter) {
  ManualSaveWorker& worker = openManual();
  PixelFontDocument kept = store->createFont("Kept", 8, 11, 2);
  PixelFontDocument gone = store->createFont("Gone", 8, 11, 2);
  while (worker.runNext()) worker.deliver();
  coding.clear();

  commit(kept, "Kept A");
  commit(gone, "Gone A");
  scheduler.advance(0.4);
  commit(kept, "Kept B");
  scheduler.advance(0.4);  // Kept B waits behind Kept A
  ASSERT_EQ(worker.waitingJobs(), 2u);

  store->deleteFont(gone);  // its save under way lands first, then every file of it goes
  EXPECT_FALSE(fs::exists(library / (gone.id.string() + ".json")));
  kept.name = "Kept C";
  FontStoreInternals::saver(*store).persist(kept);  // the save under way first, then this; Kept B is never written
  EXPECT_EQ(onDisk(kept.id), "Kept C");
  worker.deliver();
  while (worker.runNext()) worker.deliver();
  EXPECT_EQ(onDisk(kept.id), "Kept C");
  EXPECT_FALSE(fs::exists(library / (gone.id.string() + ".json")));
  EXPECT_EQ(coding.encoded(), (std::vector<std::string>{"Kept A", "Gone A", "Kept C"}));
}

TEST_F(FontStoreSavingTest, AFailedWriteOnTheWorkerIsReportedOnTheMainThread) {
  openThreaded();
  PixelFontDocument font = created("Grotesk");

  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  commit(font, "Grotesk Bold");
  std::vector<bool> onMainThread;
  QObject::connect(store.get(), &FontStore::saveFailuresChanged,
                   [&] { onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread()); });
  scheduler.advance(0.4);
  EXPECT_TRUE(store->saveFailures().empty());  // the outcome comes back later
  ASSERT_EQ(waitForSignals(&FontStore::saveFailuresChanged, 1), 1);
  EXPECT_EQ(onMainThread, std::vector<bool>{true});
  ASSERT_EQ(coding.threads().size(), 1u);
  EXPECT_NE(coding.threads()[0], std::this_thread::get_id());
  ASSERT_EQ(store->saveFailures().count(font.id), 1u);
  EXPECT_EQ(store->saveFailures().at(font.id).name, "Grotesk Bold");
  EXPECT_EQ(onDisk(font.id), "Grotesk");
}

TEST_F(FontStoreSavingTest, OnTheWorkerTheNewestStateWinsOverOnesWaiting) {
  openThreaded();
  PixelFontDocument font = created("Font");

  coding.gate.close();
  commit(font, "A");
  scheduler.advance(0.4);  // A is held at the gate, under way
  for (const char* name : {"B", "C", "D"}) {
    commit(font, name);
    scheduler.advance(0.4);
  }
  coding.gate.open();
  ASSERT_EQ(waitForSignals(&FontStore::saveEnded, 2), 2);  // A's outcome, then D's
  EXPECT_EQ(coding.encoded(), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(onDisk(font.id), "D");
  EXPECT_TRUE(store->saveFailures().empty());
}

TEST_F(FontStoreSavingTest, QuittingWritesTheLastEditBeforeFlushReturns) {
  OpeningWorker& worker = openThreaded();
  PixelFontDocument waiting = created("Waiting");
  PixelFontDocument debounced = created("Debounced");
  PixelFontDocument other = created("Other");

  coding.gate.close();
  commit(waiting, "Waiting A");
  commit(other, "Other A");
  scheduler.advance(0.4);  // both held at the gate
  commit(waiting, "Waiting B");
  scheduler.advance(0.4);            // waits behind Waiting A
  commit(debounced, "Debounced A");  // still in its quiet moment

  store->flushPendingSaves();
  EXPECT_GE(worker.waits, 1);
  EXPECT_EQ(onDisk(waiting.id), "Waiting B");
  EXPECT_EQ(onDisk(debounced.id), "Debounced A");
  EXPECT_EQ(onDisk(other.id), "Other A");
  EXPECT_TRUE(store->pendingPersists().empty());

  // The outcomes still on their way change nothing on disk.
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(onDisk(waiting.id), "Waiting B");
  const std::vector<std::string> encoded = coding.encoded();
  EXPECT_EQ(std::count(encoded.begin(), encoded.end(), "Waiting A"), 1);
  EXPECT_EQ(std::count(encoded.begin(), encoded.end(), "Waiting B"), 1);
}

TEST_F(FontStoreSavingTest, AStoreThatGoesWhileASaveRunsEndsTheSaveWholeAndDropsItsOutcome) {
  openThreaded();
  PixelFontDocument font = created("Font");
  int outcomes = 0;
  QObject::connect(store.get(), &FontStore::saveEnded, [&] { ++outcomes; });

  coding.gate.close();
  commit(font, "Last");
  scheduler.advance(0.4);  // held at the gate until the store goes
  commit(font, "Never");   // pending: a store that goes without a flush drops it
  store.reset();

  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(outcomes, 0);
  EXPECT_EQ(onDisk(font.id), "Last");
  for (const auto& entry : fs::directory_iterator(library))  // no temporary file left behind
    EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
}

// Quitting while another program (flock(1), a process of its own) holds a font's file: the store
// names the font, its save waits for the lock on the save thread while the calling thread goes on,
// and lands once the program lets go. A user who quits without waiting stops every wait for a
// lock: the save under way gives up and the font is reported unsaved.
TEST_F(FontStoreSavingTest, ASaveThatWaitsForAnotherProgramsLockWaitsOnTheSaveThread) {
  openThreaded();
  coding.gate.open();
  PixelFontDocument font = created("Font");
  const fs::path file = library / (font.id.string() + ".json");
  EXPECT_TRUE(store->unsavedFonts().empty());
  {
    test_support::LockHolder holder(file);
    ASSERT_TRUE(FileIO::FileLock::heldByAnother(file));
    commit(font, "Edited");
    EXPECT_EQ(store->unsavedFonts(), std::vector<Uuid>{font.id});
    EXPECT_EQ(store->unsavedFontsLockedByOthers(), std::vector<Uuid>{font.id});
    store->saveUnsavedInBackground();
    EXPECT_TRUE(store->pendingPersists().empty());
    EXPECT_EQ(onDisk(font.id), "Font");  // back here while the save waits for the lock
    EXPECT_EQ(store->unsavedFonts(), std::vector<Uuid>{font.id});
    holder.release();
    ASSERT_EQ(waitForSignals(&FontStore::saveEnded, 1), 1);
  }
  EXPECT_EQ(onDisk(font.id), "Edited");
  EXPECT_TRUE(store->unsavedFonts().empty());
  EXPECT_TRUE(store->saveFailures().empty());

  test_support::LockHolder holder(file);
  commit(font, "Left unsaved");
  store->saveUnsavedInBackground();
  store->stopWaitingForLocks();
  store->flushPendingSaves();
  EXPECT_EQ(onDisk(font.id), "Edited");
  EXPECT_EQ(store->unsavedFonts(), std::vector<Uuid>{font.id});
  ASSERT_TRUE(store->saveFailures().contains(font.id));
}

}  // namespace
