#pragma once
// A trailing debounce per key: each schedule() for a key restarts its delay, so a burst of calls
// less than the delay apart ends in one run of the last action, one delay after the last call.
// Keys are independent of each other.

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/scheduler.h"

namespace kadrill {

template <class Key, class Compare = std::less<Key>>
class Debouncer {
 public:
  Debouncer(Scheduler& scheduler, double delaySeconds) : scheduler_(scheduler), delay_(delaySeconds) {}
  // Pending actions die with the debouncer: none of them runs afterwards.
  ~Debouncer() {
    for (const auto& [key, id] : pending_) scheduler_.cancel(id);
  }
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  // (Re)starts the key's delay; the action replaces any action pending for the key. The key is
  // no longer pending when the action runs.
  void schedule(const Key& key, std::function<void()> action) {
    cancel(key);
    const Scheduler::TimerId id = scheduler_.postAfter(delay_, [this, key, action = std::move(action)] {
      pending_.erase(key);
      action();
    });
    pending_[key] = id;
  }

  // Drops the key's pending action; false when there was none.
  bool cancel(const Key& key) {
    auto found = pending_.find(key);
    if (found == pending_.end()) return false;
    scheduler_.cancel(found->second);
    pending_.erase(found);
    return true;
  }

  bool isPending(const Key& key) const { return pending_.count(key) != 0; }
  // The timer of the key's pending action: it names the action, so a new schedule() gives a new one.
  std::optional<Scheduler::TimerId> pendingTimer(const Key& key) const {
    auto found = pending_.find(key);
    return found == pending_.end() ? std::nullopt : std::optional(found->second);
  }
  std::vector<Key> pendingKeys() const {
    std::vector<Key> keys;
    keys.reserve(pending_.size());
    for (const auto& [key, id] : pending_) keys.push_back(key);
    return keys;
  }
  bool empty() const { return pending_.empty(); }

 private:
  Scheduler& scheduler_;
  double delay_;
  std::map<Key, Scheduler::TimerId, Compare> pending_;
};

}  // namespace kadrill
