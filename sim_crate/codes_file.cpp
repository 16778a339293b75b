/*
 * Delegates the parsing to records::read_codes and moves its result out only after the read has
 * succeeded.
 */
#include "sim_crate/codes_file.h"

#include "records/codes_reader.h"

namespace sim {

bool parse_codes(std::istream& in, std::vector<uint16_t>* codes, std::string* error) {
  std::optional<records::Codes> read = records::read_codes(in, error);
  if (!read) return false;
  *codes = std::move(read->codes);
  return true;
}

}  // namespace sim
