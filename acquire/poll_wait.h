#pragma once
// The clock of a wait that polls the crate until a module gives the awaited answer, which
// the user or a time limit can end as well.

#include <chrono>
#include <cstdint>

#include "screen/screen_state.h"

namespace acquire {

enum class WaitEnd { kAnswered, kNoAnswer, kEscape, kTimeLimit };

// How long a wait polls flat out before it paces its polls and before it tells the user
// what it waits for.
inline constexpr std::chrono::milliseconds kBusyPollTime{1};
inline constexpr std::chrono::milliseconds kPollPause{1};
inline constexpr std::chrono::milliseconds kNoticeDelay{200};

class WaitClock {
 public:
  WaitClock(ScreenState& s, int32_t limit_ms, const char* notice);
  ~WaitClock();
  WaitClock(const WaitClock&) = delete;
  WaitClock& operator=(const WaitClock&) = delete;

  // Between two polls: true, with the reason in *end, when Esc or the time limit ends
  // the wait; otherwise it may pause a little and show the notice, and the caller polls
  // again.
  bool stop(WaitEnd* end);

 private:
  ScreenState& s_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::milliseconds limit_;
  const char* notice_;
  bool notice_shown_ = false;
};

}  // namespace acquire
