#pragma once
// The entry every libFuzzer target defines: one input, then 0. The replay of the seeds and
// regressions in the normal suite calls the same entry.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
