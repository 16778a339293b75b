// The key-script parser, on any bytes as the script.

#include <string>
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "cli/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  cli::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  return 0;
}
