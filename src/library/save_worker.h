#pragma once
// Where the library store encodes and writes its files. A worker runs the jobs it is given one at
// a time, in the order it was given them, and hands each job's `done` to the main thread; the
// store keeps the saves of one font in order on top of that and lets the newest win.
//
// The application gives its store a ThreadSaveWorker, so a save of a large font costs the main
// thread nothing. A store left to itself saves inline: tests drive the store's time with a manual
// scheduler and find a save on disk as soon as its delay has passed.

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kadrill {

class SaveWorker {
 public:
  using Job = std::function<void()>;
  using Done = std::function<void()>;
  // Names one job given to run(); the names of one worker grow with each job.
  using JobId = std::uint64_t;

  virtual ~SaveWorker() = default;

  // Runs `job` after every job given before it, then `done` on the main thread. `job` touches no
  // main-thread state and catches its own failures.
  virtual JobId run(Job job, Done done) = 0;
  // Returns once the job has run (at once if it has); its `done` may not have run yet.
  virtual void waitFor(JobId id) = 0;
};

// Runs each job and its `done` on the calling thread before run() returns.
class InlineSaveWorker final : public SaveWorker {
 public:
  JobId run(Job job, Done done) override;
  void waitFor(JobId) override {}

 private:
  JobId next_ = 1;
};

// A thread of its own. Made on the main thread, whose event loop delivers each `done`. Going, it
// finishes the jobs it was given (a save under way ends whole, so nothing it uses may go before
// the worker) and drops the `done`s not delivered yet.
class ThreadSaveWorker final : public SaveWorker {
 public:
  ThreadSaveWorker();
  ~ThreadSaveWorker() override;
  ThreadSaveWorker(const ThreadSaveWorker&) = delete;
  ThreadSaveWorker& operator=(const ThreadSaveWorker&) = delete;

  JobId run(Job job, Done done) override;
  void waitFor(JobId id) override;

 private:
  struct Entry {
    Job job;
    Done done;
  };
  void loop();

  // Lives on the main thread; `done`s are delivered in its context and die with it.
  QObject context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> waiting_;
  JobId given_ = 0;     // the last id handed out
  JobId finished_ = 0;  // every job up to this one has run
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace kadrill
