#pragma once
// Wakes a thread asleep in SDL_WaitEvent when a descriptor becomes readable: SDL waits only
// for the window system, so a helper thread waits for the descriptor and, when it is
// readable, pushes one event into SDL's queue. Nothing wakes while nothing is written; the
// helper is started the first time it is armed.

#include <cstdint>
#include <mutex>
#include <thread>

namespace sdl_window {

class FdWakeup {
 public:
  FdWakeup() = default;
  ~FdWakeup();
  FdWakeup(const FdWakeup&) = delete;
  FdWakeup& operator=(const FdWakeup&) = delete;

  // Until `fd` next becomes readable, and once then, an event of `event_type` is pushed.
  // False when the helper could not be started.
  bool arm(int fd, uint32_t event_type);
  // Stops the helper (before SDL is shut down).
  void stop();

 private:
  void run();
  void nudge();

  int control_ = -1;  // an eventfd: the helper looks at the armed descriptor again
  std::thread thread_;
  std::mutex mutex_;
  int armed_ = -1;
  uint32_t event_type_ = 0;
  bool stopping_ = false;
};

}  // namespace sdl_window
