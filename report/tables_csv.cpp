/*
 * Turns a record and its chart into CSV text. samples_csv and bars_csv build the whole tables:
 * column names, fact lines, then rows put together from the cell functions, which add no line
 * break. One test, a sample interval above 0, decides the seconds columns in the names, the notes
 * and the cells alike, so the three have to change together.
 */
#include "report/tables_csv.h"

#include <initializer_list>

#include "chart/bars.h"
#include "report/number_text.h"
#include "report/record_facts.h"
#include "state/state.h"

namespace report {

std::string sample_cells(int16_t index, const uint16_t* code, float volts, double interval) {
  std::string out;
  append_sample_cells(out, index, code, volts, interval);
  return out;
}

// The comma after the code is written even when code is null, so the volts stay in the third
// column. The time is index times interval rather than a running sum, so rounding does not build
// up down the table.
void append_sample_cells(std::string& out, int16_t index, const uint16_t* code, float volts,
                         double interval) {
  append_integer(out, index);
  out += ',';
  if (code != nullptr) append_integer(out, *code);
  out += ',';
  append_shortest(out, volts);
  if (interval > 0) {
    out += ',';
    append_shortest(out, index * interval);
  }
}

// N2 is one past the window's end: N1 16 and N2 32 give the cells 16 and 31.
std::string bar_cells(const ChartBar& bar, double amplitude) {
  std::string out = std::to_string(bar.row);
  for (const int cell : {int{bar.k}, int{bar.N1}, bar.N2 - 1}) {
    out += ',';
    out += std::to_string(cell);
  }
  out += ',';
  out += shortest(amplitude);
  return out;
}

double bar_time_s(const ChartBar& bar, double interval) {
  return bar.N1 * interval;
}

// k cycles over the record's length of N_max intervals: k 4 in a record of 0.5 s gives 8 Hz.
double bar_frequency_hz(const ChartBar& bar, double interval) {
  return bar.k / (N_max * interval);
}

// Starts with a comma, so that it can follow the height directly.
std::string bar_time_cells(const ChartBar& bar, double interval) {
  if (interval <= 0) return {};
  return ',' + shortest(bar_time_s(bar, interval)) + ',' + shortest(bar_frequency_hz(bar, interval));
}

std::string samples_csv(const State& s) {
  const double interval = s.record_info.sample_interval_s;
  std::string out = interval > 0 ? "index,code,volts,time_s\n" : "index,code,volts\n";
  out += csv_header(s, "samples");
  if (interval > 0) out += "# time_s: seconds from the record's first sample\n";
  const bool codes = has_codes(s.record_info.source);
  for (int16_t i = 0; i < N_max; ++i) {
    out += sample_cells(i, codes ? &s.datas[i] : nullptr, s.U[i], interval);
    out += '\n';
  }
  return out;
}

std::string bars_csv(const State& s) {
  const double interval = s.record_info.sample_interval_s;
  std::string out = "row,harmonic,first_sample,last_sample,amplitude,height";
  out += interval > 0 ? ",time_s,frequency_hz\n" : "\n";
  out += csv_header(s, "bars");
  out += "# bar scale: " + shortest(s.E_masshtab) + "\n";
  out += "# harmonic: cycles per record; 0 is the full-record bar, twice the magnitude of the mean, 2 x |mean|\n";
  out += "# amplitude: volts; height: pixels at the bar scale\n";
  if (interval > 0) {
    out += "# time_s: the first sample's, from the record's first; frequency_hz: the harmonic's\n";
  }
  chart_bars(&s.U[0], s.E_masshtab, [&out, interval](const ChartBar& bar) {
    out += bar_cells(bar, bar.volts);
    out += ',';
    out += std::to_string(bar.hight);
    out += bar_time_cells(bar, interval);
    out += '\n';
  });
  return out;
}

}  // namespace report
