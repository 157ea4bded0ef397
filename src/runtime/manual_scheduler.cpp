/*
 * Keeps waiting tasks in a map ordered by due time and then sequence number, with a second map
 * from id to key so that cancel can find them. Posted, delayed and background-result tasks all
 * enter through enqueue, and advance takes them out to run. Both maps must gain and lose entries
 * together.
 */
#include "runtime/manual_scheduler.h"

#include <algorithm>
#include <cmath>

namespace kadrill {
namespace {

// Whole nanoseconds keep sums of delays exact: 0.6 s + 0.4 s is due at 1.0 s, not a hair later.
std::int64_t toNanoseconds(double seconds) {
  // Written as a negation so that NaN also gives 0.
  if (!(seconds > 0)) return 0;
  constexpr double limit = 1e18;  // about 31 years; longer delays never fall due in a test
  return seconds >= limit / 1e9 ? static_cast<std::int64_t>(limit) : std::llround(seconds * 1e9);
}

}  // namespace

double ManualScheduler::now() const { return static_cast<double>(nowNanoseconds_) / 1e9; }

Scheduler::TimerId ManualScheduler::enqueue(std::int64_t due, Task task) {
  const std::uint64_t sequence = nextSequence_++;
  const TimerId id = sequence;
  const Key key{due, sequence};
  queue_.emplace(key, Entry{id, std::move(task)});
  keys_.emplace(id, key);
  return id;
}

void ManualScheduler::post(Task task) { enqueue(nowNanoseconds_, std::move(task)); }

Scheduler::TimerId ManualScheduler::postAfter(double seconds, Task task) {
  return enqueue(nowNanoseconds_ + toNanoseconds(seconds), std::move(task));
}

void ManualScheduler::cancel(TimerId id) {
  auto found = keys_.find(id);
  if (found == keys_.end()) return;
  queue_.erase(found->second);
  keys_.erase(found);
}

void ManualScheduler::advance(double seconds) {
  const std::int64_t target = nowNanoseconds_ + toNanoseconds(seconds);
  while (!queue_.empty() && queue_.begin()->first.first <= target) {
    auto first = queue_.begin();
    nowNanoseconds_ = std::max(nowNanoseconds_, first->first.first);
    // The entry leaves both maps before the task runs, so a task that cancels its own id changes
    // nothing.
    Task task = std::move(first->second.task);
    keys_.erase(first->second.id);
    queue_.erase(first);
    task();
  }
  // A task that itself calls advance may have moved the clock past target; max keeps it from going
  // back.
  nowNanoseconds_ = std::max(nowNanoseconds_, target);
}

void ManualScheduler::startBackground(BackgroundJob job) { background_.push_back(std::move(job)); }

bool ManualScheduler::runNextBackgroundJob() {
  if (background_.empty()) return false;
  BackgroundJob job = std::move(background_.front());
  background_.pop_front();
  post(job());
  return true;
}

}  // namespace kadrill
