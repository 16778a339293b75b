#include <hdf5.h>
#include <libdeflate.h>

#include <array>
#include <chrono>
#include <mutex>

#include "run_table/record_sequence.h"
#include "runs/run_file.h"
#include "runs/run_layout.h"

namespace run_table {

namespace {

constexpr size_t kCodeBytes = sizeof(uint16_t) * N_max;
// The times are read a block at a time, as they are chunked.
constexpr hsize_t kTimesBlock = 1024;

// The run's records. The run file's own reader takes one record at a time; when the run is
// laid out as this program writes it (a record a chunk, shuffled and deflated), a record's
// chunk is read raw through the library and inflated apart from it, so that threads
// inflate their records side by side rather than one after another in the library's lock.
class RunRecords final : public RecordSequence {
 public:
  RunRecords(std::unique_ptr<runs::RunFile> run, int64_t first, int64_t end)
      : run_(std::move(run)), first_(first), end_(end) {
    find_chunks();
  }
  ~RunRecords() override { close_handles(); }
  size_t size() const override { return static_cast<size_t>(end_ - first_); }
  int64_t number(size_t i) const override { return first_ + static_cast<int64_t>(i) + 1; }
  std::string name(size_t i) const override {
    return run_->path() + " record " + std::to_string(number(i));
  }
  bool read(size_t i, RunRecord* record, std::string* error) const override {
    const int64_t k = first_ + static_cast<int64_t>(i);
    if (apart_) {
      std::string why;
      read_some(i, i + 1, record, &why);
      *error = why;
      return why.empty();
    }
    records::Record read;
    {
      const std::lock_guard held(lock_);
      if (!run_->read(k, &read, error)) return false;
    }
    record->codes = std::move(read.codes);
    record->info = read.info;
    return true;
  }

 private:
  void find_chunks();
  void close_handles() {
    for (hid_t* id : {&codes_, &times_}) {
      if (*id >= 0) H5Dclose(*id);
      *id = -1;
    }
    if (file_ >= 0) H5Fclose(file_);
    file_ = -1;
  }
  void read_some(size_t from, size_t to, RunRecord* records, std::string* errors) const override;

  // A record's chunk as the file holds it, and its time.
  struct Packed {
    std::vector<unsigned char> bytes;
    int64_t nanoseconds = 0;
  };
  bool fetch(int64_t k, Packed* packed) const;  // under the lock
  bool unpack(const Packed& packed, RunRecord* record) const;
  std::string cannot_read(int64_t k) const {
    return "cannot read record " + std::to_string(k + 1) + " of " + run_->path();
  }
  bool read_whole(int64_t k, RunRecord* record) const;
  void set_info(int64_t nanoseconds, RunRecord* record) const;
  bool time_of(int64_t k, int64_t* nanoseconds) const;  // under the lock

  std::unique_ptr<runs::RunFile> run_;
  int64_t first_, end_;
  mutable std::mutex lock_;
  // For reading apart: the library's own handles, and the file's descriptor.
  hid_t file_ = -1, codes_ = -1, times_ = -1;
  bool shuffled_ = false;
  bool apart_ = false;  // the chunks are read raw and inflated here
  mutable int64_t times_from_ = -1;
  mutable std::array<int64_t, kTimesBlock> times_block_{};
};

void RunRecords::find_chunks() {
  const std::string& path = run_->path();
  // Opened as the run file's reader opens it, which the library then shares.
  const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
  H5Pset_file_locking(access, false, true);
  file_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, access);
  if (file_ < 0) file_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY, access);
  H5Pclose(access);
  if (file_ < 0) return;
  codes_ = H5Dopen2(file_, runs::kCodes, H5P_DEFAULT);
  times_ = H5Dopen2(file_, runs::kReadAt, H5P_DEFAULT);
  if (codes_ < 0 || times_ < 0) return;
  const hid_t type = H5Dget_type(codes_);
  const bool codes_as_here = H5Tequal(type, H5T_STD_U16LE) > 0;
  H5Tclose(type);
  const hid_t layout = H5Dget_create_plist(codes_);
  hsize_t chunk[2] = {};
  bool laid_out = codes_as_here && H5Pget_layout(layout) == H5D_CHUNKED &&
                  H5Pget_chunk(layout, 2, chunk) == 2 && chunk[0] == 1 && chunk[1] == N_max;
  const int filters = H5Pget_nfilters(layout);
  for (int f = 0; laid_out && f < filters; ++f) {
    unsigned flags = 0, config = 0;
    size_t values = 0;
    const H5Z_filter_t id = H5Pget_filter2(layout, static_cast<unsigned>(f), &flags, &values,
                                           nullptr, 0, nullptr, &config);
    if (id == H5Z_FILTER_SHUFFLE && f == 0) {
      shuffled_ = true;
    } else if (id != H5Z_FILTER_DEFLATE || f != filters - 1) {
      laid_out = false;
    }
  }
  H5Pclose(layout);
  apart_ = laid_out && filters > 0;
  if (!apart_) close_handles();
}

