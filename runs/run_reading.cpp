// Reading a run's records: the count, the times, and the two ways of reading a record (its
// chunk copied as stored and unpacked here, or read through the library).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runs/h5_handle.h"
#include "runs/run_attribute_list.h"
#include "runs/run_file.h"
#include "runs/run_handles.h"
#include "runs/stored_layout.h"
#include "state/state.h"

namespace runs {

namespace {

constexpr std::size_t kCodeBytes = sizeof(std::uint16_t) * std::size_t(N_max);
// The times are read a chunk at a time (a block of this many where they are not chunked), and
// never more than the most at once, whatever chunks a file claims.
constexpr hsize_t kTimesBlock = 1024;
constexpr hsize_t kMostTimesBlock = hsize_t{1} << 16;

std::string cannot_read(std::int64_t k, const std::string& path, const std::string& why) {
  return "cannot read record " + std::to_string(k + 1) + " of " + path + ": " + why;
}

}  // namespace

std::int64_t RunFile::count(bool* current) {
  if (current) *current = true;
  if (!is_open()) return 0;
  const std::lock_guard held(h_->lock);
  const std::int64_t n = count_locked();
  if (current) *current = h_->count_current;
  return n;
}

std::int64_t RunFile::count_locked() {
  if (h_->writing) return count_;
  // HDF5 shares an object opened twice in one program, and a dataset refreshed while another
  // handle holds it reads its first chunk for every row from then on, through every handle:
  // the datasets are refreshed only while this reader's two are the file's only ones open.
  h_->count_current = !h_->swmr_read || H5Fget_obj_count(h_->file.get(), H5F_OBJ_DATASET) == 2;
  if (h_->swmr_read && h_->count_current) {
    H5Drefresh(h_->codes.get());
    H5Drefresh(h_->read_at.get());
  }
  hsize_t rows[2] = {0, 0}, times = 0;
  const H5Handle codes_space(H5Dget_space(h_->codes.get()), H5Sclose);
  const H5Handle times_space(H5Dget_space(h_->read_at.get()), H5Sclose);
  H5Sget_simple_extent_dims(codes_space.get(), rows, nullptr);
  H5Sget_simple_extent_dims(times_space.get(), &times, nullptr);
  // A record's time is written after its codes: a record counts once both are there.
  h_->counted = std::int64_t(std::min(rows[0], times));
  // Its row is flushed before the session's first record: records beyond the last look
  // bring any new session's note. Where the table is not refreshed, the notes stay as known.
  if (has_sessions_ && h_->swmr_read && h_->count_current && h_->counted > sessions_read_at_ &&
      take_sessions(h_->file.get(), true).empty()) {
    sessions_read_at_ = h_->counted;
  }
  return h_->counted;
}

std::uint64_t RunFile::file_size() const {
  struct stat status {};
  const int fd = h_->fd >= 0 ? h_->fd : lock_fd_;
  return fstat(fd, &status) == 0 ? std::uint64_t(status.st_size) : 0;
}

bool RunFile::time_of(std::int64_t k, std::int64_t count, std::int64_t* nanoseconds,
                      std::string* why) {
  Handles& h = *h_;
  const auto kept = std::size_t(k - h.times_first);
  if (k >= h.times_first && kept < h.times.size()) {
    *nanoseconds = h.times[kept];
    return true;
  }
  // The block of the record's own chunk, up to the count: what one record needs, and what
  // its neighbours read next will.
  const hsize_t block =
      h.times_storage.chunked ? std::clamp<hsize_t>(h.times_storage.chunk[0], 1, kMostTimesBlock)
                              : kTimesBlock;
  const hsize_t from = hsize_t(k) / block * block;
  const hsize_t to = std::min(hsize_t(count), from + block);
  h.times.clear();
  // Through the library, once their chunks are known to unpack within their size.
  if (std::string stored = check_rows(h.read_at.get(), h.times_storage, from, to, file_size());
      !stored.empty()) {
    *why = "its times: " + stored;
    return false;
  }
  if (to <= hsize_t(k)) {
    *why = "its times end before it";
    return false;
  }
  const hsize_t n = to - from;
  h.times.resize(n);
  const H5Handle space(H5Dget_space(h.read_at.get()), H5Sclose);
  const H5Handle memory(H5Screate_simple(1, &n, nullptr), H5Sclose);
  if (H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &from, nullptr, &n, nullptr) < 0 ||
      H5Dread(h.read_at.get(), H5T_NATIVE_INT64, memory.get(), space.get(), H5P_DEFAULT,
              h.times.data()) < 0) {
    h.times.clear();
    *why = hdf5_failure();
    return false;
  }
  h.times_first = std::int64_t(from);
  *nanoseconds = h.times[std::size_t(k) - from];
  return true;
}

