#pragma once
// The tables of a run as CSV, laid out as the tables of one record are: the column names
// on the first line, then "# name: value" facts, then one row per record and bar (or per
// record and sample). Each row holds the cells of the one-record table, bit for bit, after
// the record's number (and, for the bars, its time), and, for record files, before the
// file's name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "run_table/record_sequence.h"
#include "state/state.h"

namespace run_table {

// The names and facts. Seconds (and hertz) columns follow when the first record's sample
// interval is known; their cells are empty for a record whose interval is not.
// The facts name the records' source (the run file's or the folder's name) and their notes:
// the first record's, when it has one, as "# note: A", then each other note from the record
// it begins at, as "# note from record 4: B" (empty where a session has none).
struct TableFacts {
  size_t records = 0;
  bool with_seconds = false;
  std::string source;
  std::vector<NoteFrom> notes;
  bool with_files = false;  // record files: each table's rows end in the record's file name
  bool files_are_runs = false;  // and the files named are runs
};
// The column of the records' files: "file", or "run" for the records of several runs.
const char* file_column(const TableFacts& facts);
std::string bars_head(const TableFacts& facts);
std::string samples_head(const TableFacts& facts);

// The 64 rows of one record, from its amplitudes in drawing order; with a file name, it
// ends each row as a CSV cell.
void append_bar_rows(std::string& out, int64_t number, const RecordInfo& info,
                     const double* amplitudes, bool with_seconds, const std::string& file = {});
// The N_max rows of one record; with a file name, as the bars' rows.
void append_sample_rows(std::string& out, int64_t number, const RecordInfo& info,
                        const uint16_t* codes, const float* volts, bool with_seconds,
                        const std::string& file = {});

}  // namespace run_table
