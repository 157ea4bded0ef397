#include "library/save_worker.h"

#include <QMetaObject>
#include <utility>

namespace kadrill {

SaveWorker::JobId InlineSaveWorker::run(Job job, Done done) {
  const JobId id = next_++;
  job();
  done();
  return id;
}

ThreadSaveWorker::ThreadSaveWorker() : thread_([this] { loop(); }) {}

ThreadSaveWorker::~ThreadSaveWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // context_ goes after this body, and with it every `done` still queued for it.
}

SaveWorker::JobId ThreadSaveWorker::run(Job job, Done done) {
  JobId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = ++given_;
    waiting_.push_back(Entry{std::move(job), std::move(done)});
  }
  changed_.notify_all();
  return id;
}

void ThreadSaveWorker::waitFor(JobId id) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_ >= id; });
}

void ThreadSaveWorker::loop() {
  for (;;) {
    Entry entry;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, with every job given run
      entry = std::move(waiting_.front());
      waiting_.pop_front();
    }
    entry.job();
    // Posted before the job counts as finished: whoever waited for it finds its `done` queued.
    QMetaObject::invokeMethod(&context_, std::move(entry.done), Qt::QueuedConnection);
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    changed_.notify_all();
  }
}

}  // namespace kadrill
