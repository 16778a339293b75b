// The codes file reader (a record file or codes written by hand), on any bytes as the
// file's text: as codes, and as a record file, whose header reader sees every comment.

#include <string>
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "records/codes_reader.h"
#include "records/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  records::parse_codes(bytes, &error);
  records::parse_record(bytes, &error);
  return 0;
}
