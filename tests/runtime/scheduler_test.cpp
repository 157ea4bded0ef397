#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/debouncer.h"
#include "runtime/lifetime_token.h"
#include "runtime/manual_scheduler.h"
#include "runtime/qt_scheduler.h"

using namespace kadrill;

namespace {

TEST(ManualSchedulerTest, RunsDueWorkInOrderOfTimeThenPosting) {
  ManualScheduler scheduler;
  std::vector<std::string> ran;
  scheduler.postAfter(0.5, [&] { ran.push_back("b@" + std::to_string(scheduler.now())); });
  scheduler.postAfter(0.2, [&] { ran.push_back("a@" + std::to_string(scheduler.now())); });
  scheduler.postAfter(0.5, [&] { ran.push_back("c@" + std::to_string(scheduler.now())); });
  scheduler.post([&] { ran.push_back("now@" + std::to_string(scheduler.now())); });

  scheduler.advance(0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"now@0.000000"}));
  scheduler.advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now@0.000000", "a@0.200000", "b@0.500000", "c@0.500000"}));
  EXPECT_DOUBLE_EQ(scheduler.now(), 1.1);
  EXPECT_EQ(scheduler.waitingTasks(), 0u);
}

TEST(ManualSchedulerTest, WorkPostedWhileRunningRunsWhenItFallsDueWithinTheStep) {
  ManualScheduler scheduler;
  std::vector<double> ran;
  scheduler.postAfter(0.3, [&] {
    ran.push_back(scheduler.now());
    scheduler.postAfter(0.3, [&] { ran.push_back(scheduler.now()); });
    scheduler.postAfter(5, [&] { ran.push_back(scheduler.now()); });
  });
  scheduler.advance(1);
  EXPECT_EQ(ran, (std::vector<double>{0.3, 0.6}));
  EXPECT_EQ(scheduler.waitingTasks(), 1u);
}

TEST(ManualSchedulerTest, CancelledWorkNeverRuns) {
  ManualScheduler scheduler;
  int ran = 0;
  auto first = scheduler.postAfter(0.4, [&] { ran += 1; });
  scheduler.postAfter(0.4, [&] { ran += 10; });
  scheduler.cancel(first);
  scheduler.cancel(first);  // twice: ignored
  scheduler.cancel(12345);  // unknown: ignored
  scheduler.advance(1);
  EXPECT_EQ(ran, 10);
}

struct WorkOwner {
  std::vector<std::string> heard;
  LifetimeToken<WorkOwner> lifetime{*this};
};

TEST(ManualSchedulerTest, BackgroundWorkWaitsForItsStepAndDeliversOnTheNextAdvance) {
  ManualScheduler scheduler;
  WorkOwner owner;
  std::vector<int> delivered;
  bool worked = false;
  scheduler.runInBackground(
      owner.lifetime,
      [&] {
        worked = true;
        return 42;
      },
      [&](BackgroundResult<int> result) { delivered.push_back(*result); });
  scheduler.runInBackground(
      owner.lifetime, [] {}, [&](BackgroundResult<void>) { delivered.push_back(-1); });

  scheduler.advance(10);
  EXPECT_FALSE(worked);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 2u);

  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  EXPECT_TRUE(worked);
  EXPECT_TRUE(delivered.empty());  // the result travels to the main thread like posted work
  scheduler.advance(0);
  EXPECT_EQ(delivered, (std::vector<int>{42}));

  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  EXPECT_FALSE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  EXPECT_EQ(delivered, (std::vector<int>{42, -1}));
}

// Work given an owner: what it came to reaches `done`, a value or the exception that escaped
// it, and nothing reaches `done` once the owner is gone.

struct NotAnException {};

