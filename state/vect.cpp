/*
 * Reports a failed index check on stderr with a fixed text, then exits without running destructors
 * or atexit handlers.
 */
#include "state/vect.h"

#include <cstdio>
#include <cstdlib>

#include "state/exit_status.h"

void vect_bounds_failure() {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", "(i>=0 && i<size)", "KORVUN",
               22);
  std::fputs("Abnormal program termination\r\n", stderr);
  std::_Exit(kExitOutsideRecord);
}
