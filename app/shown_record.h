#pragma once
// The record on show as a record file sees it, and a record file put on show.

#include <optional>

#include "records/record_file.h"
#include "state/state.h"

namespace records {

// The codes and description of the record shown, when it has codes: a readout's (or one
// read back from a file). The test signal and the zeros a failed readout leaves have none.
std::optional<Record> shown_record(const State& s);

// Puts a record on show as a readout would: its codes in `datas`, their volts in `U`, its
// description in `record_info`.
void show_record(State& s, const Record& record);

}  // namespace records
