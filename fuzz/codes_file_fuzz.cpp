// The codes file reader (a record file or codes written by hand), on any bytes as the
// file's text.

#include <string>
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "records/codes_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  records::parse_codes(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  return 0;
}
