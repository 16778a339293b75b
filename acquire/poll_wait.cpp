#include "acquire/poll_wait.h"

#include "acquire/wait_time.h"
#include "screen/graphics.h"
#include "state/ending_signal.h"

namespace acquire {

WaitClock::WaitClock(ScreenState& s, int32_t limit_ms, const char* notice)
    : s_(s), start_(wait_time().now()), limit_(limit_ms), notice_(notice) {}

WaitClock::~WaitClock() {
  if (notice_shown_) wait_notice(s_, "");
}

bool WaitClock::stop(WaitEnd* end) {
  // Taking Esc also keeps the window repainted and closable during a long wait.
  // A signal that ends the program abandons the wait as Esc does.
  if (take_escape(s_) || ending_signal() != 0) {
    *end = WaitEnd::kEscape;
    return true;
  }
  const auto waited = wait_time().now() - start_;
  if (waited >= limit_) {
    *end = WaitEnd::kTimeLimit;
    return true;
  }
  if (!notice_shown_ && waited >= kNoticeDelay) {
    wait_notice(s_, notice_);
    notice_shown_ = true;
  }
  // A module that answers at once is caught without delay; one that takes its time need
  // not cost a whole core.
  if (waited >= kBusyPollTime) wait_time().pause(kPollPause);
  return false;
}

}  // namespace acquire
