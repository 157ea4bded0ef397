#pragma once
// Where the library's time-dependent work runs. Services never start timers or threads of their
// own: they post work to a Scheduler, so the application can drive them with Qt's event loop and
// tests with a clock they move by hand.
//
// Every callback runs on the main thread, one at a time; only the `work` of runInBackground runs
// elsewhere, and its result comes back to the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kadrill {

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

  // Runs `work` on a background thread and hands its result to `done` on the main thread.
  // `work` must not touch main-thread state; an exception escaping it ends the program, so it
  // catches its own failures and reports them in its result.
  template <class Work, class Done>
  void runInBackground(Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    startBackground([work = std::move(work), done = std::move(done)]() mutable noexcept -> Task {
      if constexpr (std::is_void_v<Result>) {
        work();
        return [done = std::move(done)]() mutable { done(); };
      } else {
        auto result = std::make_shared<Result>(work());
        return [done = std::move(done), result]() mutable { done(std::move(*result)); };
      }
    });
  }

 protected:
  // A background job: runs off the main thread and returns what the main thread runs next.
  using BackgroundJob = std::function<Task()>;
  virtual void startBackground(BackgroundJob job) = 0;
};

}  // namespace kadrill
