#include "runtime/qt_scheduler.h"

#include <QMetaObject>
#include <cmath>

namespace kadrill {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
  // The jobs post their results to context_, which must outlive them; once context_ is gone Qt
  // drops the results still queued for it.
  pool_.waitForDone();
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
  QObject* context = &context_;
  pool_.start([context, job = std::move(job)]() mutable {
    Task deliver = job();
    QMetaObject::invokeMethod(context, std::move(deliver), Qt::QueuedConnection);
  });
}

}  // namespace kadrill
