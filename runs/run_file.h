#pragma once
// A run file: every record of a run in one HDF5 file (the layout is in run_layout.h). A run
// is written by one program while others read it (HDF5's single-writer/multiple-reader
// mode): each record is flushed to the system as it is added, so a killed program loses
// none of them, and synced to the disk within a second and at the end. A file
// whose writer died opens as it is and is appended to as if it had been closed.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_names.h"
#include "records/record_file.h"
#include "runs/disk_sync.h"
#include "runs/run_sessions.h"
#include "state/state.h"

struct stat;

namespace runs {

// What the user and the bench said of a run as it began: the user's note (--note), and on
// the simulated bench the signal it digitised and the seed of its noise (none: new noise at
// every readout). Empty where nothing was said.
struct RunNotes {
  std::string note;
  std::string sim_signal;
  std::optional<std::uint32_t> sim_seed;
};

// What a run says of all its records, beyond the module facts every record shares.
struct RunFacts {
  RecordSource source = RecordSource::kNone;
  double sample_interval_s = 0;  // 0 when not known
  std::string program_version;   // of the program that began the run
  std::string started_at;        // when it began, as records::iso_time writes it
  RunNotes notes;
};

enum class Existing {
  kRefuse,  // an existing file is refused
  kAppend,  // an existing run is added to when its facts match; a missing one is begun
};

inline constexpr std::string_view kRunExtension = ".h5";
// Whether a file's name (or a path's last part) names a run: "run3.h5", "RUN3.H5". A folder
// lists its runs by name; one given by the user is told by its signature first.
inline bool is_run_name(std::string_view name) {
  return files::has_extension(name, kRunExtension);
}

// True when the file begins with HDF5's signature, as a run file does.
bool looks_like_hdf5(const std::string& path);
// True when the HDF5 file says it is a file of another kind than a run (its "format" names
// another): a table of bars beside runs, say.
bool is_other_format(const std::string& path);

struct StoredAttribute;

class RunFile {
 public:
  RunFile();
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  ~RunFile();  // closes, as close() does

  // Opens a run to read. False, with *error saying why, for a file that cannot be read or
  // that is not a run of this format. The records read name the run as `name` (a program
  // that opens it through another path, a descriptor's, knows it by its own name); by
  // default as the path's file name.
  bool open(const std::string& path, std::string* error, const std::string& name = {});
  // After an open that failed: the errno of the system call that failed, or 0 for a file
  // that was read and refused.
  int open_errno() const { return open_errno_; }
  // Begins a run at `path` for records from `source`, or adds to one (see Existing). False,
  // with *error saying why, when the file cannot be made or may not be added to.
  // A run begun here keeps `notes`; one added to keeps its own.
  bool create(const std::string& path, RecordSource source, double sample_interval_s,
              Existing existing, std::string* error, const RunNotes& notes = {});

  bool is_open() const;
  bool writing() const;
  const std::string& path() const { return path_; }
  // The run's file name without its folder, as its records name it.
  const std::string& name() const { return name_; }
  const RunFacts& facts() const { return facts_; }

  // The records in the run; for a run another program is writing, as many as it has added
  // (as many as when this program last looked, while it has the run open more than once).
  // *current is false when the count is the one of an earlier look, the run being open more
  // than once in this program just then: another program may have added records since, and
  // only a later count sees them.
  std::int64_t count(bool* current = nullptr);
  // Record k (from 0), with the run's facts, its note, and the run's file name and the
  // record's number as where it came from. False, with *error, when there is none or it
  // cannot be read. Safe from several threads at once: under a lock the library finds the
  // record's chunk and copies its bytes as stored, and the thread unpacks them itself, within
  // the record's size, side by side with the others; an unusual chunk (its filters skipped)
  // or layout is read through the library, its chunks checked first.
  bool read(std::int64_t k, records::Record* record, std::string* error);
  // The read times of records first, first + 1 ... up to the count, and at most `most` of
  // them, in ns since the epoch, added to *times. False, with *error, when they cannot be
  // read.
  bool read_times(std::int64_t first, std::int64_t most, std::vector<std::int64_t>* times,
                  std::string* error);
  // Records first .. first + n - 1 into records[0 ...], and why each that cannot be read
  // cannot into errors[...] (empty for those read): read's work for all of them under one
  // taking of the lock. With `shuffled` (n of them), a record whose codes the run stores
  // shuffled may be left so (unpack_codes, stored_layout.h), shuffled[i] saying whether it is:
  // its codes' 2 N_max bytes are every low byte, then every high byte.
  void read_some(std::int64_t first, std::size_t n, records::Record* records, std::string* errors,
                 bool* shuffled = nullptr);
  // Where the notes of records first to end - 1 (from 0) change, as each record read carries
  // them: record first's note, then each session's that begins among them with another.
  std::vector<Session> notes_between(std::int64_t first, std::int64_t end) const;
  // How records are read: as above, or every one through the library (the plain twin).
  enum class ReadPath { kChunks, kLibrary };
  void set_read_path(ReadPath path) { read_path_ = path; }
  // Every attribute of the run as its file holds it, into *attributes (run_attribute_list.h);
  // false, with *error, when they cannot be read.
  bool attributes(std::vector<StoredAttribute>* attributes, std::string* error);
  // Adds a record at the end. False, with *error saying why, when it could not be written:
  // then the run is closed and keeps every record added before.
  bool append(const records::Record& record, std::string* error);
  // Syncs and closes the run; false, with *error, when the last writes failed.
  bool close(std::string* error);

 private:
  struct Handles;
  bool fail(std::string* error, const std::string& what);
  // The steps of create: the facts of a run added to or begun, then its file reopened or made.
  bool take_run_to_append(const std::string& path, int fd, RecordSource source,
                          double sample_interval_s, std::string* error);
  void take_new_run(int fd, RecordSource source, double sample_interval_s, const RunNotes& notes);
  bool reopen_to_append(const std::string& path, const struct ::stat& status,
                        const std::string& note, std::string* error);
  bool make_run_file(const std::string& path, std::string* error);
  bool open_datasets(std::string* error);
  std::int64_t count_locked();
  // Reads the sessions table into sessions_ (refreshed first with `refresh`, count_locked's
  // rule); empty, or why it is no run's, sessions_ then as it was.
  std::string take_sessions(hid_t file, bool refresh);
  std::uint64_t file_size() const;
  bool time_of(std::int64_t k, std::int64_t count, std::int64_t* nanoseconds, std::string* why);
  struct Fetched;
  bool fetch(std::int64_t k, records::Record* record, Fetched* fetched);
  bool read_through_library(std::int64_t k, records::Record* record, std::string* why);
  void set_info(std::int64_t k, std::int64_t nanoseconds, records::Record* record) const;

  std::unique_ptr<Handles> h_;
  std::string path_;
  std::string name_;
  RunFacts facts_;
  // The sessions that added to the run, each with its note; none in a run made before they
  // were kept (its note is then the attribute's, for every record).
  std::vector<Session> sessions_;
  bool has_sessions_ = false;
  // The count when a reader last read the sessions: a session another program begins comes
  // with records beyond it.
  std::int64_t sessions_read_at_ = 0;
  std::int64_t count_ = 0;  // the records a writer has added
  int lock_fd_ = -1;        // a writer's own lock, and the descriptor it syncs through
  std::unique_ptr<DiskSync> disk_sync_;
  ReadPath read_path_ = ReadPath::kChunks;
  int open_errno_ = 0;
};

}  // namespace runs
