#pragma once
// A scheduler for tests: time stands still until the test moves it, and background work waits
// until the test runs it. Nothing sleeps and nothing runs on another thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

#include "runtime/scheduler.h"

namespace kadrill {

class ManualScheduler final : public Scheduler {
 public:
  // Seconds since the scheduler was made.
  double now() const;

  void post(Task task) override;
  TimerId postAfter(double seconds, Task task) override;
  void cancel(TimerId id) override;

  // Moves the clock forward, running every task that falls due on the way in order of due time
  // (in posting order among equal times). While a task runs, now() is its due time; a task it
  // posts runs in the same call when it falls due before the end of the step. advance(0) runs
  // what is due now.
  void advance(double seconds);

  // Tasks posted or delayed and not yet run or cancelled.
  std::size_t waitingTasks() const { return queue_.size(); }
  // Background jobs started and not yet run.
  std::size_t waitingBackgroundJobs() const { return background_.size(); }
  // Runs the oldest background job on the calling thread; its result reaches the main thread as
  // posted work, so it is delivered by the next advance. False when no job waits.
  bool runNextBackgroundJob();

 protected:
  void startBackground(BackgroundJob job) override;

 private:
  using Key = std::pair<std::int64_t, std::uint64_t>;  // due time in nanoseconds, posting order
  struct Entry {
    TimerId id;
    Task task;
  };
  TimerId enqueue(std::int64_t due, Task task);

  std::int64_t nowNanoseconds_ = 0;
  std::uint64_t nextSequence_ = 1;
  std::map<Key, Entry> queue_;
  std::unordered_map<TimerId, Key> keys_;
  std::deque<BackgroundJob> background_;
};

}  // namespace kadrill
