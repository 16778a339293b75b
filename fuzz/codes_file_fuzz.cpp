// The codes file reader, on any bytes as the file's text.

#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "sim_crate/codes_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<uint16_t> codes;
  std::string error;
  sim::parse_codes(in, &codes, &error);
  return 0;
}
