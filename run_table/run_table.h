#pragma once
// The tables of a run: every record read, its 64 amplitudes computed as the chart computes
// them, and its rows written, on several threads, in the run's order, with memory bounded
// whatever the run's length.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "report/run_figure.h"
#include "run_table/bar_rows.h"
#include "run_table/record_sequence.h"
#include "runs/h5_handle.h"

namespace run_table {

// Every record's amplitudes in volts (64 a record, in the order of bar_layout()) and its
// time, kept for a figure of the whole run: the one thing here that grows with the run, by
// some 520 bytes a record.
struct KeptAmplitudes {
  std::vector<double> volts;
  std::vector<std::chrono::system_clock::time_point> read_at;
  std::vector<int64_t> numbers;  // each record's number, as the tables give it
  double sample_interval_s = 0;  // the first record's
  // The records' notes: the first record's, then "from record K: B" where a session with
  // another note begins (a run added to with --append and another --note).
  std::string note;
  std::string last_note;  // the latest record's

  // What the figure of the run is drawn from, these kept as it stands; `source` names the run
  // (or the folder) in its title.
  report::RunAmplitudes figure(std::string source) const;
};

// The tables asked for; null for those that are not. Nothing is committed here.
struct TableOutputs {
  files::ByteSink* bars_csv = nullptr;
  files::ByteSink* samples_csv = nullptr;
  files::ByteSink* bars_h5 = nullptr;  // HDF5 fills its temporary_path() by name
  KeptAmplitudes* kept = nullptr;        // for a figure of the run
  // Hears each record's kBarsPerRecord rows of the bars table as numbers, in the tables'
  // order, on the calling thread, with the record file's name where the records are files
  // (the CSV's last column then); for a program that takes the table in memory. Returning
  // false stops the run (its caller was interrupted), with `stopped` as the reason.
  std::function<bool(const BarRow* rows, const std::string& file)> bar_rows;
};

struct TableSettings {
  int jobs = 1;
  // Whether the HDF5 library may be called from several threads at once; without that, the
  // table runs on one thread whatever `jobs` says.
  bool hdf5_thread_safe = runs::hdf5_thread_safe();
  bool skip_bad = false;  // a record that cannot be read is told and left out
  bool progress = false;  // drawn on standard error
  std::string source;     // the run file's or the folder's name, for the tables' facts
};

// The reason of a run that bar_rows stopped.
inline constexpr const char* kTableStopped = "the tables were stopped";

struct TableEnd {
  std::string error;            // empty once every record is written, else why the run stopped
  bool record_refused = false;  // by a record that cannot be read, rather than an output
  size_t refused_at = 0;        // then its place in the sequence
};

// Whether the bars table has the seconds and hertz columns: when the first record's sample
// interval is known.
bool tables_with_seconds(const RecordSequence& records);

// `skipped` hears each record left out, with why.
TableEnd table_run(const RecordSequence& records, const TableOutputs& outputs,
                   const TableSettings& settings,
                   const std::function<void(const std::string&)>& skipped);

}  // namespace run_table
