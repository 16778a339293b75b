// The libFuzzer entry: every input is one run of the whole program (see fuzz_input.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_fuzz_input(data, size);
  return 0;
}
