// Reading a run's records: the count, the index of where each record's chunk lies, and the
// two ways of reading a record (its chunk read and unpacked here, or through the library).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "runs/h5_handle.h"
#include "runs/run_file.h"
#include "runs/run_handles.h"
#include "runs/stored_layout.h"
#include "state/state.h"

namespace runs {

namespace {

constexpr std::size_t kCodeBytes = sizeof(std::uint16_t) * std::size_t(N_max);
// The index is read a block of records at a time, as the times are chunked.
constexpr hsize_t kIndexBlock = 1024;

std::string cannot_read(std::int64_t k, const std::string& path, const std::string& why) {
  return "cannot read record " + std::to_string(k + 1) + " of " + path + ": " + why;
}

// Reads size bytes at offset, however many calls that takes.
bool read_fully(int fd, unsigned char* bytes, std::size_t size, std::uint64_t offset,
                std::string* why) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      *why = got < 0 ? std::strerror(errno) : "its chunk lies beyond the end of the file";
      return false;
    }
    bytes += got;
    size -= std::size_t(got);
    offset += std::uint64_t(got);
  }
  return true;
}

}  // namespace

std::int64_t RunFile::count() {
  if (!is_open()) return 0;
  const std::lock_guard held(h_->lock);
  return count_locked();
}

std::int64_t RunFile::count_locked() {
  if (h_->writing) return count_;
  // HDF5 shares an object opened twice in one program, and a dataset refreshed while another
  // handle holds it reads its first chunk for every row from then on, through every handle:
  // the datasets are refreshed only while this reader's two are the file's only ones open.
  if (h_->swmr_read && H5Fget_obj_count(h_->file.get(), H5F_OBJ_DATASET) == 2) {
    H5Drefresh(h_->codes.get());
    H5Drefresh(h_->read_at.get());
  }
  hsize_t rows[2] = {0, 0}, times = 0;
  const H5Handle codes_space(H5Dget_space(h_->codes.get()), H5Sclose);
  const H5Handle times_space(H5Dget_space(h_->read_at.get()), H5Sclose);
  H5Sget_simple_extent_dims(codes_space.get(), rows, nullptr);
  H5Sget_simple_extent_dims(times_space.get(), &times, nullptr);
  // A record's time is written after its codes: a record counts once both are there.
  return std::int64_t(std::min(rows[0], times));
}

std::uint64_t RunFile::file_size() const {
  struct stat status {};
  const int fd = h_->fd >= 0 ? h_->fd : lock_fd_;
  return fstat(fd, &status) == 0 ? std::uint64_t(status.st_size) : 0;
}

bool RunFile::index_to(std::int64_t k, std::int64_t count, std::string* why) {
  Handles& h = *h_;
  const std::uint64_t size = file_size();
  while (h.index.size() <= std::size_t(k)) {
    const hsize_t from = h.index.size();
    const hsize_t to = std::min(hsize_t(count), (from / kIndexBlock + 1) * kIndexBlock);
    // The times first, through the library, once their chunks are known to unpack.
    if (std::string stored = check_rows(h.read_at.get(), h.times_storage, from, to, size);
        !stored.empty()) {
      *why = "its times: " + stored;
      return false;
    }
    std::vector<std::int64_t> times(to - from);
    const hsize_t n = to - from;
    const H5Handle space(H5Dget_space(h.read_at.get()), H5Sclose);
    const H5Handle memory(H5Screate_simple(1, &n, nullptr), H5Sclose);
    if (H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &from, nullptr, &n, nullptr) < 0 ||
        H5Dread(h.read_at.get(), H5T_NATIVE_INT64, memory.get(), space.get(), H5P_DEFAULT,
                times.data()) < 0) {
      *why = hdf5_failure();
      return false;
    }
    for (hsize_t r = from; r < to; ++r) {
      Handles::Place place;
      place.nanoseconds = times[r - from];
      const hsize_t at[2] = {r, 0};
      unsigned skipped = 0;
      hsize_t stored = 0;
      if (H5Dget_chunk_info_by_coord(h.codes.get(), at, &skipped, &place.address, &stored) < 0) {
        *why = hdf5_failure();
        return false;
      }
      place.skipped = skipped;
      if (place.address == HADDR_UNDEF || stored == 0) {
        place.fault = Handles::Fault::kNotStored;
      } else if (place.address > size || stored > size - place.address) {
        place.fault = Handles::Fault::kBeyondEnd;
      } else if (stored > largest_stored(kCodeBytes)) {
        place.fault = Handles::Fault::kTooLarge;
      } else {
        place.size = std::uint32_t(stored);
      }
      h.index.push_back(place);
    }
  }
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
  if (H5Sselect_hyperslab(codes_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(h.codes.get(), H5T_NATIVE_UINT16, codes_row.get(), codes_space.get(), H5P_DEFAULT,
              record->codes.data()) < 0 ||
      H5Sselect_hyperslab(times_space.get(), H5S_SELECT_SET, start, nullptr, &one, nullptr) < 0 ||
      H5Dread(h.read_at.get(), H5T_NATIVE_INT64, time_cell.get(), times_space.get(), H5P_DEFAULT,
              &nanoseconds) < 0) {
    *why = hdf5_failure();
    return false;
  }
  set_info(nanoseconds, record);
  return true;
}

