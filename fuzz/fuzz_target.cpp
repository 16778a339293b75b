// The whole program: every input is one run of it (see fuzz_input.h).

#include <memory>

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One session for every input, each run from a fresh start; too large for the stack.
  static const auto s = std::make_unique<ProgramState>();
  run_fuzz_input(*s, data, size);
  return 0;
}
