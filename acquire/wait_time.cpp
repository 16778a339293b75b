/*
 * Reads the steady clock and sleeps through one replaceable object; the pointer to it starts at
 * the system's own and returns there on null.
 */
#include "acquire/wait_time.h"

#include <thread>

namespace acquire {

namespace {

WaitTime the_system;
WaitTime* selected = &the_system;

}  // namespace

std::chrono::steady_clock::time_point WaitTime::now() {
  return std::chrono::steady_clock::now();
}

void WaitTime::pause(std::chrono::steady_clock::duration how_long) {
  std::this_thread::sleep_for(how_long);
}

WaitTime& wait_time() {
  return *selected;
}

void use_wait_time(WaitTime* time) {
  selected = time != nullptr ? time : &the_system;
}

}  // namespace acquire
