#include "run_table/bars_h5.h"

#include <hdf5.h>

#include <chrono>

#include "chart/bars.h"
#include "runs/h5_handle.h"

namespace run_table {

namespace {

constexpr hsize_t kBars = 64;
// Records held back and written at once: a chunk of each dataset.
constexpr hsize_t kBlock = 1024;

// A dataset of rows of `columns` values that grows with the run.
hid_t growing(hid_t file, const char* name, hid_t type, hsize_t columns) {
  const int rank = columns == 0 ? 1 : 2;
  const hsize_t dims[2] = {0, columns}, max[2] = {H5S_UNLIMITED, columns},
                chunk[2] = {kBlock, columns};
  const hid_t space = H5Screate_simple(rank, dims, max);
  const hid_t plist = H5Pcreate(H5P_DATASET_CREATE);
  // No creation times in the file: the same run gives the same bytes, on any thread count.
  H5Pset_obj_track_times(plist, false);
  H5Pset_chunk(plist, rank, chunk);
  const hid_t set = H5Dcreate2(file, name, type, space, H5P_DEFAULT, plist, H5P_DEFAULT);
  H5Pclose(plist);
  H5Sclose(space);
  return set;
}

bool write_fixed(hid_t file, const char* name, const std::vector<int16_t>& values) {
  const hsize_t dims[1] = {values.size()};
  const hid_t space = H5Screate_simple(1, dims, nullptr);
  const hid_t plist = H5Pcreate(H5P_DATASET_CREATE);
  H5Pset_obj_track_times(plist, false);
  const hid_t set = H5Dcreate2(file, name, H5T_STD_I16LE, space, H5P_DEFAULT, plist, H5P_DEFAULT);
  H5Pclose(plist);
  const bool ok = set >= 0 && H5Dwrite(set, H5T_NATIVE_INT16, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                                       values.data()) >= 0;
  if (set >= 0) H5Dclose(set);
  H5Sclose(space);
  return ok;
}

// Appends `rows` rows from `data` to a growing dataset that holds `before` rows.
bool extend(hid_t set, hid_t type, hsize_t before, hsize_t rows, hsize_t columns,
            const void* data) {
  const int rank = columns == 0 ? 1 : 2;
  const hsize_t size[2] = {before + rows, columns}, start[2] = {before, 0},
                count[2] = {rows, columns};
  if (H5Dset_extent(set, size) < 0) return false;
  const hid_t file_space = H5Dget_space(set);
  const hid_t memory = H5Screate_simple(rank, count, nullptr);
  const bool ok =
      H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
      H5Dwrite(set, type, memory, file_space, H5P_DEFAULT, data) >= 0;
  H5Sclose(memory);
  H5Sclose(file_space);
  return ok;
}

}  // namespace

BarsH5::~BarsH5() {
  std::string ignored;
  if (file_ >= 0) close(&ignored);
}

bool BarsH5::fail(const char* what, std::string* error) {
  *error = "cannot write " + name_ + ": " + what;
  return false;
}

bool BarsH5::create(const std::string& path, const std::string& name, std::string* error) {
  name_ = name;
  runs::quiet_hdf5();
  file_ = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  if (file_ < 0) return fail("HDF5 cannot create it", error);
  std::vector<int16_t> row, harmonic, first, last;
  for (const ChartBar& bar : bar_layout()) {
    row.push_back(bar.row);
    harmonic.push_back(bar.k);
    first.push_back(bar.N1);
    last.push_back(static_cast<int16_t>(bar.N2 - 1));
  }
  amplitude_ = growing(file_, "amplitude", H5T_IEEE_F64LE, kBars);
  record_ = growing(file_, "record", H5T_STD_I64LE, 0);
  read_at_ = growing(file_, "read_at", H5T_STD_I64LE, 0);
  interval_ = growing(file_, "sample_interval_s", H5T_IEEE_F64LE, 0);
  const bool made = amplitude_ >= 0 && record_ >= 0 && read_at_ >= 0 && interval_ >= 0 &&
                    write_fixed(file_, "row", row) && write_fixed(file_, "harmonic", harmonic) &&
                    write_fixed(file_, "first_sample", first) &&
                    write_fixed(file_, "last_sample", last) &&
                    runs::write_string_attribute(file_, "format", "camview run bars, format 1") &&
                    runs::write_string_attribute(amplitude_, "unit", "V") &&
                    runs::write_string_attribute(read_at_, "unit", "ns since 1970-01-01T00:00:00Z") &&
                    runs::write_string_attribute(interval_, "unit", "s");
  return made || fail("HDF5 cannot make its datasets", error);
}

bool BarsH5::append(int64_t number, const RecordInfo& info, const double* amplitudes,
                    std::string* error) {
  if (written_ == 0 && numbers_.empty()) {
    first_number_ = number;
    first_interval_ = info.sample_interval_s;
    first_note_ = info.note;
  }
  last_number_ = number;
  amplitudes_.insert(amplitudes_.end(), amplitudes, amplitudes + kBars);
  numbers_.push_back(number);
  times_.push_back(
      std::chrono::duration_cast<std::chrono::nanoseconds>(info.read_at.time_since_epoch())
          .count());
  intervals_.push_back(info.sample_interval_s);
  return numbers_.size() < kBlock || flush(error);
}

bool BarsH5::flush(std::string* error) {
  const hsize_t rows = numbers_.size();
  if (rows == 0) return true;
  const bool ok =
      extend(amplitude_, H5T_NATIVE_DOUBLE, written_, rows, kBars, amplitudes_.data()) &&
      extend(record_, H5T_NATIVE_INT64, written_, rows, 0, numbers_.data()) &&
      extend(read_at_, H5T_NATIVE_INT64, written_, rows, 0, times_.data()) &&
      extend(interval_, H5T_NATIVE_DOUBLE, written_, rows, 0, intervals_.data());
  written_ += rows;
  amplitudes_.clear();
  numbers_.clear();
  times_.clear();
  intervals_.clear();
  return ok || fail("HDF5 cannot write to it", error);
}

// The file's facts, once the records tabled are known.
bool BarsH5::describe(std::string* error) {
  const bool ok =
      runs::write_string_attribute(file_, "source", source_) &&
      runs::write_scalar_attribute(file_, "first_record", H5T_STD_I64LE,
                                   static_cast<double>(first_number_)) &&
      runs::write_scalar_attribute(file_, "last_record", H5T_STD_I64LE,
                                   static_cast<double>(last_number_)) &&
      runs::write_string_attribute(file_, "program_version", CAMVIEW_VERSION) &&
      runs::write_scalar_attribute(file_, "sample_interval_s", H5T_IEEE_F64LE, first_interval_) &&
      (first_note_.empty() || runs::write_string_attribute(file_, "note", first_note_));
  return ok || fail("HDF5 cannot write its attributes", error);
}

bool BarsH5::close(std::string* error) {
  bool ok = flush(error);
  if (ok && file_ >= 0) ok = describe(error);
  for (const int64_t set : {amplitude_, record_, read_at_, interval_}) {
    if (set >= 0) H5Dclose(set);
  }
  amplitude_ = record_ = read_at_ = interval_ = -1;
  if (file_ >= 0 && H5Fclose(file_) < 0 && ok) ok = fail("HDF5 cannot close it", error);
  file_ = -1;
  return ok;
}

}  // namespace run_table
