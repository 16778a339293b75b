#pragma once
// What a file made for a report says about the record shown: where it came from, when it
// was read, and what its numbers mean.

#include <string>

#include "app/state.h"

namespace report {

// "test signal", "simulated bench", "real card", or "none" after a readout that gave up.
const char* source_name(RecordSource source);
// Whether datas holds the codes the record was converted from.
bool has_codes(RecordSource source);
// The time of the readout in UTC, ISO 8601 to the millisecond ("2026-12-22T14:40:56.125Z"),
// or "none" for a record no readout took.
std::string read_time(const RecordInfo& info);

// The header block of a CSV file, in the words of the record file's header: the format
// line ("# camview samples, format 1" for kind "samples"), then one "# name: value" line
// for each fact of the record (read, source, crate, stations, samples, volts per code,
// code offset).
std::string csv_header(const char* kind);

}  // namespace report
