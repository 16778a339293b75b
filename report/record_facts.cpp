/*
 * Passes the state's record_info to records::header, so the wording lives there.
 */
#include "report/record_facts.h"

namespace report {

std::string csv_header(const State& s, const char* kind) {
  return records::header(kind, s.record_info);
}

}  // namespace report
