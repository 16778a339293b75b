#include "files/temporaries.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace files {

namespace {

constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// A slot is claimed by one thread with a compare-and-swap, written, and then marked live;
// the handler reads live slots only. Plain static storage with nothing to destroy, so that
// it is still there while exit() runs.
enum SlotState : int { kFree, kClaimed, kLive };
struct Slot {
  std::atomic<int> state{kFree};
  pid_t owner = 0;  // a child made by fork() removes none of its parent's files
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

// More than the program ever has open at once: the render tool's outputs, a save's two.
constexpr int kSlots = 32;
Slot slots[kSlots];

extern "C" void end_by_signal(int signal_number) {
  remove_temporaries();
  // The signal is held until the handler returns, and then does what it would have done.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

extern "C" void remove_at_exit() {
  remove_temporaries();
}

}  // namespace

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  return set;
}

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t held = ending_signals();
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int note_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kClaimed)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].owner = ::getpid();
    slots[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree, std::memory_order_release);
}

void remove_temporaries() {
  const int saved_errno = errno;
  const pid_t self = ::getpid();
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kLive && slot.owner == self) {
      ::unlink(slot.path);
    }
  }
  errno = saved_errno;
}

void remove_temporaries_on_ending_signals() {
  static const bool at_exit = std::atexit(remove_at_exit) == 0;
  (void)at_exit;
  struct sigaction catching {};
  catching.sa_handler = end_by_signal;
  // One ending signal at a time: a second waits until the first has done its work.
  catching.sa_mask = ending_signals();
  for (const int signal_number : kEndingSignals) {
    struct sigaction now {};
    ::sigaction(signal_number, nullptr, &now);
    if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL) {
      ::sigaction(signal_number, &catching, nullptr);
    }
  }
}

}  // namespace files
