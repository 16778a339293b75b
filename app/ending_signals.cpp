/*
 * Swaps the handlers of three signals for one that only records the number, and puts the saved
 * actions back once, from pass_on() or else from the destructor. The saved actions sit in one
 * file-wide array, so only one object may be alive at a time.
 */
#include "app/ending_signals.h"

#include <signal.h>

#include <iterator>

#include "state/ending_signal.h"

namespace {

constexpr int kNoted[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction before[std::size(kNoted)];

extern "C" void note(int signal_number) {
  note_ending_signal(signal_number);
}

}  // namespace

EndingSignalsNoted::EndingSignalsNoted() {
  clear_ending_signal();
  struct sigaction noting {};
  noting.sa_handler = note;
  sigemptyset(&noting.sa_mask);
  for (std::size_t i = 0; i < std::size(kNoted); ++i) {
    ::sigaction(kNoted[i], nullptr, &before[i]);
    // sa_handler holds the disposition only without SA_SIGINFO, so the flag is tested first.
    const bool ignored = (before[i].sa_flags & SA_SIGINFO) == 0 && before[i].sa_handler == SIG_IGN;
    if (!ignored) ::sigaction(kNoted[i], &noting, nullptr);
  }
}

EndingSignalsNoted::~EndingSignalsNoted() {
  restore();
}

void EndingSignalsNoted::restore() {
  if (restored_) return;
  for (std::size_t i = 0; i < std::size(kNoted); ++i) ::sigaction(kNoted[i], &before[i], nullptr);
  restored_ = true;
}

void EndingSignalsNoted::pass_on(int signal_number) {
  // With note() still installed, the raise below would only record the signal again.
  restore();
  clear_ending_signal();
  ::raise(signal_number);
}

const char* ending_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}
