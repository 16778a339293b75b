#pragma once
// The bars table of a run as HDF5, for runs too large for text: datasets that h5py, pandas
// and MATLAB read directly.
//   amplitude          N x 64 float64, volts, bars in drawing order
//   record             N int64, the record column of the CSV table
//   read_at            N int64, nanoseconds since 1970-01-01 UTC (attribute "unit")
//   sample_interval_s  N float64, 0 where not known
//   file               N variable-length UTF-8 strings, each record's file name without its
//                      folder; only when the records are files
//   row, harmonic, first_sample, last_sample   64 int16 each: the bars
// and, on the file, where its records came from: "source" (the run file's or the folder's
// name), "first_record" and "last_record" (the numbers tabled), "program_version" (of the
// program that made the table), "sample_interval_s" (the first record's, 0 where not
// known) and "note" (the first record's, when it has one). The file is filled as the run goes, a block of records at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "runs/h5_handle.h"
#include "state/state.h"

namespace run_table {

class BarsH5 {
 public:
  BarsH5() = default;
  BarsH5(const BarsH5&) = delete;
  BarsH5& operator=(const BarsH5&) = delete;
  ~BarsH5();

  // Makes the file at `path` (replacing what is there: a temporary that takes the name
  // `name` when whole) and writes the bars; false with *error saying why. With a
  // `file_column`, each record appended names its file in a dataset of that name.
  bool create(const std::string& path, const std::string& name, const char* file_column,
              std::string* error);
  // Where the records come from, for the file's "source" attribute; before close().
  void set_source(const std::string& source) { source_ = source; }
  bool append(int64_t number, const RecordInfo& info, const double* amplitudes,
              const std::string& file, std::string* error);
  // Writes what is held back and closes the file.
  bool close(std::string* error);

 private:
  bool flush(std::string* error);
  // "cannot write NAME: <what>: <the library's or the system's reason>"; the file is
  // detached, so that nothing more reaches it and closing it cannot fail.
  bool fail(const char* what, std::string* error);

  bool describe(std::string* error);

  std::string name_;
  std::string source_;
  int64_t first_number_ = 0, last_number_ = 0;
  double first_interval_ = 0;
  std::string first_note_;
  // The file is declared first so that it closes last, once the datasets have.
  runs::H5Handle file_;
  runs::H5Handle amplitude_, record_, read_at_, interval_, file_name_;
  runs::H5Handle text_;  // the type of the file names
  uint64_t written_ = 0;
  std::vector<double> amplitudes_, intervals_;
  std::vector<int64_t> numbers_, times_;
  std::vector<std::string> files_;
};

}  // namespace run_table
