#include "run_table/table_text.h"

#include <array>

#include "chart/bars.h"
#include "run_table/bar_rows.h"
#include "records/record_header.h"
#include "report/tables_csv.h"

namespace run_table {

namespace {

std::string facts(const char* kind, size_t records) {
  return records::format_line(kind) + records::fact_line("records", std::to_string(records)) +
         records::module_facts();
}

}  // namespace

std::string bars_head(size_t records, bool with_seconds) {
  std::string out = "record,read_at,row,harmonic,first_sample,last_sample,amplitude";
  if (with_seconds) out += ",time_s,frequency_hz";
  out += '\n';
  out += facts("run bars", records);
  out += "# read_at: UTC\n";
  out += "# harmonic: cycles per record; 0 is the full-record bar, twice the mean\n";
  out += "# amplitude: volts\n";
  if (with_seconds) {
    out +=
        "# time_s: the window's first sample, seconds after the record's first; "
        "frequency_hz: the harmonic in hertz; both empty where a record's sample interval "
        "is not known\n";
  }
  return out;
}

std::string samples_head(size_t records, bool with_seconds) {
  std::string out = with_seconds ? "record,index,code,volts,time_s\n" : "record,index,code,volts\n";
  out += facts("run samples", records);
  if (with_seconds) {
    out +=
        "# time_s: seconds from the record's first sample; empty where a record's sample "
        "interval is not known\n";
  }
  return out;
}

void append_bar_rows(std::string& out, int64_t number, const RecordInfo& info,
                     const double* amplitudes, bool with_seconds) {
  std::array<BarRow, kBarsPerRecord> rows;
  bar_rows(number, info, amplitudes, with_seconds, rows.data());
  for (const BarRow& row : rows) {
    out += bar_row_text(row, with_seconds);
    out += '\n';
  }
}

void append_sample_rows(std::string& out, int64_t number, const RecordInfo& info,
                        const uint16_t* codes, const float* volts, bool with_seconds) {
  const std::string lead = std::to_string(number) + ',';
  const double interval = info.sample_interval_s;
  for (int16_t i = 0; i < N_max; ++i) {
    out += lead;
    out += report::sample_cells(i, &codes[i], volts[i], with_seconds ? interval : 0);
    if (with_seconds && interval <= 0) out += ',';
    out += '\n';
  }
}

}  // namespace run_table
