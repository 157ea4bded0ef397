#pragma once
// The application's scheduler: Qt's event loop on the thread that made it (the main thread) for
// posted and delayed work, its own thread pool for background work.

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <unordered_map>

#include "runtime/scheduler.h"

namespace kadrill {

class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  // Waits for running background jobs; results that have not been delivered yet are dropped.
  ~QtScheduler() override;
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;

  void post(Task task) override;
  TimerId postAfter(double seconds, Task task) override;
  void cancel(TimerId id) override;

 protected:
  void startBackground(BackgroundJob job) override;

 private:
  // Lives on the main thread: posted work and delivered results run in its context, and die with it.
  QObject context_;
  QThreadPool pool_;
  TimerId nextId_ = 1;
  std::unordered_map<TimerId, QTimer*> timers_;  // owned by context_
};

}  // namespace kadrill
