/*
 * A helper thread sleeps in poll on an eventfd and the armed descriptor, and turns readiness into
 * one SDL event. arm and stop change the shared fields under the mutex, then nudge the eventfd so
 * that the helper rereads them.
 */
#include "sdl_window/fd_wakeup.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace sdl_window {

FdWakeup::~FdWakeup() {
  stop();
}

void FdWakeup::nudge() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(control_, &one, sizeof one);
}

bool FdWakeup::arm(int fd, uint32_t event_type) {
  if (control_ < 0) {
    control_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (control_ < 0) return false;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
  }
  {
    const std::lock_guard lock(mutex_);
    // Still armed for the same pair, so the helper need not be woken.
    if (armed_ == fd && event_type_ == event_type) return true;
    armed_ = fd;
    event_type_ = event_type;
  }
  nudge();
  return true;
}

void FdWakeup::stop() {
  if (control_ < 0) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  nudge();
  // Joined before the close, since the helper polls control_ until it returns.
  thread_.join();
  ::close(control_);
  control_ = -1;
  armed_ = -1;
}

void FdWakeup::run() {
  for (;;) {
    int fd;
    uint32_t type;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      fd = armed_;
      type = event_type_;
    }
    pollfd waits[2] = {{control_, POLLIN, 0}, {fd, POLLIN, 0}};
    if (::poll(waits, fd >= 0 ? 2 : 1, -1) < 0) continue;
    if ((waits[0].revents & POLLIN) != 0) {
      std::uint64_t count;
      // Reading resets the counter to 0; left unread, it would end every later poll at once.
      [[maybe_unused]] const ssize_t got = ::read(control_, &count, sizeof count);
      continue;
    }
    if (fd >= 0 && waits[1].revents != 0) {
      {
        // Once: the descriptor stays readable until its reader takes what it says.
        const std::lock_guard lock(mutex_);
        // A different descriptor armed since the poll stays armed.
        if (armed_ == fd) armed_ = -1;
      }
      SDL_Event event{};
      event.type = type;
      SDL_PushEvent(&event);
    }
  }
}

}  // namespace sdl_window
