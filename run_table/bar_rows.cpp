/*
 * Computes a record's bar amplitudes from its codes, spreads them over one BarRow per bar, and
 * writes those rows as CSV cells. The amplitudes pass from record_amplitudes to bar_rows in
 * bar_layout() order and are paired with the bars by position alone. Values that are not known
 * travel as empty optionals, which the text functions turn into "none" or empty cells.
 */
#include "run_table/bar_rows.h"

#include <array>
#include <chrono>

#include "chart/bars.h"
#include "records/record_header.h"
#include "report/number_text.h"
#include "report/tables_csv.h"
#include "state/crate_modules.h"

namespace run_table {

void record_amplitudes(const uint16_t* codes, double* amplitudes) {
  std::array<float, N_max> volts;
  for (int16_t s = 0; s < N_max; ++s) volts[s] = acquire::recorder::volts_of(codes[s]);
  bar_amplitudes(volts.data(), amplitudes);
}

void bar_rows(int64_t number, const RecordInfo& info, const double* amplitudes, bool with_seconds,
              BarRow* rows) {
  using namespace std::chrono;
  std::optional<int64_t> read_at;
  if (records::has_codes(info.source)) {
    read_at = duration_cast<nanoseconds>(info.read_at.time_since_epoch()).count();
  }
  const double interval = info.sample_interval_s;
  // Rows and amplitudes advance together with the layout, so both arrays need an entry for each of
  // its bars.
  for (const ChartBar& bar : bar_layout()) {
    BarRow& row = *rows++;
    row.record = number;
    row.read_at_ns = read_at;
    row.row = bar.row;
    row.harmonic = bar.k;
    row.first_sample = bar.N1;
    row.last_sample = static_cast<int16_t>(bar.N2 - 1);
    row.amplitude = *amplitudes++;
    // Cleared first, because rows a caller reuses could still hold the seconds of another record.
    row.time_s = row.frequency_hz = std::nullopt;
    if (with_seconds && interval > 0) {
      row.time_s = report::bar_time_s(bar, interval);
      row.frequency_hz = report::bar_frequency_hz(bar, interval);
    }
  }
}

std::string record_cells_text(const BarRow& row) {
  using namespace std::chrono;
  std::string out = std::to_string(row.record);
  out += ',';
  out += row.read_at_ns ? records::iso_time(system_clock::time_point(duration_cast<system_clock::duration>(
                              nanoseconds(*row.read_at_ns))))
                        : records::read_time({});
  return out;
}

void append_bar_cells(std::string& out, const BarRow& row, bool with_seconds) {
  report::append_integer(out, row.row);
  for (const int cell : {int{row.harmonic}, int{row.first_sample}, int{row.last_sample}}) {
    out += ',';
    report::append_integer(out, cell);
  }
  out += ',';
  report::append_shortest(out, row.amplitude);
  // Both commas are written even when the values are none, so a row of unknown interval ends in
  // ",," and keeps its column count.
  if (with_seconds) {
    out += ',';
    if (row.time_s) report::append_shortest(out, *row.time_s);
    out += ',';
    if (row.frequency_hz) report::append_shortest(out, *row.frequency_hz);
  }
}

}  // namespace run_table