bool RunFile::read_through_library(std::int64_t k, records::Record* record, std::string* why) {
  Handles& h = *h_;
  const std::uint64_t size = file_size();
  const hsize_t row = hsize_t(k);
  // The library's inflation knows no bound, and a record with no stored chunk would read as
  // zeros: the chunks it would read are checked first.
  *why = check_rows(h.codes.get(), h.codes_storage, row, row + 1, size);
  if (why->empty()) {
    if (std::string times = check_rows(h.read_at.get(), h.times_storage, row, row + 1, size);
        !times.empty()) {
      *why = "its time: " + times;
    }
  }
  if (!why->empty()) return false;
  record->codes.assign(std::size_t(N_max), 0);
  const hsize_t start[2] = {row, 0}, count[2] = {1, hsize_t(N_max)};
  const H5Handle codes_space(H5Dget_space(h.codes.get()), H5Sclose);
  const H5Handle codes_row(H5Screate_simple(2, count, nullptr), H5Sclose);
  std::int64_t nanoseconds = 0;
  const hsize_t one = 1;
  const H5Handle times_space(H5Dget_space(h.read_at.get()), H5Sclose);
  const H5Handle time_cell(H5Screate_simple(1, &one, nullptr), H5Sclose);
  // Signed codes are read as the numbers they are, in the same 16 bits.
  if (H5Sselect_hyperslab(codes_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(h.codes.get(), h.signed_codes ? H5T_NATIVE_INT16 : H5T_NATIVE_UINT16,
              codes_row.get(), codes_space.get(), H5P_DEFAULT, record->codes.data()) < 0 ||
      H5Sselect_hyperslab(times_space.get(), H5S_SELECT_SET, start, nullptr, &one, nullptr) < 0 ||
      H5Dread(h.read_at.get(), H5T_NATIVE_INT64, time_cell.get(), times_space.get(), H5P_DEFAULT,
              &nanoseconds) < 0) {
    *why = hdf5_failure();
    return false;
  }
  if (h.signed_codes) {
    for (std::size_t i = 0; i < record->codes.size(); ++i) {
      const auto code = static_cast<std::int16_t>(record->codes[i]);
      if (code < 0) {
        *why = "its codes are signed 16-bit integers, and sample " + std::to_string(i) +
               " holds " + std::to_string(code) + ": a recorder's codes are 0 to 65535";
        return false;
      }
    }
  }
  set_info(k, nanoseconds, record);
  return true;
}

void RunFile::set_info(std::int64_t k, std::int64_t nanoseconds, records::Record* record) const {
  using namespace std::chrono;
  record->info.source = facts_.source;
  record->info.read_at = system_clock::time_point(
      duration_cast<system_clock::duration>(std::chrono::nanoseconds(nanoseconds)));
  record->info.sample_interval_s = facts_.sample_interval_s;
  // Where the record came from, which a record saved from it names.
  record->info.run_file = name_;
  record->info.run_record = k + 1;
}

std::vector<Session> RunFile::notes_between(std::int64_t first, std::int64_t end) const {
  if (!is_open()) return runs::notes_between(sessions_, first, end, facts_.notes.note);
  const std::lock_guard held(h_->lock);
  return runs::notes_between(sessions_, first, end, facts_.notes.note);
}

// A record as fetched under the lock: its chunk's bytes as stored, to be unpacked after it,
// or the whole record when the library read it, or why it cannot be read.
struct RunFile::Fetched {
  std::vector<unsigned char> stored;
  std::int64_t nanoseconds = 0;
  bool whole = false;
  std::string why;
};

bool RunFile::fetch(std::int64_t k, records::Record* record, Fetched* fetched) {
  Handles& h = *h_;
  fetched->whole = false;
  fetched->why.clear();
  std::string& why = fetched->why;
  // A look at the run's end costs the library a refresh: only a record beyond the last one
  // counted needs it.
  const std::int64_t n = k >= h.counted ? count_locked() : h.counted;
  if (k < 0 || k >= n) {
    why = path_ + " has " + std::to_string(n) + " records: there is no record " +
          std::to_string(k + 1);
    return false;
  }
  // The note under the lock: a later count may read the sessions again.
  record->info.note = note_of(sessions_, k, facts_.notes.note);
  bool apart = !h.writing && h.chunk_a_record && read_path_ == ReadPath::kChunks;
  if (apart) {
    // The library finds the chunk and copies its bytes as stored; they are unpacked after
    // the lock, side by side with the other threads.
    const hsize_t at[2] = {hsize_t(k), 0};
    hsize_t size = 0;
    std::uint32_t skipped = 0;
    if (!time_of(k, n, &fetched->nanoseconds, &why)) {
    } else if (H5Dget_chunk_storage_size(h.codes.get(), at, &size) < 0) {
      why = hdf5_failure();
    } else if (size == 0) {
      why = "it has no stored chunk";
    } else if (size > largest_stored(kCodeBytes)) {
      why = "its chunk of " + std::to_string(size) + " bytes is larger than any record's";
    } else if (fetched->stored.resize(size); H5Dread_chunk(h.codes.get(), H5P_DEFAULT, at, &skipped,
                                                           fetched->stored.data()) < 0) {
      why = hdf5_failure();
    }
    if (!why.empty()) {
      why = cannot_read(k, path_, why);
      return false;
    }
    // A chunk whose filters were skipped when it was written is read whole.
    apart = skipped == 0;
  }
  if (!apart) {
    fetched->whole = read_through_library(k, record, &why);
    if (!fetched->whole) why = cannot_read(k, path_, why);
    return fetched->whole;
  }
  return true;
}

bool RunFile::read(std::int64_t k, records::Record* record, std::string* error) {
  read_some(k, 1, record, error);
  return error->empty();
}

void RunFile::read_some(std::int64_t first, std::size_t n, records::Record* records,
                        std::string* errors, bool* shuffled) {
  if (!is_open()) {
    for (std::size_t i = 0; i < n; ++i) {
      errors[i] =
          path_ + " is not open: there is no record " + std::to_string(first + 1 + std::int64_t(i));
    }
    return;
  }
  Handles& h = *h_;
  thread_local std::vector<Fetched> fetched;
  if (fetched.size() < n) fetched.resize(n);
  {
    const std::lock_guard held(h.lock);
    // The library's error stacks are kept per thread: a worker's too are the program's to say.
    quiet_hdf5();
    for (std::size_t i = 0; i < n; ++i) fetch(first + std::int64_t(i), &records[i], &fetched[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    errors[i] = fetched[i].why;
    if (shuffled != nullptr) shuffled[i] = false;
    if (!errors[i].empty() || fetched[i].whole) continue;
    records::Record* record = &records[i];
    record->codes.resize(std::size_t(N_max));
    std::string why;
    if (!unpack_codes(h.codes_storage, fetched[i].stored.data(), fetched[i].stored.size(),
                      record->codes.data(), &why, shuffled != nullptr ? &shuffled[i] : nullptr)) {
      errors[i] = cannot_read(first + std::int64_t(i), path_, why);
      continue;
    }
    set_info(first + std::int64_t(i), fetched[i].nanoseconds, record);
  }
}

bool RunFile::attributes(std::vector<StoredAttribute>* attributes, std::string* error) {
  if (!is_open()) {
    *error = path_ + " is not open";
    return false;
  }
  const std::lock_guard held(h_->lock);
  quiet_hdf5();
  std::string why;
  if (read_attributes(h_->file.get(), attributes, &why)) return true;
  *error = "cannot read " + path_ + ": " + why;
  return false;
}

}  // namespace runs
