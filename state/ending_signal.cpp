#include "state/ending_signal.h"

#include <csignal>

namespace {

// Written by a handler, read by the program's one thread.
volatile std::sig_atomic_t noted = 0;

}  // namespace

int ending_signal() {
  return noted;
}

void note_ending_signal(int signal_number) {
  noted = signal_number;
}

void clear_ending_signal() {
  noted = 0;
}
