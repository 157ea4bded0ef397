/*
 * Keeps at most one timer pending, keyed by the last token seen: a new token cancels it before
 * posting another, and cancelling or firing returns wait_ to 0, the idle state.
 */
#include "editor/screen/canvas_notice_timer.h"

namespace kadrill {

CanvasNoticeTimer::CanvasNoticeTimer(Scheduler& scheduler, std::function<void()> clear) : scheduler_(scheduler), clear_(std::move(clear)) {}

CanvasNoticeTimer::~CanvasNoticeTimer() { cancel(); }

void CanvasNoticeTimer::follow(std::int64_t token, bool noticeShown) {
  if (token == token_) return;
  token_ = token;
  cancel();
  if (!noticeShown) return;
  wait_ = scheduler_.postAfter(displaySeconds, [this] {
    wait_ = 0;
    clear_();
  });
}

void CanvasNoticeTimer::cancel() {
  if (wait_ != 0) scheduler_.cancel(wait_);
  wait_ = 0;
}

}  // namespace kadrill
