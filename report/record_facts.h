#pragma once
// What a file made for a report says about the record shown: where it came from, when it
// was read, and what its numbers mean, in the words of the record file's header.

#include <string>

#include "state/state.h"
#include "records/record_header.h"

namespace report {

using records::has_codes;
using records::read_time;
using records::source_name;

// The header block of a CSV file, as a record file's header: the format line ("# camview
// samples, format 1" for kind "samples"), then one "# name: value" line for each fact of
// the record shown.
std::string csv_header(const State& s, const char* kind);

}  // namespace report
