#pragma once
// The record and its analysis as CSV, for a lab report.

#include <string>

namespace headless {

// A header block, the table of samples and the table of the chart's 64 bars, from the
// record and scale as they stand. `made_at` says when.
std::string record_csv(const std::string& made_at);

}  // namespace headless
