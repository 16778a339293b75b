// The decoder of the whole-program target's inputs, alone.

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::decode_fuzz_input(data, size);
  return 0;
}
