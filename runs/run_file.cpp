#include "runs/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "records/record_header.h"
#include "runs/h5_handle.h"
#include "runs/run_layout.h"
#include "state/crate_modules.h"

namespace runs {

namespace {

// Chosen by measuring 300 records of the simulated bench: with the shuffle, which puts the
// codes' high bytes (all 0 to 15) together, deflate level 1 makes a record 3.85 KB of its
// 8 KB in 130 us, within 1% of level 9's size at 57% of its time; without it, 4.5 KB.
constexpr unsigned kDeflateLevel = 1;
constexpr bool kShuffle = true;
// read_at's chunk: 8 KiB of times.
constexpr hsize_t kReadAtChunk = 1024;
// A record is on the disk this long after it was added, at the latest.
constexpr auto kSyncWithin = std::chrono::milliseconds(1000);

// A fact every record of every run shares, as its attribute holds it.
struct ModuleFact {
  const char* name;
  double value;
  hid_t type;
};

const ModuleFact* module_facts(std::size_t* count) {
  namespace recorder = acquire::recorder;
  static const ModuleFact facts[] = {
      {kCrate, acquire::kCrate, H5T_STD_I16LE},
      {kRecorderStation, recorder::kStation, H5T_STD_I16LE},
      {kTriggerStation, acquire::trigger::kStation, H5T_STD_I16LE},
      {kSamples, N_max, H5T_STD_I16LE},
      {kVoltsPerCode, recorder::kVoltsPerCode, H5T_IEEE_F32LE},
      {kCodeOffset, recorder::kZeroVoltCode, H5T_STD_I32LE},
  };
  *count = std::size(facts);
  return facts;
}

bool write_number_attribute(hid_t object, const char* name, hid_t file_type, double value) {
  const H5Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  const H5Handle attribute(
      H5Acreate2(object, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  return attribute && H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value) >= 0;
}

std::optional<std::string> read_string_attribute(hid_t object, const char* name) {
  if (H5Aexists(object, name) <= 0) return std::nullopt;
  const H5Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
  const H5Handle stored(H5Aget_type(attribute.get()), H5Tclose);
  if (!stored || H5Tget_class(stored.get()) != H5T_STRING ||
      H5Tis_variable_str(stored.get()) <= 0) {
    return std::nullopt;
  }
  const H5Handle type = string_type();
  char* pointer = nullptr;
  if (H5Aread(attribute.get(), type.get(), &pointer) < 0 || !pointer) return std::nullopt;
  std::string text(pointer);
  H5free_memory(pointer);
  return text;
}

std::optional<double> read_number_attribute(hid_t object, const char* name) {
  if (H5Aexists(object, name) <= 0) return std::nullopt;
  const H5Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
  const H5Handle stored(H5Aget_type(attribute.get()), H5Tclose);
  const H5T_class_t kind = stored ? H5Tget_class(stored.get()) : H5T_NO_CLASS;
  const H5Handle space(H5Aget_space(attribute.get()), H5Sclose);
  if ((kind != H5T_INTEGER && kind != H5T_FLOAT) ||
      H5Sget_simple_extent_npoints(space.get()) != 1) {
    return std::nullopt;
  }
  double value = 0;
  if (H5Aread(attribute.get(), H5T_NATIVE_DOUBLE, &value) < 0) return std::nullopt;
  return value;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// HDF5 looks for its signature at the start of the file and after a user block of 512,
// 1024, 2048 ... bytes.
constexpr unsigned char kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

}  // namespace

struct RunFile::Handles {
  H5Handle file;
  H5Handle codes;
  H5Handle read_at;
  bool writing = false;
  bool swmr_read = false;
};

bool looks_like_hdf5(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  bool found = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    for (off_t at = 0; !found && at + 8 <= status.st_size; at = at ? at * 2 : 512) {
      unsigned char bytes[8];
      found = pread(fd, bytes, sizeof bytes, at) == 8 && std::memcmp(bytes, kSignature, 8) == 0;
    }
  }
  ::close(fd);
  return found;
}

RunFile::RunFile() = default;

RunFile::~RunFile() {
  std::string ignored;
  close(&ignored);
}

bool RunFile::is_open() const {
  return h_ && h_->file;
}
bool RunFile::writing() const {
  return is_open() && h_->writing;
}

bool RunFile::fail(std::string* error, const std::string& what) {
  *error = what;
  disk_sync_.reset();
  h_.reset();
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
  return false;
}

bool RunFile::open_datasets(std::string* error) {
  const hid_t file = h_->file.get();
  const auto not_a_run = [&](const std::string& why) {
    return fail(error, path_ + " is not a camview run: " + why);
  };
  if (H5Lexists(file, kCodes, H5P_DEFAULT) <= 0 || H5Lexists(file, kReadAt, H5P_DEFAULT) <= 0) {
    return not_a_run(std::string("it has no \"") + kCodes + "\" and \"" + kReadAt + "\" datasets");
  }
  h_->codes = H5Handle(H5Dopen2(file, kCodes, H5P_DEFAULT), H5Dclose);
  h_->read_at = H5Handle(H5Dopen2(file, kReadAt, H5P_DEFAULT), H5Dclose);
  if (!h_->codes || !h_->read_at)
    return fail(error, "cannot read " + path_ + ": " + hdf5_failure());
  const H5Handle codes_type(H5Dget_type(h_->codes.get()), H5Tclose);
  const H5Handle codes_space(H5Dget_space(h_->codes.get()), H5Sclose);
  hsize_t dims[2] = {0, 0};
  if (H5Tget_class(codes_type.get()) != H5T_INTEGER || H5Tget_size(codes_type.get()) != 2 ||
      H5Sget_simple_extent_ndims(codes_space.get()) != 2 ||
      H5Sget_simple_extent_dims(codes_space.get(), dims, nullptr) < 0 ||
      dims[1] != hsize_t(N_max)) {
    return not_a_run(std::string("its \"") + kCodes + "\" are not N x " + std::to_string(N_max) +
                     " 16-bit codes");
  }
  const H5Handle times_type(H5Dget_type(h_->read_at.get()), H5Tclose);
  const H5Handle times_space(H5Dget_space(h_->read_at.get()), H5Sclose);
  if (H5Tget_class(times_type.get()) != H5T_INTEGER || H5Tget_size(times_type.get()) != 8 ||
      H5Sget_simple_extent_ndims(times_space.get()) != 1) {
    return not_a_run(std::string("its \"") + kReadAt + "\" are not 64-bit integers");
  }
  return true;
}

bool RunFile::open(const std::string& path, std::string* error) {
  std::string ignored;
  close(&ignored);
  quiet_hdf5();
  path_ = path;
  if (::access(path.c_str(), R_OK) != 0) {
    return fail(error, "cannot read " + path + ": " + std::strerror(errno));
  }
  if (!looks_like_hdf5(path)) return fail(error, path + " is not a camview run: not an HDF5 file");
  h_ = std::make_unique<Handles>();
  // A reader takes no lock: it reads alongside the writer, which may be this program.
  const H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  H5Pset_file_locking(access.get(), false, true);
  // A run being written, or whose writer died, opens only for reading alongside its
  // writer; a file of an older layout than that mode needs opens plainly.
  h_->file =
      H5Handle(H5Fopen(path.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, access.get()), H5Fclose);
  h_->swmr_read = bool(h_->file);
  if (!h_->file) {
    H5Eclear2(H5E_DEFAULT);
    h_->file = H5Handle(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
  }
  if (!h_->file) return fail(error, "cannot read " + path + ": " + hdf5_failure());

  const hid_t file = h_->file.get();
  const std::optional<std::string> format = read_string_attribute(file, kFormat);
  if (format != kFormatName) {
    return fail(error, path + " is not a camview run: it has no \"" + kFormat +
                           "\" attribute of \"" + std::string(kFormatName) + "\"");
  }
  const std::optional<double> version = read_number_attribute(file, kFormatVersionName);
  if (version != double(kFormatVersion)) {
    return fail(error, path + " is a camview run of format " +
                           (version ? number_text(*version) : std::string("unknown")) +
                           ", which this program does not read (it reads format " +
                           std::to_string(kFormatVersion) + ")");
  }
  std::size_t count = 0;
  const ModuleFact* module = module_facts(&count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> value = read_number_attribute(file, module[i].name);
    const double expected =
        module[i].type == H5T_IEEE_F32LE ? double(float(module[i].value)) : module[i].value;
    if (value != expected) {
      return fail(error, path + " holds records of other modules: its " + module[i].name + " is " +
                             (value ? number_text(*value) : std::string("missing")) + ", not " +
                             number_text(expected));
    }
  }
  const std::optional<std::string> source = read_string_attribute(file, kSource);
  const std::optional<RecordSource> parsed = source ? records::parse_source(*source) : std::nullopt;
  if (!parsed) {
    return fail(error, path + " is not a camview run: its \"" + kSource + "\" is neither \"" +
                           records::source_name(RecordSource::kSimulatedBench) + "\" nor \"" +
                           records::source_name(RecordSource::kRealCard) + "\"");
  }
  facts_ = {};
  facts_.source = *parsed;
  const std::optional<double> interval = read_number_attribute(file, kSampleInterval);
  facts_.sample_interval_s = interval.value_or(0);
  facts_.program_version = read_string_attribute(file, kProgramVersion).value_or("");
  facts_.started_at = read_string_attribute(file, kStartedAt).value_or("");
  facts_.notes.note = read_string_attribute(file, kNote).value_or("");
  facts_.notes.sim_signal = read_string_attribute(file, kSimSignal).value_or("");
  const std::optional<double> seed = read_number_attribute(file, kSimSeed);
  if (seed && *seed >= 0 && *seed <= UINT32_MAX && *seed == std::floor(*seed)) {
    facts_.notes.sim_seed = static_cast<std::uint32_t>(*seed);
  }
  return open_datasets(error);
}

bool RunFile::create(const std::string& path, RecordSource source, double sample_interval_s,
                     Existing existing, std::string* error, const RunNotes& notes) {
  std::string ignored;
  close(&ignored);
  quiet_hdf5();
  path_ = path;
  struct stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  if (exists && existing == Existing::kRefuse) {
    return fail(error,
                path + " exists already: a run is only added to when appending is asked for");
  }
  if (exists) {
    // The same checks as for reading, then the facts this run's records would bring.
    if (!open(path, error)) return false;
    const RunFacts found = facts_;
    close(&ignored);
    path_ = path;
    if (found.source != source) {
      return fail(error, "cannot append to " + path + ": its records are from the " +
                             records::source_name(found.source) + ", these from the " +
                             records::source_name(source));
    }
    if (found.sample_interval_s != sample_interval_s) {
      const auto said = [](double s) {
        return s ? number_text(s) + " s" : std::string("not known");
      };
      return fail(error, "cannot append to " + path + ": its sample interval is " +
                             said(found.sample_interval_s) + ", this run's " +
                             said(sample_interval_s));
    }
    facts_ = found;
  } else {
    facts_ = {};
    facts_.source = source;
    facts_.sample_interval_s = sample_interval_s;
    facts_.program_version = CAMVIEW_VERSION;
    facts_.started_at = records::iso_time(std::chrono::system_clock::now());
    facts_.notes = notes;
  }

  h_ = std::make_unique<Handles>();
  h_->writing = true;
  // The writer holds its own lock on the file for as long as it writes (HDF5's lets go of
  // the file once readers may join), so two programs never add to one run at once.
  const H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
  H5Pset_file_locking(access.get(), false, true);
  const auto lock = [&]() {
    lock_fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (lock_fd_ < 0) return fail(error, "cannot write " + path + ": " + std::strerror(errno));
    if (fcntl(lock_fd_, F_OFD_SETLK, &whole) != 0) {
      return fail(error, "cannot write " + path + ": another program is writing this run");
    }
    return true;
  };

  if (exists) {
    if (!lock()) return false;
    // A writer that died left the file marked as being written: clear the mark, as HDF5's
    // h5clear does, now that this program holds the lock.
    hbool_t clear = true;
    H5Pset(access.get(), "clear_status_flags", &clear);
    h_->file =
        H5Handle(H5Fopen(path.c_str(), H5F_ACC_RDWR | H5F_ACC_SWMR_WRITE, access.get()), H5Fclose);
    if (!h_->file) return fail(error, "cannot write " + path + ": " + hdf5_failure());
    if (!open_datasets(error)) return false;
    // After a crash the codes may hold one record more than the times: the times decide.
    hsize_t rows[2] = {0, 0}, times = 0;
    const H5Handle codes_space(H5Dget_space(h_->codes.get()), H5Sclose);
    const H5Handle times_space(H5Dget_space(h_->read_at.get()), H5Sclose);
    H5Sget_simple_extent_dims(codes_space.get(), rows, nullptr);
    H5Sget_simple_extent_dims(times_space.get(), &times, nullptr);
    count_ = std::int64_t(std::min(rows[0], times));
  } else {
    h_->file = H5Handle(H5Fcreate(path.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, access.get()), H5Fclose);
    if (!h_->file) return fail(error, "cannot write " + path + ": " + hdf5_failure());
    if (!lock()) return false;
    const hid_t file = h_->file.get();
    bool ok = write_string_attribute(file, kFormat, kFormatName) &&
              write_number_attribute(file, kFormatVersionName, H5T_STD_I32LE, kFormatVersion) &&
              write_string_attribute(file, kProgramVersion, facts_.program_version) &&
              write_string_attribute(file, kStartedAt, facts_.started_at) &&
              write_string_attribute(file, kSource, records::source_name(source));
    std::size_t count = 0;
    const ModuleFact* module = module_facts(&count);
    for (std::size_t i = 0; ok && i < count; ++i) {
      ok = write_number_attribute(file, module[i].name, module[i].type, module[i].value);
    }
    if (ok && sample_interval_s > 0) {
      ok = write_number_attribute(file, kSampleInterval, H5T_IEEE_F64LE, sample_interval_s);
    }
    if (ok && !notes.note.empty()) ok = write_string_attribute(file, kNote, notes.note);
    if (ok && !notes.sim_signal.empty()) {
      ok = write_string_attribute(file, kSimSignal, notes.sim_signal);
    }
    if (ok && notes.sim_seed) {
      ok = write_number_attribute(file, kSimSeed, H5T_STD_U32LE, *notes.sim_seed);
    }

    const hsize_t codes_dims[2] = {0, hsize_t(N_max)},
                  codes_max[2] = {H5S_UNLIMITED, hsize_t(N_max)};
    const hsize_t codes_chunk[2] = {1, hsize_t(N_max)};
    const H5Handle codes_space(H5Screate_simple(2, codes_dims, codes_max), H5Sclose);
    const H5Handle codes_layout(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    H5Pset_chunk(codes_layout.get(), 2, codes_chunk);
    if (kShuffle) H5Pset_shuffle(codes_layout.get());
    H5Pset_deflate(codes_layout.get(), kDeflateLevel);
    if (ok) {
      h_->codes = H5Handle(H5Dcreate2(file, kCodes, H5T_STD_U16LE, codes_space.get(), H5P_DEFAULT,
                                      codes_layout.get(), H5P_DEFAULT),
                           H5Dclose);
    }
    const hsize_t times_dims[1] = {0}, times_max[1] = {H5S_UNLIMITED},
                  times_chunk[1] = {kReadAtChunk};
    const H5Handle times_space(H5Screate_simple(1, times_dims, times_max), H5Sclose);
    const H5Handle times_layout(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    H5Pset_chunk(times_layout.get(), 1, times_chunk);
    if (ok && h_->codes) {
      h_->read_at = H5Handle(H5Dcreate2(file, kReadAt, H5T_STD_I64LE, times_space.get(),
                                        H5P_DEFAULT, times_layout.get(), H5P_DEFAULT),
                             H5Dclose);
    }
    ok = ok && h_->read_at && write_string_attribute(h_->read_at.get(), kUnit, kUnitValue) &&
         write_string_attribute(h_->read_at.get(), kEpoch, kEpochValue) &&
         H5Fstart_swmr_write(file) >= 0;
    if (!ok) {
      const std::string why = hdf5_failure();
      h_.reset();
      ::unlink(path.c_str());
      return fail(error, "cannot write " + path + ": " + why);
    }
    count_ = 0;
  }
  if (H5Fflush(h_->file.get(), H5F_SCOPE_LOCAL) < 0 || fsync(lock_fd_) != 0) {
    return fail(error, "cannot write " + path + ": " + hdf5_failure());
  }
  disk_sync_ = std::make_unique<DiskSync>(lock_fd_, kSyncWithin);
  return true;
}

std::int64_t RunFile::count() {
  if (!is_open()) return 0;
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

bool RunFile::read(std::int64_t k, records::Record* record, std::string* error) {
  const std::int64_t n = count();
  if (!is_open() || k < 0 || k >= n) {
    *error = path_ + " has " + std::to_string(n) + " records: there is no record " +
             std::to_string(k + 1);
    return false;
  }
  record->codes.assign(std::size_t(N_max), 0);
  const hsize_t start[2] = {hsize_t(k), 0}, size[2] = {1, hsize_t(N_max)};
  const H5Handle codes_space(H5Dget_space(h_->codes.get()), H5Sclose);
  const H5Handle codes_row(H5Screate_simple(2, size, nullptr), H5Sclose);
  std::int64_t nanoseconds = 0;
  const hsize_t one = 1;
  const H5Handle times_space(H5Dget_space(h_->read_at.get()), H5Sclose);
  const H5Handle time_cell(H5Screate_simple(1, &one, nullptr), H5Sclose);
  if (H5Sselect_hyperslab(codes_space.get(), H5S_SELECT_SET, start, nullptr, size, nullptr) < 0 ||
      H5Dread(h_->codes.get(), H5T_NATIVE_UINT16, codes_row.get(), codes_space.get(), H5P_DEFAULT,
              record->codes.data()) < 0 ||
      H5Sselect_hyperslab(times_space.get(), H5S_SELECT_SET, start, nullptr, &one, nullptr) < 0 ||
      H5Dread(h_->read_at.get(), H5T_NATIVE_INT64, time_cell.get(), times_space.get(), H5P_DEFAULT,
              &nanoseconds) < 0) {
    *error = "cannot read record " + std::to_string(k + 1) + " of " + path_ + ": " + hdf5_failure();
    return false;
  }
  using namespace std::chrono;
  record->info.source = facts_.source;
  record->info.read_at = system_clock::time_point(
      duration_cast<system_clock::duration>(std::chrono::nanoseconds(nanoseconds)));
  record->info.sample_interval_s = facts_.sample_interval_s;
  record->info.run_file = std::filesystem::path(path_).filename().string();
  record->info.run_record = k + 1;
  record->info.note = facts_.notes.note;
  return true;
}

void RunFile::abandon() {
  // After a failed write the library's state is ahead of the file's, and closing would write
  // it out in part (a superblock naming an end the disk never got). Its descriptor is
  // pointed at /dev/null so that nothing more reaches the file: the file stays as the last
  // good flush left it, still marked as being written, as a killed writer leaves it.
  void* handle = nullptr;
  if (H5Fget_vfd_handle(h_->file.get(), H5P_DEFAULT, &handle) < 0 || !handle) return;
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  dup2(null_fd, *static_cast<int*>(handle));
  ::close(null_fd);
  H5Eclear2(H5E_DEFAULT);
}

bool RunFile::append(const records::Record& record, std::string* error) {
  if (!writing()) {
    *error = "cannot write " + path_ + ": the run is not open for writing";
    return false;
  }
  if (record.codes.size() != std::size_t(N_max) || record.info.source != facts_.source) {
    *error = "cannot write " + path_ + ": a record of " + std::to_string(record.codes.size()) +
             " codes from the " + records::source_name(record.info.source) +
             " does not belong to this run";
    return false;
  }
  const hsize_t n = hsize_t(count_);
  const auto stop = [&](const std::string& why) {
    abandon();
    return fail(error, "the run stopped: cannot write " + path_ + ": " + why + "; its " +
                           std::to_string(n) + " records before are kept");
  };
  // The codes go first and are flushed on their own, and only then the time that makes the
  // record count: a failure in between leaves a run of the records before.
  const hsize_t rows[2] = {n + 1, hsize_t(N_max)}, start[2] = {n, 0}, size[2] = {1, hsize_t(N_max)};
  if (H5Dset_extent(h_->codes.get(), rows) < 0) return stop(hdf5_failure());
  {
    const H5Handle space(H5Dget_space(h_->codes.get()), H5Sclose);
    const H5Handle row(H5Screate_simple(2, size, nullptr), H5Sclose);
    if (H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, start, nullptr, size, nullptr) < 0 ||
        H5Dwrite(h_->codes.get(), H5T_NATIVE_UINT16, row.get(), space.get(), H5P_DEFAULT,
                 record.codes.data()) < 0 ||
        H5Dflush(h_->codes.get()) < 0) {
      return stop(hdf5_failure());
    }
  }
  const hsize_t times = n + 1, one = 1;
  const std::int64_t nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(record.info.read_at.time_since_epoch())
          .count();
  if (H5Dset_extent(h_->read_at.get(), &times) < 0) return stop(hdf5_failure());
  {
    const H5Handle space(H5Dget_space(h_->read_at.get()), H5Sclose);
    const H5Handle cell(H5Screate_simple(1, &one, nullptr), H5Sclose);
    if (H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &n, nullptr, &one, nullptr) < 0 ||
        H5Dwrite(h_->read_at.get(), H5T_NATIVE_INT64, cell.get(), space.get(), H5P_DEFAULT,
                 &nanoseconds) < 0 ||
        H5Fflush(h_->file.get(), H5F_SCOPE_LOCAL) < 0) {
      return stop(hdf5_failure());
    }
  }
  count_ = std::int64_t(n + 1);
  if (const int why = disk_sync_->failure()) return stop(std::strerror(why));
  disk_sync_->written();
  return true;
}

bool RunFile::close(std::string* error) {
  if (!is_open()) {
    h_.reset();
    return true;
  }
  bool ok = true;
  disk_sync_.reset();  // the last sync follows the close
  if (h_->writing) {
    ok = H5Fflush(h_->file.get(), H5F_SCOPE_LOCAL) >= 0;
    if (!ok) *error = "cannot write " + path_ + ": " + hdf5_failure();
  }
  h_->codes.reset();
  h_->read_at.reset();
  if (!h_->file.reset() && ok) {
    ok = false;
    *error = "cannot close " + path_ + ": " + hdf5_failure();
  }
  h_.reset();
  if (lock_fd_ >= 0) {
    if (fsync(lock_fd_) != 0 && ok) {
      ok = false;
      *error = "cannot write " + path_ + ": " + std::strerror(errno);
    }
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
  return ok;
}

}  // namespace runs