void RunFile::set_info(std::int64_t nanoseconds, records::Record* record) const {
  using namespace std::chrono;
  record->info.source = facts_.source;
  record->info.read_at = system_clock::time_point(
      duration_cast<system_clock::duration>(std::chrono::nanoseconds(nanoseconds)));
  record->info.sample_interval_s = facts_.sample_interval_s;
}

bool RunFile::read(std::int64_t k, records::Record* record, std::string* error) {
  if (!is_open()) {
    *error = path_ + " is not open: there is no record " + std::to_string(k + 1);
    return false;
  }
  Handles& h = *h_;
  Handles::Place place;
  std::string why;
  {
    const std::lock_guard held(h.lock);
    // The library's error stacks are kept per thread: a worker's too are the program's to say.
    quiet_hdf5();
    const std::int64_t n = count_locked();
    if (k < 0 || k >= n) {
      *error = path_ + " has " + std::to_string(n) + " records: there is no record " +
               std::to_string(k + 1);
      return false;
    }
    const bool apart = !h.writing && h.chunk_a_record && read_path_ == ReadPath::kChunks;
    if (apart && !index_to(k, n, &why)) {
      *error = cannot_read(k, path_, why);
      return false;
    }
    if (apart) place = h.index[std::size_t(k)];
    // A chunk whose filters were skipped when it was written is read whole, as is every
    // record of another layout.
    if (!apart || place.skipped != 0) {
      if (read_through_library(k, record, &why)) return true;
      *error = cannot_read(k, path_, why);
      return false;
    }
  }
  switch (place.fault) {
    case Handles::Fault::kNone:
      break;
    case Handles::Fault::kNotStored:
      why = "it has no stored chunk";
      break;
    case Handles::Fault::kBeyondEnd:
      why = "its chunk lies beyond the end of the file";
      break;
    case Handles::Fault::kTooLarge:
      why = "its chunk is larger than any record's";
      break;
  }
  thread_local std::vector<unsigned char> stored, bytes;
  stored.resize(place.size);
  bytes.resize(kCodeBytes);
  if (!why.empty() || !read_fully(h.fd, stored.data(), place.size, place.address, &why) ||
      !unpack_chunk(h.codes_storage, 0, stored.data(), place.size, bytes.data(), &why)) {
    *error = cannot_read(k, path_, why);
    return false;
  }
  record->codes.resize(std::size_t(N_max));
  for (std::size_t j = 0; j < std::size_t(N_max); ++j) {
    record->codes[j] = std::uint16_t(bytes[2 * j] | bytes[2 * j + 1] << 8);
  }
  set_info(place.nanoseconds, record);
  return true;
}

}  // namespace runs
