#pragma once
// The records of a run in acquisition order, each read on its own, so that several threads
// can read different records at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/state.h"

namespace runs {
class RunFile;
}

namespace run_table {

struct RunRecord {
  std::vector<uint16_t> codes;  // N_max of them
  // The codes' bytes as a run stores them, shuffled (chart/record_codes.h): only where the
  // reader was asked to leave them so.
  bool shuffled = false;
  RecordInfo info;
};

// A thread's n flags for one read of records, all false, until its next call.
inline bool* shuffled_flags(size_t n) {
  thread_local std::unique_ptr<bool[]> flags;
  thread_local size_t room = 0;
  if (room < n) {
    flags = std::make_unique<bool[]>(n);
    room = n;
  }
  std::fill(flags.get(), flags.get() + n, false);
  return flags.get();
}

// A note, and the number of the record it begins at.
struct NoteFrom {
  int64_t number;
  std::string note;
};

class RecordSequence {
 public:
  virtual ~RecordSequence() = default;
  virtual size_t size() const = 0;
  // The record's number, as the tables give it in their record column.
  virtual int64_t number(size_t i) const = 0;
  // The record as a message names it: its file, or the run and the record's number.
  virtual std::string name(size_t i) const = 0;
  // The record's own file name, without its folder, for a record that has a file of its
  // own; empty for a record of a run.
  virtual std::string file_name(size_t) const { return {}; }
  // Whether the names file_name gives are runs' (the records of several runs) rather than
  // record files'.
  virtual bool names_runs() const { return false; }
  // Where the records' notes change, by record number: the first record's note, then each
  // other note from the record it begins at (the sessions of a run added to with --append
  // and another --note). Empty when the sequence cannot tell without reading every record.
  virtual std::vector<NoteFrom> notes() const { return {}; }
  // Reads record i; false with *error saying why it cannot be. Safe from several threads.
  virtual bool read(size_t i, RunRecord* record, std::string* error) const = 0;
  // Reads records from to to - 1 into records[0...], and why each that cannot be read
  // cannot into errors[...] (empty for those read); both hold to - from entries. A source
  // that must read one record at a time does its share for all of them at once. With
  // `shuffled`, a source whose codes are stored shuffled may leave them so (RunRecord).
  virtual void read_some(size_t from, size_t to, RunRecord* records, std::string* errors,
                         bool shuffled = false) const {
    (void)shuffled;
    for (size_t i = from; i < to; ++i) {
      errors[i - from].clear();
      records[i - from].shuffled = false;
      read(i, &records[i - from], &errors[i - from]);
    }
  }
};

// Record files (.rec), and every record file in the folders among `inputs`, in the order
// they were read (the time in each header; files of one millisecond by their names, with
// numbers in names compared as numbers). Numbered from 1 in that order. Nothing, with
// *error, when a folder cannot be listed or holds no record file.
std::unique_ptr<RecordSequence> record_files(const std::vector<std::string>& inputs,
                                             std::string* error);

// Records first to last, counted from 1 as a run's records are; either end open.
struct RecordRange {
  std::optional<int64_t> first, last;
};

// Whether a file is a run file (HDF5) rather than a record file.
bool is_run_file(const std::string& path);

// Which run could not be opened, beside the message of why: its name and the errno of the
// system call that failed (0 for a file that was read and refused).
struct Unopened {
  std::string file;
  int system_error = 0;
};

// The records of several run files, one run after another in the order they began (then by
// their names), each record numbered as its run numbers it and named by its run as given.
// A run is opened to count its records, and again only while its records are read. Nothing,
// with *error, when a run cannot be read or none holds a record.
std::unique_ptr<RecordSequence> run_series(const std::vector<std::string>& runs,
                                           std::string* error, Unopened* unopened = nullptr);

// The run files in `folder` (its .h5 files that are HDF5's, and say they are no other kind of
// file, as a bars table does) added to *runs, when it holds no
// record file (.rec): a folder of both is one of record files. False, with *error, when it
// cannot be listed.
bool runs_in_folder(const std::string& folder, std::vector<std::string>* runs, std::string* error);

// The records of a run file within `range`, numbered as the run numbers them. Nothing, with
// *error, for a file that is no run or a range outside it.
std::unique_ptr<RecordSequence> run_records(const std::string& path, const RecordRange& range,
                                            std::string* error, Unopened* unopened = nullptr);
// The same of a run already open, which a program keeps open beside this.
std::unique_ptr<RecordSequence> run_records(std::shared_ptr<runs::RunFile> run,
                                            const RecordRange& range, std::string* error);

}  // namespace run_table
