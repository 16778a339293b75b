/*
 * Passes the shared record_info to records::header for csv_header's callers.
 */
#include "report/record_facts.h"

namespace report {

std::string csv_header(const char* kind) {
  return records::header(kind, record_info);
}

}  // namespace report
