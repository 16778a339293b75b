/*
 * Ends the program on a bad index unless the calling thread's handler throws first.
 */
#include "state/vect.h"

#include <cstdio>
#include <cstdlib>

#include "state/exit_status.h"

namespace {
thread_local VectBoundsHandler bounds_handler = nullptr;
}  // namespace

void set_vect_bounds_handler(VectBoundsHandler handler) {
  bounds_handler = handler;
}

void vect_bounds_failure() {
  // A handler that returns changes nothing: the message and the exit still follow.
  if (bounds_handler != nullptr) bounds_handler();
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", "(i>=0 && i<size)", "KORVUN",
               22);
  std::fputs("Abnormal program termination\r\n", stderr);
  std::_Exit(kExitOutsideRecord);
}
