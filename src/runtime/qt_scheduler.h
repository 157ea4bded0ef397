#pragma once
// The application's scheduler: Qt's event loop on the thread that made it (the main thread) for
// posted and delayed work, its own threads for background work.

#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/scheduler.h"

namespace kadrill {

class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  // Runs the background jobs still queued and joins every thread, so none is still ending when
  // the process does; results that have not been delivered yet are dropped.
  ~QtScheduler() override;
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;

  void post(Task task) override;
  TimerId postAfter(double seconds, Task task) override;
  void cancel(TimerId id) override;

 protected:
  void startBackground(BackgroundJob job) override;

 private:
  void work();

  // Lives on the main thread: posted work and delivered results run in its context, and die with it.
  QObject context_;
  // Background threads, started as jobs wait and none is idle, up to one per core this process
  // may use. They are joined rather than left to end on their own: a thread Qt's pool has let go
  // still runs its thread-local clean-up after the pool is gone.
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<BackgroundJob> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  TimerId nextId_ = 1;
  std::unordered_map<TimerId, QTimer*> timers_;  // owned by context_
};

}  // namespace kadrill
