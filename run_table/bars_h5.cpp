/*
 * Writes a run's bar amplitudes to an HDF5 file in blocks. create() makes the growing datasets and
 * the fixed ones that describe the bars; append() collects records in memory and calls flush()
 * when a block is full; close() writes the rest, adds the attributes and closes the handles. The
 * held vectors gain one record's values together and are emptied together, and written_ counts the
 * rows already passed on, which is where the next block starts. A failed HDF5 step goes through
 * fail(), which sets the message and detaches the file.
 */
#include "run_table/bars_h5.h"

#include <hdf5.h>

#include <chrono>

#include "chart/bars.h"
#include "runs/h5_handle.h"

namespace run_table {

namespace {

// The width of the amplitude dataset, and the number of values append() reads from its pointer.
constexpr hsize_t kBars = 64;
// Records held back and written at once: a chunk of each dataset.
constexpr hsize_t kBlock = 1024;

using runs::H5Handle;

// The properties of every dataset here: no creation times in the file, so that the same run
// gives the same bytes, on any thread count.
H5Handle dataset_layout() {
  H5Handle plist(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
  if (plist && H5Pset_obj_track_times(plist.get(), false) < 0) return {};
  return plist;
}

// A dataset of rows of `columns` values that grows with the run; a closed handle when it
// could not be made.
H5Handle growing(hid_t file, const char* name, hid_t type, hsize_t columns) {
  // columns 0 asks for a plain list: the rank is then 1 and the second entry of each array is
  // ignored. With 64 columns the dataset starts at 0 x 64 and grows by rows only, in chunks of
  // 1024 x 64 values, 524,288 bytes as float64. HDF5 allows an unlimited dimension only in a
  // chunked dataset.
  const int rank = columns == 0 ? 1 : 2;
  const hsize_t dims[2] = {0, columns}, max[2] = {H5S_UNLIMITED, columns},
                chunk[2] = {kBlock, columns};
  const H5Handle space(H5Screate_simple(rank, dims, max), H5Sclose);
  const H5Handle plist = dataset_layout();
  if (!space || !plist || H5Pset_chunk(plist.get(), rank, chunk) < 0) return {};
  return H5Handle(H5Dcreate2(file, name, type, space.get(), H5P_DEFAULT, plist.get(), H5P_DEFAULT),
                  H5Dclose);
}

bool write_fixed(hid_t file, const char* name, const std::vector<int16_t>& values) {
  // Without maximum sizes the dataset keeps this length for good. The values are stored
  // little-endian whatever the machine, as the library converts them from its native order.
  const hsize_t dims[1] = {values.size()};
  const H5Handle space(H5Screate_simple(1, dims, nullptr), H5Sclose);
  const H5Handle plist = dataset_layout();
  if (!space || !plist) return false;
  const H5Handle set(
      H5Dcreate2(file, name, H5T_STD_I16LE, space.get(), H5P_DEFAULT, plist.get(), H5P_DEFAULT),
      H5Dclose);
  return set &&
         H5Dwrite(set.get(), H5T_NATIVE_INT16, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0;
}

// Appends `rows` rows from `data` to a growing dataset that holds `before` rows.
bool extend(hid_t set, hid_t type, hsize_t before, hsize_t rows, hsize_t columns,
            const void* data) {
  // The rank has to follow the same rule as in growing(). With 1024 rows before and 300 to add,
  // the dataset grows to 1324 rows and the selection covers 300 rows from row 1024.
  const int rank = columns == 0 ? 1 : 2;
  const hsize_t size[2] = {before + rows, columns}, start[2] = {before, 0},
                count[2] = {rows, columns};
  if (H5Dset_extent(set, size) < 0) return false;
  // Fetched after the dataset has grown: a dataspace taken earlier would keep the old size, and
  // the selection would lie outside it.
  const H5Handle file_space(H5Dget_space(set), H5Sclose);
  const H5Handle memory(H5Screate_simple(rank, count, nullptr), H5Sclose);
  return file_space && memory &&
         H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) >=
             0 &&
         H5Dwrite(set, type, memory.get(), file_space.get(), H5P_DEFAULT, data) >= 0;
}

}  // namespace

// This body runs before the members are destroyed, so the file is detached before the dataset
// handles close.
BarsH5::~BarsH5() {
  // Unclosed, the file is abandoned (a temporary that never takes its name): whatever is held
  // back is dropped, and nothing more is written.
  if (file_) runs::detach_file(file_.get());
}

// The library's reason is read before the file is detached, while it still belongs to the step
// that failed. The result is false in each case, so callers can end with "ok || fail(...)".
bool BarsH5::fail(const char* what, std::string* error) {
  *error = "cannot write " + name_ + ": " + what + ": " + runs::hdf5_failure();
  if (file_) runs::detach_file(file_.get());
  return false;
}

bool BarsH5::create(const std::string& path, const std::string& name, const char* file_column,
                    std::string* error) {
  // Kept before anything can go wrong, because fail() puts it in the message.
  name_ = name;
  runs::quiet_hdf5();
  file_ = runs::file_handle(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
  if (!file_) return fail("HDF5 cannot create it", error);
  std::vector<int16_t> row, harmonic, first, last;
  for (const ChartBar& bar : bar_layout()) {
    row.push_back(bar.row);
    harmonic.push_back(bar.k);
    first.push_back(bar.N1);
    last.push_back(static_cast<int16_t>(bar.N2 - 1));
  }
  const hid_t file = file_.get();
  // Each step runs only if those before it worked, so the first failure leaves the remaining
  // datasets unmade.
  bool made = (amplitude_ = growing(file, "amplitude", H5T_IEEE_F64LE, kBars)) &&
              (record_ = growing(file, "record", H5T_STD_I64LE, 0)) &&
              (read_at_ = growing(file, "read_at", H5T_STD_I64LE, 0)) &&
              (interval_ = growing(file, "sample_interval_s", H5T_IEEE_F64LE, 0));
  // Without a file column file_name_ stays empty, and append() and flush() go by that to leave the
  // names out. The string type is kept in text_ because flush() needs it again to write them.
  if (made && file_column != nullptr) {
    made = (text_ = runs::string_type()) &&
           (file_name_ = growing(file, file_column, text_.get(), 0));
  }
  made = made && write_fixed(file, "row", row) && write_fixed(file, "harmonic", harmonic) &&
         write_fixed(file, "first_sample", first) && write_fixed(file, "last_sample", last) &&
         runs::write_string_attribute(file, "format", "camview run bars, format 1") &&
         runs::write_string_attribute(amplitude_.get(), "unit", "V") &&
         runs::write_string_attribute(read_at_.get(), "unit", "ns since 1970-01-01T00:00:00Z") &&
         runs::write_string_attribute(interval_.get(), "unit", "s");
  return made || fail("HDF5 cannot make its datasets", error);
}

bool BarsH5::append(int64_t number, const RecordInfo& info, const double* amplitudes,
                    const std::string& file, std::string* error) {
  // True only for the first record: after a flush numbers_ is empty again, but written_ is no
  // longer 0.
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
  if (file_name_) files_.push_back(runs::h5_text(file));
  // The record that fills the block writes it. Of 1500 records, the 1024th sends the first block
  // and the last 476 wait for close().
  return numbers_.size() < kBlock || flush(error);
}

bool BarsH5::flush(std::string* error) {
  const hsize_t rows = numbers_.size();
  if (rows == 0) return true;
  // The library takes variable-length strings as their pointers.
  std::vector<const char*> files;
  // The pointers lead into the strings of files_, which must stay unchanged until the write is
  // done and are cleared only after it.
  for (const std::string& file : files_) files.push_back(file.c_str());
  const bool ok =
      file_ &&
      extend(amplitude_.get(), H5T_NATIVE_DOUBLE, written_, rows, kBars, amplitudes_.data()) &&
      extend(record_.get(), H5T_NATIVE_INT64, written_, rows, 0, numbers_.data()) &&
      extend(read_at_.get(), H5T_NATIVE_INT64, written_, rows, 0, times_.data()) &&
      extend(interval_.get(), H5T_NATIVE_DOUBLE, written_, rows, 0, intervals_.data()) &&
      (!file_name_ || extend(file_name_.get(), text_.get(), written_, rows, 0, files.data()));
  // The count moves on and the vectors are emptied whether or not the write worked, so no block is
  // tried twice.
  written_ += rows;
  amplitudes_.clear();
  numbers_.clear();
  times_.clear();
  intervals_.clear();
  files_.clear();
  return ok || fail("HDF5 cannot write to it", error);
}

// The file's facts, once the records tabled are known.
bool BarsH5::describe(std::string* error) {
  // If no record was appended, the first and last numbers and the interval are written as their
  // initial 0. A note is written only when the first record has one.
  const bool ok =
      runs::write_string_attribute(file_.get(), "source", source_) &&
      runs::write_scalar_attribute(file_.get(), "first_record", H5T_STD_I64LE,
                                   static_cast<double>(first_number_)) &&
      runs::write_scalar_attribute(file_.get(), "last_record", H5T_STD_I64LE,
                                   static_cast<double>(last_number_)) &&
      runs::write_string_attribute(file_.get(), "program_version", CAMVIEW_VERSION) &&
      runs::write_scalar_attribute(file_.get(), "sample_interval_s", H5T_IEEE_F64LE,
                                   first_interval_) &&
      (first_note_.empty() || runs::write_string_attribute(file_.get(), "note", first_note_));
  return ok || fail("HDF5 cannot write its attributes", error);
}

bool BarsH5::close(std::string* error) {
  // With no file open there is nothing to write, and that counts as success.
  if (!file_) return true;
  // The chunks the datasets hold back reach the file here, and a full disk shows: the file is
  // then detached before anything closes.
  bool ok = flush(error);
  if (ok) ok = describe(error);
  if (ok && H5Fflush(file_.get(), H5F_SCOPE_LOCAL) < 0) ok = fail("HDF5 cannot write to it", error);
  // The datasets and the string type are released before the file, since HDF5 by default keeps a
  // file open while objects in it are. This happens after a failure too.
  for (H5Handle* set : {&amplitude_, &record_, &read_at_, &interval_, &file_name_, &text_}) {
    set->reset();
  }
  // reset() stands first so that the file is closed even when an earlier step failed; the test of
  // ok then keeps that step's message from being replaced.
  if (!file_.reset() && ok) {
    *error = "cannot write " + name_ + ": HDF5 cannot close it: " + runs::hdf5_failure();
    ok = false;
  }
  return ok;
}

}  // namespace run_table
