// The whole program: every input is one run of it (see fuzz_input.h).

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_fuzz_input(data, size);
  return 0;
}