TEST(ManualSchedulerTest, WorkOfAnOwnerReachesDoneAsAValueOrAFailureAndNeverAfterTheOwner) {
  const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
      {[] { return std::string("7"); }, "returned 7"},
      {[]() -> std::string { throw std::runtime_error("the disk is full"); }, "failed: the disk is full"},
      {[]() -> std::string { throw NotAnException{}; }, "failed: no reason"},
  };
  for (const auto& [work, expected] : cases) {
    for (const bool ownerLeaves : {false, true}) {
      ManualScheduler scheduler;
      auto owner = std::make_unique<WorkOwner>();
      bool worked = false;
      std::vector<std::string> heard;
      scheduler.runInBackground(
          owner->lifetime,
          [&worked, work = work] {
            worked = true;
            return work();
          },
          [&heard](BackgroundResult<std::string> result) {
            heard.push_back(result ? "returned " + *result : "failed: " + result.failureText("no reason"));
          });
      if (ownerLeaves) owner.reset();
      ASSERT_TRUE(scheduler.runNextBackgroundJob());
      scheduler.advance(0);
      EXPECT_TRUE(worked) << expected;  // the work runs to its end either way
      EXPECT_EQ(heard, ownerLeaves ? std::vector<std::string>{} : std::vector<std::string>{expected}) << expected;
    }
  }

  // Work that returns nothing fails alike.
  ManualScheduler scheduler;
  WorkOwner owner;
  scheduler.runInBackground(
      owner.lifetime, [] { throw std::runtime_error("gone"); },
      [&owner](BackgroundResult<void> result) { owner.heard.push_back(result ? "returned" : result.failureText("")); });
  scheduler.runInBackground(
      owner.lifetime, [] {}, [&owner](BackgroundResult<void> result) { owner.heard.push_back(result ? "returned" : "failed"); });
  while (scheduler.runNextBackgroundJob()) {
  }
  scheduler.advance(0);
  EXPECT_EQ(owner.heard, (std::vector<std::string>{"gone", "returned"}));
}

// The debounce the library store runs its saves through: 0.4 s after the last call per key.
class DebouncerTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  Debouncer<std::string> debouncer{scheduler, 0.4};
  std::vector<std::pair<std::string, double>> writes;  // (what was written, when)

  void commit(const std::string& key, const std::string& state) {
    debouncer.schedule(key, [this, state] { writes.emplace_back(state, scheduler.now()); });
  }
};

TEST_F(DebouncerTest, BurstOfCommitsEndsInOneWriteOfTheLastStateAfterTheLastCommit) {
  commit("font", "first");
  scheduler.advance(0.3);
  EXPECT_TRUE(debouncer.isPending("font"));
  commit("font", "second");
  scheduler.advance(0.3);
  EXPECT_TRUE(debouncer.isPending("font"));
  commit("font", "third");
  scheduler.advance(0.399);
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(debouncer.isPending("font"));
  scheduler.advance(5);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "third");
  EXPECT_DOUBLE_EQ(writes[0].second, 1.0);
  EXPECT_FALSE(debouncer.isPending("font"));
}

TEST_F(DebouncerTest, KeysAreDebouncedIndependently) {
  commit("a", "a1");
  scheduler.advance(0.1);
  commit("b", "b1");
  scheduler.advance(2);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (std::pair<std::string, double>{"a1", 0.4}));
  EXPECT_EQ(writes[1], (std::pair<std::string, double>{"b1", 0.5}));
}

TEST_F(DebouncerTest, CancelledOrDestroyedPendingActionsNeverRun) {
  commit("a", "a1");
  commit("b", "b1");
  const auto timer = debouncer.pendingTimer("a");
  commit("a", "a2");
  EXPECT_NE(debouncer.pendingTimer("a"), timer);  // a new schedule is a new task
  EXPECT_TRUE(debouncer.cancel("a"));
  EXPECT_FALSE(debouncer.cancel("a"));
  {
    Debouncer<std::string> shortLived(scheduler, 0.4);
    shortLived.schedule("c", [this] { writes.emplace_back("c1", scheduler.now()); });
  }
  scheduler.advance(1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "b1");
  EXPECT_TRUE(debouncer.empty());
}

// The Qt scheduler, driven by a real event loop. Only zero delays are used, whose order Qt
// keeps, so nothing here depends on how fast the machine is.
class QtSchedulerTest : public ::testing::Test {
 protected:
  // The one application object of the test process, made by the first test that needs it.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_runtime";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
  }

  // Runs the event loop until `quit` is called or a generous safety limit passes.
  static void runLoop(QEventLoop& loop) {
    QTimer::singleShot(10000, &loop, [&loop] {
      ADD_FAILURE() << "event loop did not finish";
      loop.quit();
    });
    loop.exec();
  }
};

