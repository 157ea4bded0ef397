#pragma once
// Where the library's time-dependent work runs. Services never start timers or threads of their
// own: they post work to a Scheduler, so the application can drive them with Qt's event loop and
// tests with a clock they move by hand.
//
// Every callback runs on the main thread, one at a time; only the `work` of runInBackground runs
// elsewhere, and its result comes back to the main thread.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/lifetime_token.h"

namespace kadrill {

// The text of an exception that escaped background work: what() of a std::exception, else
// `otherwise`.
std::string backgroundFailureText(const std::exception_ptr& failure, std::string otherwise);

// What background work came to: the value it returned, or the exception that escaped it.
template <class Value>
class BackgroundResult {
 public:
  static BackgroundResult returned(Value value) { return BackgroundResult(std::move(value), nullptr); }
  static BackgroundResult failed(std::exception_ptr failure) { return BackgroundResult(std::nullopt, std::move(failure)); }

  // True when the work returned; only then is there a value.
  bool succeeded() const { return value_.has_value(); }
  explicit operator bool() const { return succeeded(); }
  Value& operator*() { return *value_; }
  const Value& operator*() const { return *value_; }
  Value* operator->() { return &*value_; }
  const Value* operator->() const { return &*value_; }

  // The exception that escaped the work; null when it returned.
  const std::exception_ptr& failure() const { return failure_; }
  std::string failureText(std::string otherwise) const { return backgroundFailureText(failure_, std::move(otherwise)); }

 private:
  BackgroundResult(std::optional<Value> value, std::exception_ptr failure) : value_(std::move(value)), failure_(std::move(failure)) {}
  std::optional<Value> value_;
  std::exception_ptr failure_;
};

// Work that returns nothing came to nothing or to a failure.
template <>
class BackgroundResult<void> {
 public:
  static BackgroundResult returned() { return BackgroundResult(nullptr); }
  static BackgroundResult failed(std::exception_ptr failure) { return BackgroundResult(std::move(failure)); }

  bool succeeded() const { return !failure_; }
  explicit operator bool() const { return succeeded(); }
  const std::exception_ptr& failure() const { return failure_; }
  std::string failureText(std::string otherwise) const { return backgroundFailureText(failure_, std::move(otherwise)); }

 private:
  explicit BackgroundResult(std::exception_ptr failure) : failure_(std::move(failure)) {}
  std::exception_ptr failure_;
};

// Runs the work and keeps what it came to; nothing escapes.
template <class Work>
auto attemptInBackground(Work& work) noexcept -> BackgroundResult<std::invoke_result_t<Work&>> {
  using Value = std::invoke_result_t<Work&>;
  try {
    if constexpr (std::is_void_v<Value>) {
      work();
      return BackgroundResult<void>::returned();
    } else {
      return BackgroundResult<Value>::returned(work());
    }
  } catch (...) {
    return BackgroundResult<Value>::failed(std::current_exception());
  }
}

class Scheduler {
 public:
  using Task = std::function<void()>;
  // Names one delayed task; never 0, never reused by the same scheduler.
  using TimerId = std::uint64_t;

  virtual ~Scheduler() = default;

  // Runs the task on the main thread soon, after the work already posted.
  virtual void post(Task task) = 0;
  // Runs the task on the main thread once `seconds` have passed (0 or less: as soon as possible).
  virtual TimerId postAfter(double seconds, Task task) = 0;
  // Drops a delayed task that has not started; an unknown, finished or cancelled id is ignored.
  virtual void cancel(TimerId id) = 0;

  // Runs `work` on a background thread and hands what it came to, a BackgroundResult of its
  // return type, to `done` on the main thread, unless `owner` is gone by then: `done` is dropped
  // unrun, so it may use the owner without asking. An exception escaping `work` ends nothing:
  // `done` receives a failed result that holds it. The work itself runs to its end either way and
  // must not touch main-thread state.
  template <class Owner, class Work, class Done>
  void runInBackground(const LifetimeToken<Owner>& owner, Work work, Done done) {
    using Result = BackgroundResult<std::invoke_result_t<Work&>>;
    startBackground([owner = owner.guard(), work = std::move(work), done = std::move(done)]() mutable noexcept -> Task {
      auto result = std::make_shared<Result>(attemptInBackground(work));
      return [owner = std::move(owner), done = std::move(done), result]() mutable {
        if (owner) done(std::move(*result));
      };
    });
  }

 protected:
  // A background job: runs off the main thread and returns what the main thread runs next.
  using BackgroundJob = std::function<Task()>;
  virtual void startBackground(BackgroundJob job) = 0;
};

}  // namespace kadrill
