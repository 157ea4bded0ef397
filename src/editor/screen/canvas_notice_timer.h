#pragma once
// Takes the canvas notice away 2 seconds after the latest one was posted. The screen hands it
// the notice token whenever it looks at the editor's state; a new token restarts the wait, so a
// quick second notice stays its full 2 seconds.

#include <cstdint>
#include <functional>

#include "runtime/scheduler.h"

namespace kadrill {

class CanvasNoticeTimer {
 public:
  static constexpr double displaySeconds = 2.0;

  // `clear` removes the notice; it runs on the main thread when a wait completes.
  CanvasNoticeTimer(Scheduler& scheduler, std::function<void()> clear);
  ~CanvasNoticeTimer();
  CanvasNoticeTimer(const CanvasNoticeTimer&) = delete;
  CanvasNoticeTimer& operator=(const CanvasNoticeTimer&) = delete;

  // The token as the editor holds it now, and whether a notice is shown. A token unlike the last
  // one cancels the running wait and, with a notice, starts a new one.
  void follow(std::int64_t token, bool noticeShown);
  // The screen went away: the wait ends without touching the notice.
  void cancel();
  bool isWaiting() const { return wait_ != 0; }

 private:
  Scheduler& scheduler_;
  std::function<void()> clear_;
  std::int64_t token_ = -1;
  Scheduler::TimerId wait_ = 0;
};

}  // namespace kadrill
