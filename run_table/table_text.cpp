#include "run_table/table_text.h"

#include <array>

#include "chart/bars.h"
#include "files/csv_text.h"
#include "run_table/bar_rows.h"
#include "records/record_header.h"
#include "report/tables_csv.h"

namespace run_table {

namespace {

std::string facts(const char* kind, const TableFacts& table) {
  std::string out = records::format_line(kind);
  if (!table.source.empty()) out += records::fact_line("source file", table.source);
  out += records::fact_line("records", std::to_string(table.records)) + records::module_facts();
  for (const NoteFrom& note : table.notes) {
    if (&note == &table.notes.front()) {
      if (!note.note.empty()) out += records::fact_line(records::kNoteFact, note.note);
    } else {
      out += records::fact_line(std::string(records::kNoteFact) + " from record " +
                                    std::to_string(note.number),
                                note.note);
    }
  }
  return out;
}

// The last cell of each of a record's rows: its file's name, where the records are files.
std::string file_tail(const std::string& file) {
  // Appended, not "," + cell: GCC 12's optimiser takes the latter for an overlapping copy.
  std::string tail;
  if (!file.empty()) {
    tail = ',';
    tail += files::csv_cell(file);
  }
  return tail;
}

// A name that begins as a formula would is written after a ', as the CSV owner writes it.
std::string file_fact(const TableFacts& table) {
  return table.files_are_runs
             ? "# run: the run file that holds the record, as given; one that begins as a "
               "formula would (=, +, -, @) after a '\n"
             : "# file: the record file's name, in its folder; one that begins as a formula "
               "would (=, +, -, @) after a '\n";
}

}  // namespace

const char* file_column(const TableFacts& table) {
  return table.files_are_runs ? "run" : "file";
}

std::string bars_head(const TableFacts& table) {
  const bool with_seconds = table.with_seconds;
  std::string out = "record,read_at,row,harmonic,first_sample,last_sample,amplitude";
  if (with_seconds) out += ",time_s,frequency_hz";
  if (table.with_files) out += std::string(",") + file_column(table);
  out += '\n';
  out += facts("run bars", table);
  out += "# read_at: UTC\n";
  out += "# harmonic: cycles per record; 0 is the full-record bar, twice the magnitude of the mean, 2 x |mean|\n";
  out += "# amplitude: volts\n";
  if (table.with_files) out += file_fact(table);
  if (with_seconds) {
    out +=
        "# time_s: the window's first sample, seconds after the record's first; "
        "frequency_hz: the harmonic in hertz; both empty where a record's sample interval "
        "is not known\n";
  }
  return out;
}

std::string samples_head(const TableFacts& table) {
  const bool with_seconds = table.with_seconds;
  std::string out = "record,index,code,volts";
  if (with_seconds) out += ",time_s";
  if (table.with_files) out += std::string(",") + file_column(table);
  out += '\n';
  out += facts("run samples", table);
  if (table.with_files) out += file_fact(table);
  if (with_seconds) {
    out +=
        "# time_s: seconds from the record's first sample; empty where a record's sample "
        "interval is not known\n";
  }
  return out;
}

void append_bar_rows(std::string& out, int64_t number, const RecordInfo& info,
                     const double* amplitudes, bool with_seconds, const std::string& file) {
  std::array<BarRow, kBarsPerRecord> rows;
  bar_rows(number, info, amplitudes, with_seconds, rows.data());
  // The cells every row of the record shares, made once.
  const std::string lead = record_cells_text(rows[0]) + ',';
  const std::string tail = file_tail(file) + '\n';
  for (const BarRow& row : rows) {
    out += lead;
    append_bar_cells(out, row, with_seconds);
    out += tail;
  }
}

void append_sample_rows(std::string& out, int64_t number, const RecordInfo& info,
                        const uint16_t* codes, const float* volts, bool with_seconds,
                        const std::string& file) {
  const std::string lead = std::to_string(number) + ',';
  const double interval = with_seconds ? info.sample_interval_s : 0;
  // The cells every row of the record shares: its number first, and after the sample's
  // cells an empty time where the interval is not known, and its file.
  std::string tail = with_seconds && interval <= 0 ? "," : "";
  tail += file_tail(file);
  tail += '\n';
  for (int16_t i = 0; i < N_max; ++i) {
    out += lead;
    report::append_sample_cells(out, i, &codes[i], volts[i], interval);
    out += tail;
  }
}

}  // namespace run_table
