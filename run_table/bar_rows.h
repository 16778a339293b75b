#pragma once
// The bars table of a run as numbers: one row per record and bar, exactly the values its CSV
// text reads back as, for the CSV writer (which makes its text from them) and for a program
// that takes the table in memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "state/state.h"

namespace run_table {

inline constexpr size_t kBarsPerRecord = 64;

struct BarRow {
  int64_t record = 0;
  // When the record was read, in ns since 1970-01-01 UTC (the text gives the millisecond);
  // none for a record no readout took ("none" in the text).
  std::optional<int64_t> read_at_ns;
  int16_t row = 0, harmonic = 0, first_sample = 0, last_sample = 0;
  double amplitude = 0;  // volts
  // With the seconds columns: the window's first sample in seconds from the record's first,
  // and the harmonic in hertz; none (empty cells) where the record's interval is not known.
  std::optional<double> time_s, frequency_hz;
};

// The amplitudes in volts of one record's N_max codes, in the order of bar_layout(): as the
// chart computes them from the volts the record is shown in.
void record_amplitudes(const uint16_t* codes, double* amplitudes);

// The kBarsPerRecord rows of record `number`, from its amplitudes in drawing order.
void bar_rows(int64_t number, const RecordInfo& info, const double* amplitudes, bool with_seconds,
              BarRow* rows);

// A row as the CSV table writes it is the record's cells, the same in each of its rows
// ("record,read_at"), a comma, then the bar's, added to the end of `out`.
std::string record_cells_text(const BarRow& row);
void append_bar_cells(std::string& out, const BarRow& row, bool with_seconds);

}  // namespace run_table
