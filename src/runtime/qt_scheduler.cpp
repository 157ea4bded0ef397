#include "runtime/qt_scheduler.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace kadrill {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
  // The jobs post their results to context_, which must outlive them; once context_ is gone Qt
  // drops the results still queued for it.
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void QtScheduler::post(Task task) { QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection); }

Scheduler::TimerId QtScheduler::postAfter(double seconds, Task task) {
  const TimerId id = nextId_++;
  // QTimer counts whole milliseconds; round up so a task never runs before its time.
  const double milliseconds = seconds > 0 ? std::ceil(seconds * 1000.0) : 0.0;
  const int interval = milliseconds >= 2147483647.0 ? 2147483647 : static_cast<int>(milliseconds);
  auto* timer = new QTimer(&context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, &context_, [this, id, task = std::move(task)] {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    found->second->deleteLater();
    timers_.erase(found);
    task();
  });
  timers_.emplace(id, timer);
  timer->start(interval);
  return id;
}

void QtScheduler::cancel(TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second->stop();
  found->second->deleteLater();
  timers_.erase(found);
}

void QtScheduler::startBackground(BackgroundJob job) {
  std::lock_guard guard(lock_);
  queue_.push_back(std::move(job));
  const auto most = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
  if (queue_.size() > idle_ && threads_.size() < most) {
    threads_.emplace_back([this] { work(); });
  } else {
    wake_.notify_one();
  }
}

void QtScheduler::work() {
  std::unique_lock guard(lock_);
  for (;;) {
    ++idle_;
    wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, and nothing is left to run
    BackgroundJob job = std::move(queue_.front());
    queue_.pop_front();
    guard.unlock();
    Task deliver = job();
    QMetaObject::invokeMethod(&context_, std::move(deliver), Qt::QueuedConnection);
    job = nullptr;  // what the job captured is let go before the lock is taken again
    guard.lock();
  }
}

}  // namespace kadrill
