#pragma once
// The clock a readout's wait reads and the pause between its polls, reached through one
// object that a test may replace, as the driver reaches the card's ports: the steady clock
// and a sleep, or a clock that moves only as the wait looks at it and pauses, so that a
// wait of minutes is tried without waiting minutes.

#include <chrono>

namespace acquire {

struct WaitTime {
  virtual ~WaitTime() = default;
  virtual std::chrono::steady_clock::time_point now();
  virtual void pause(std::chrono::steady_clock::duration how_long);
};

// The clock every wait reads; the system's own until a test selects another.
WaitTime& wait_time();
// Selects `time` (which must outlive its use); null puts back the system's own.
void use_wait_time(WaitTime* time);

}  // namespace acquire