TEST_F(QtSchedulerTest, PostedAndDelayedWorkRunsInOrderOnTheMainThreadAndCancelledWorkDoesNot) {
  QtScheduler scheduler;
  QEventLoop loop;
  std::vector<std::string> ran;
  QThread* mainThread = QThread::currentThread();
  scheduler.post([&] { ran.push_back(QThread::currentThread() == mainThread ? "post1" : "wrong thread"); });
  auto cancelled = scheduler.postAfter(0, [&] { ran.push_back("cancelled"); });
  scheduler.postAfter(0, [&] { ran.push_back("timer"); });
  scheduler.post([&] { ran.push_back("post2"); });
  scheduler.cancel(cancelled);
  scheduler.postAfter(0, [&] { loop.quit(); });
  runLoop(loop);
  // Qt promises the order among posted work and among timers, not between the two.
  std::vector<std::string> posted, timed;
  for (const auto& name : ran) (name.rfind("post", 0) == 0 ? posted : timed).push_back(name);
  EXPECT_EQ(posted, (std::vector<std::string>{"post1", "post2"}));
  EXPECT_EQ(timed, (std::vector<std::string>{"timer"}));
}

TEST_F(QtSchedulerTest, BackgroundResultReturnsToTheMainThread) {
  QtScheduler scheduler;
  QEventLoop loop;
  QThread* mainThread = QThread::currentThread();
  WorkOwner owner;
  QThread* workedOn = nullptr;
  QThread* deliveredOn = nullptr;
  int result = 0;
  scheduler.runInBackground(
      owner.lifetime,
      [&] {
        workedOn = QThread::currentThread();
        return 7;
      },
      [&](BackgroundResult<int> value) {
        deliveredOn = QThread::currentThread();
        result = *value;
        loop.quit();
      });
  runLoop(loop);
  EXPECT_EQ(result, 7);
  EXPECT_NE(workedOn, mainThread);
  EXPECT_EQ(deliveredOn, mainThread);
}

TEST_F(QtSchedulerTest, AFailureOnAWorkerThreadReachesDoneOnTheMainThread) {
  QtScheduler scheduler;
  QEventLoop loop;
  QThread* mainThread = QThread::currentThread();
  WorkOwner owner;
  QThread* deliveredOn = nullptr;
  scheduler.runInBackground(
      owner.lifetime, []() -> int { throw std::runtime_error("the worker failed"); },
      [&](BackgroundResult<int> result) {
        deliveredOn = QThread::currentThread();
        owner.heard.push_back(result ? "returned" : result.failureText(""));
        loop.quit();
      });
  runLoop(loop);
  EXPECT_EQ(owner.heard, std::vector<std::string>{"the worker failed"});
  EXPECT_EQ(deliveredOn, mainThread);
}

TEST_F(QtSchedulerTest, ResultsOfAGoneSchedulerAreDropped) {
  bool delivered = false;
  WorkOwner owner;
  {
    QtScheduler scheduler;
    scheduler.runInBackground(
        owner.lifetime, [] { return 1; }, [&](BackgroundResult<int>) { delivered = true; });
  }  // waits for the job; its queued result dies with the scheduler
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(delivered);
}

// A thread's own clean-up (its thread-local values, Qt's data for it) runs as it ends. A gone
// scheduler has run every job it was given and its threads have ended, clean-up and all, so
// nothing of theirs is still running when the process exits.
TEST_F(QtSchedulerTest, AGoneSchedulerHasRunEveryJobAndItsThreadsHaveEnded) {
  struct ThreadEnd {
    std::atomic<int>* ended = nullptr;
    ~ThreadEnd() {
      if (ended) ended->fetch_add(1);
    }
  };
  static std::atomic<int> ended;
  ended = 0;
  std::atomic<int> ran{0};
  std::atomic<int> threads{0};
  WorkOwner owner;
  {
    QtScheduler scheduler;
    for (int job = 0; job < 64; ++job) {
      scheduler.runInBackground(
          owner.lifetime,
          [&] {
            thread_local ThreadEnd end;
            if (!end.ended) {
              end.ended = &ended;
              threads.fetch_add(1);
            }
            QThread::usleep(200);
            return ran.fetch_add(1);
          },
          [](BackgroundResult<int>) {});
    }
  }
  EXPECT_EQ(ran.load(), 64);
  EXPECT_GE(threads.load(), 1);
  EXPECT_EQ(ended.load(), threads.load());
}

}  // namespace