bool RunRecords::time_of(int64_t k, int64_t* nanoseconds) const {
  const hsize_t from = static_cast<hsize_t>(k) / kTimesBlock * kTimesBlock;
  if (times_from_ != static_cast<int64_t>(from)) {
    const hid_t space = H5Dget_space(times_);
    hsize_t extent = 0;
    H5Sget_simple_extent_dims(space, &extent, nullptr);
    const hsize_t count = std::min(kTimesBlock, extent - from);
    const hid_t memory = H5Screate_simple(1, &count, nullptr);
    const bool read =
        H5Sselect_hyperslab(space, H5S_SELECT_SET, &from, nullptr, &count, nullptr) >= 0 &&
        H5Dread(times_, H5T_NATIVE_INT64, memory, space, H5P_DEFAULT, times_block_.data()) >= 0;
    H5Sclose(memory);
    H5Sclose(space);
    if (!read) return false;
    times_from_ = static_cast<int64_t>(from);
  }
  *nanoseconds = times_block_[static_cast<size_t>(k - times_from_)];
  return true;
}

bool RunRecords::fetch(int64_t k, Packed* packed) const {
  const hsize_t at[2] = {static_cast<hsize_t>(k), 0};
  hsize_t size = 0;
  uint32_t skipped_filters = 0;
  if (!time_of(k, &packed->nanoseconds) || H5Dget_chunk_storage_size(codes_, at, &size) < 0 ||
      size == 0 || size > 2 * kCodeBytes) {
    return false;
  }
  packed->bytes.resize(size);
  return H5Dread_chunk(codes_, H5P_DEFAULT, at, &skipped_filters, packed->bytes.data()) >= 0 &&
         skipped_filters == 0;
}

bool RunRecords::unpack(const Packed& packed, RunRecord* record) const {
  // Whole-buffer inflation, which is some twice as fast as zlib's streaming one.
  thread_local const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)>
      inflater(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  thread_local std::vector<unsigned char> bytes(kCodeBytes);
  if (!inflater ||
      libdeflate_zlib_decompress(inflater.get(), packed.bytes.data(), packed.bytes.size(),
                                 bytes.data(), kCodeBytes, nullptr) != LIBDEFLATE_SUCCESS) {
    return false;
  }
  record->codes.resize(N_max);
  // Shuffled, every code's low byte comes first, then every high byte.
  for (size_t j = 0; j < static_cast<size_t>(N_max); ++j) {
    record->codes[j] = shuffled_ ? static_cast<uint16_t>(bytes[j] | bytes[N_max + j] << 8)
                                 : static_cast<uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
  }
  set_info(packed.nanoseconds, record);
  return true;
}

void RunRecords::read_some(size_t from, size_t to, RunRecord* records, std::string* errors) const {
  if (!apart_) {
    RecordSequence::read_some(from, to, records, errors);
    return;
  }
  // The library's share for all of them under one taking of the lock; the rest side by side.
  thread_local std::vector<Packed> packed;
  packed.resize(to - from);
  std::vector<char> fetched(to - from);
  {
    const std::lock_guard held(lock_);
    for (size_t i = from; i < to; ++i)
      fetched[i - from] = fetch(first_ + int64_t(i), &packed[i - from]);
  }
  for (size_t i = from; i < to; ++i) {
    const int64_t k = first_ + static_cast<int64_t>(i);
    RunRecord* record = &records[i - from];
    errors[i - from].clear();
    // A chunk whose filters were skipped when it was written is read whole.
    if (!(fetched[i - from] && unpack(packed[i - from], record)) && !read_whole(k, record)) {
      errors[i - from] = cannot_read(k);
    }
  }
}

bool RunRecords::read_whole(int64_t k, RunRecord* record) const {
  record->codes.resize(N_max);
  int64_t nanoseconds = 0;
  const std::lock_guard held(lock_);
  const hsize_t start[2] = {static_cast<hsize_t>(k), 0}, size[2] = {1, hsize_t{N_max}};
  const hid_t space = H5Dget_space(codes_);
  const hid_t row = H5Screate_simple(2, size, nullptr);
  const bool read =
      time_of(k, &nanoseconds) &&
      H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, size, nullptr) >= 0 &&
      H5Dread(codes_, H5T_NATIVE_UINT16, row, space, H5P_DEFAULT, record->codes.data()) >= 0;
  H5Sclose(row);
  H5Sclose(space);
  if (read) set_info(nanoseconds, record);
  return read;
}

void RunRecords::set_info(int64_t nanoseconds, RunRecord* record) const {
  using namespace std::chrono;
  record->info.source = run_->facts().source;
  record->info.read_at = system_clock::time_point(
      duration_cast<system_clock::duration>(std::chrono::nanoseconds(nanoseconds)));
  record->info.sample_interval_s = run_->facts().sample_interval_s;
  record->info.note = run_->facts().notes.note;
}

}  // namespace

bool is_run_file(const std::string& path) {
  return runs::looks_like_hdf5(path);
}

std::unique_ptr<RecordSequence> run_records(const std::string& path, const RecordRange& range,
                                            std::string* error) {
  auto run = std::make_unique<runs::RunFile>();
  if (!run->open(path, error)) return nullptr;
  const int64_t count = run->count();
  const int64_t first = range.first.value_or(1), last = range.last.value_or(count);
  if (first < 1 || last > count || first > last) {
    *error = path + " has " + std::to_string(count) + " records: there are no records " +
             std::to_string(first) + " to " + std::to_string(last);
    return nullptr;
  }
  return std::make_unique<RunRecords>(std::move(run), first - 1, last);
}

}  // namespace run_table
