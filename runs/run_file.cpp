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
#include <span>
#include <string_view>
#include <utility>
#include <tuple>
#include <vector>

#include "files/system_calls.h"
#include "records/record_header.h"
#include "runs/h5_handle.h"
#include "runs/run_attributes.h"
#include "runs/run_handles.h"
#include "runs/run_layout.h"
#include "runs/stored_layout.h"
#include "state/crate_modules.h"

namespace runs {

namespace {

// Chosen by measuring 3,000 records of the simulated bench: with the shuffle, which puts the
// codes' high bytes (all 0 to 15) together, libdeflate's level 2 makes a record 3.86 KB of
// its 8 KB in 35 us, the size zlib's level 1 makes in 80 us; its level 1 is 5 % larger for
// 8 us less, its level 9 1 % smaller for 19 us more. Without the shuffle, 4.5 KB.
constexpr int kDeflateLevel = 2;
// read_at's chunk: 8 KiB of times.
constexpr hsize_t kReadAtChunk = 1024;
// A record is on the disk this long after it was added, at the latest.
constexpr auto kSyncWithin = std::chrono::milliseconds(1000);
// Its sleeps double from a microsecond: some 30 ms in all before a reader gives up.
constexpr unsigned kMetadataReadAttempts = 15;

// An attribute of the run's root as the writer stores it: a text, or a number of the file
// type given.
struct RootAttribute {
  const char* name;
  std::string text;
  double number = 0;
  hid_t type = H5I_INVALID_HID;  // a number's; none for a text
};

RootAttribute text_of(const char* name, std::string value) {
  return {name, std::move(value)};
}

RootAttribute number_of(const char* name, double value, hid_t type) {
  return {name, {}, value, type};
}

// The facts every record of every run shares, which opening a run checks: the crate, the
// stations, the samples of a record, the volts of a code and the code of 0 V; 16-bit and
// 32-bit integers in the file, the volts a 32-bit float.
std::vector<RootAttribute> module_attributes() {
  namespace recorder = acquire::recorder;
  return {
      number_of(kCrate, acquire::kCrate, H5T_STD_I16LE),
      number_of(kRecorderStation, recorder::kStation, H5T_STD_I16LE),
      number_of(kTriggerStation, acquire::trigger::kStation, H5T_STD_I16LE),
      number_of(kSamples, N_max, H5T_STD_I16LE),
      number_of(kVoltsPerCode, recorder::kVoltsPerCode, H5T_IEEE_F32LE),
      number_of(kCodeOffset, recorder::kZeroVoltCode, H5T_STD_I32LE),
  };
}

// Every attribute a run begun here has, in the order they are written; the sample interval,
// the note, the simulated signal and seed only when the run has them.
std::vector<RootAttribute> root_attributes(const RunFacts& facts) {
  std::vector<RootAttribute> out = {
      text_of(kFormat, std::string(kFormatName)),
      number_of(kFormatVersionName, kFormatVersion, H5T_STD_I32LE),
      text_of(kProgramVersion, facts.program_version),
      text_of(kStartedAt, facts.started_at),
      text_of(kSource, records::source_name(facts.source)),
  };
  for (RootAttribute& module : module_attributes()) out.push_back(std::move(module));
  if (facts.sample_interval_s > 0) {
    out.push_back(number_of(kSampleInterval, facts.sample_interval_s, H5T_IEEE_F64LE));
  }
  // What was said of the run as it began, when anything was.
  if (!facts.notes.note.empty()) out.push_back(text_of(kNote, facts.notes.note));
  if (!facts.notes.sim_signal.empty()) out.push_back(text_of(kSimSignal, facts.notes.sim_signal));
  if (facts.notes.sim_seed) {
    out.push_back(number_of(kSimSeed, static_cast<double>(*facts.notes.sim_seed), H5T_STD_U32LE));
  }
  return out;
}

bool write_attributes(hid_t file, const RunFacts& facts) {
  for (const RootAttribute& attribute : root_attributes(facts)) {
    const bool written =
        attribute.type == H5I_INVALID_HID
            ? write_string_attribute(file, attribute.name, attribute.text)
            : write_scalar_attribute(file, attribute.name, attribute.type, attribute.number);
    if (!written) return false;
  }
  return true;
}

// Nine significant digits are enough to tell any two different 32-bit floats apart, so two values
// that differ in an error message also look different there. The longest result fits well within
// 32 characters.
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// What take_lock's helpers give back instead of a descriptor when another program holds the
// run, or took its name a moment before; -1 is a failure of the system's, with errno.
constexpr int kHeld = -2;

// Takes the writer's lock on the whole of an open file: the descriptor, or kHeld (or -1)
// once it is closed.
int locked(int fd) {
  if (fd < 0) return fd;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (files::system_calls().lock(fd, F_OFD_SETLK, &whole) == 0) return fd;
  const int why = errno;
  ::close(fd);
  errno = why;
  return why == EAGAIN || why == EACCES ? kHeld : -1;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new run's file, made already locked where the file system allows: a file with no name
// is locked and then given the run's name, which fails when the name is taken, so that no
// other program ever finds the file unlocked. Elsewhere the name is made and then locked.
int make_locked(const std::string& path) {
  files::SystemCalls& calls = files::system_calls();
  int fd = calls.open(folder_of(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  if (fd < 0) {
    fd = calls.open(path.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
    return fd < 0 && errno == EEXIST ? kHeld : locked(fd);
  }
  fd = locked(fd);
  if (fd < 0 || calls.link_open_file(fd, path.c_str()) == 0) return fd;
  const int why = errno;
  ::close(fd);
  errno = why;
  return why == EEXIST ? kHeld : -1;
}

// Opens the run's file for this writer and takes the writer's lock on it: a run that
// exists (never through a symbolic link), or a new file made here. -1, with *error, when it
// cannot be, or when another program holds the lock or took the name a moment before.
int take_lock(const std::string& path, bool exists, std::string* error) {
  const int fd =
      exists ? locked(files::system_calls().open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW))
             : make_locked(path);
  if (fd >= 0) return fd;
  if (fd == kHeld) {
    *error = "cannot write " + path + ": another program is writing this run";
  } else if (errno == ELOOP) {
    *error = "cannot append to " + path +
             ": it is a symbolic link, and a run is never added to "
             "through one";
  } else {
    *error = "cannot write " + path + ": " + std::strerror(errno);
  }
  return -1;
}

// Makes the sessions table of a run made before they were kept, with its first session's row,
// outside the single-writer mode (in which nothing new may be made). Space is taken after
// everything the file holds, as the writer's own open takes it (see RunFile::create).
bool add_sessions_table(const std::string& path, hid_t access, const std::string& note) {
  H5Handle file = file_handle(H5Fopen(path.c_str(), H5F_ACC_RDWR, access));
  return file && H5Fincrement_filesize(file.get(), 0) >= 0 &&
         make_sessions(file.get(), {0, note}) && file.reset();
}

// HDF5 looks for its signature at the start of the file and after a user block of 512,
// 1024, 2048 ... bytes.
constexpr unsigned char kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

// Opens an HDF5 file to read, as a run's reader does; *swmr_read tells whether alongside a
// writer.
H5Handle open_to_read(const std::string& path, bool* swmr_read) {
  // A run file may name no code of this machine's to load: no filter plugins.
  H5PLset_loading_state(0);
  // The library shares a file among all that open it in one program, and refuses an opening
  // whose file locking differs from the first one's. A reader opens with the library's own
  // locking, as other readers in the program (h5py's File) do unless told otherwise, and
  // without locking where the file is open so already: by this program's own writer, which
  // locks the run itself.
  H5Handle file;
  for (const bool library_locking : {true, false}) {
    const H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (!library_locking) H5Pset_file_locking(access.get(), false, true);
    // A reader beside a writer may find metadata the writer is changing, and reads it again:
    // a few times within a fraction of a second, not the library's hundred over hours, so
    // that a damaged file is refused at once.
    H5Pset_metadata_read_attempts(access.get(), kMetadataReadAttempts);
    // A run being written, or whose writer died, opens only for reading alongside its
    // writer; a file of an older layout than that mode needs, or one that the program has
    // open plainly, opens plainly.
    file = file_handle(H5Fopen(path.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, access.get()));
    *swmr_read = bool(file);
    if (!file) {
      H5Eclear2(H5E_DEFAULT);
      file = file_handle(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()));
    }
    if (file) break;
    if (library_locking) H5Eclear2(H5E_DEFAULT);
  }
  return file;
}

}  // namespace

bool looks_like_hdf5(const std::string& path) {
  files::SystemCalls& calls = files::system_calls();
  const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  bool found = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    for (off_t at = 0; !found && at + 8 <= status.st_size; at = at ? at * 2 : 512) {
      unsigned char bytes[8];
      found =
          calls.pread(fd, bytes, sizeof bytes, at) == 8 && std::memcmp(bytes, kSignature, 8) == 0;
    }
  }
  ::close(fd);
  return found;
}

bool is_other_format(const std::string& path) {
  quiet_hdf5();
  bool swmr_read = false;
  const H5Handle file = open_to_read(path, &swmr_read);
  const std::optional<std::string> format = file ? text_attribute(file.get(), kFormat) : std::nullopt;
  H5Eclear2(H5E_DEFAULT);
  return format && *format != kFormatName;
}

// The constructor and destructor are defined here because unique_ptr needs the whole of Handles to
// delete it, and the header only declares that type.
RunFile::RunFile() = default;

// A destructor has no way to report an error, so the words of a failed last write are lost here; a
// caller that needs them calls close() itself first.
RunFile::~RunFile() {
  std::string ignored;
  close(&ignored);
}

// h_ can exist without a file while open() or create() is still at work or has just failed to open
// one, so both are asked.
bool RunFile::is_open() const {
  return h_ && h_->file;
}
bool RunFile::writing() const {
  return is_open() && h_->writing;
}

// Returns false so that callers can end with it in one statement. The order matters: disk_sync_
// goes first because it was given lock_fd_, and the lock goes last, so that no other writer gets
// in while HDF5 still has the file open.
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
  // Nothing is opened that lies outside the file: a link out of it is refused before the
  // library would follow it.
  if (H5Lexists(file, kCodes, H5P_DEFAULT) <= 0 || H5Lexists(file, kReadAt, H5P_DEFAULT) <= 0) {
    return not_a_run(std::string("it has no \"") + kCodes + "\" and \"" + kReadAt + "\" datasets");
  }
  for (const char* name : {kCodes, kReadAt}) {
    if (const std::string why = check_link(file, name); !why.empty()) return not_a_run(why);
  }
  h_->codes = H5Handle(H5Dopen2(file, kCodes, H5P_DEFAULT), H5Dclose);
  h_->read_at = H5Handle(H5Dopen2(file, kReadAt, H5P_DEFAULT), H5Dclose);
  if (!h_->codes || !h_->read_at)
    return fail(error, "cannot read " + path_ + ": " + hdf5_failure());
  std::string why;
  if (!read_storage(h_->codes.get(), &h_->codes_storage, &why)) {
    return not_a_run(std::string("its \"") + kCodes + "\": " + why);
  }
  if (!read_storage(h_->read_at.get(), &h_->times_storage, &why)) {
    return not_a_run(std::string("its \"") + kReadAt + "\": " + why);
  }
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
  // The times' unit and epoch, where the writer stated them, are the ones read by.
  for (const auto& [name, value] : {std::pair{kUnit, kUnitValue}, std::pair{kEpoch, kEpochValue}}) {
    if (H5Aexists(h_->read_at.get(), name) > 0 &&
        text_attribute(h_->read_at.get(), name) != std::string(value)) {
      return not_a_run(std::string("its \"") + kReadAt + "\" " + name + " is " +
                       attribute_found(h_->read_at.get(), name) + ", not \"" + std::string(value) +
                       "\" as this program reads its times");
    }
  }
  h_->signed_codes = H5Tget_sign(codes_type.get()) == H5T_SGN_2;
  const Storage& codes = h_->codes_storage;
  h_->chunk_a_record = codes.chunked && codes.chunk[0] == 1 && codes.chunk[1] == hsize_t(N_max) &&
                       H5Tequal(codes_type.get(), H5T_STD_U16LE) > 0;

  // The library's own file, for the chunks' reads and the file's size.
  void* handle = nullptr;
  if (H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || !handle ||
      (h_->fd = fcntl(*static_cast<int*>(handle), F_DUPFD_CLOEXEC, 0)) < 0) {
    return fail(error, "cannot read " + path_ + ": " + hdf5_failure());
  }
  struct stat status {};
  if (fstat(h_->fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return not_a_run("not a regular file");
  }
  if (h_->writing) return true;
  // Every record has its own stored chunk and time, some bytes each at the least: a count
  // the file cannot hold is no run's.
  const std::uint64_t size = std::uint64_t(status.st_size);
  const std::int64_t n = count_locked();
  constexpr std::uint64_t kFewestBytes = 8;
  if (std::uint64_t(n) > size / kFewestBytes) {
    return not_a_run("it declares " + std::to_string(n) + " records, more than its " +
                     std::to_string(size) + " bytes can hold");
  }
  for (const auto& [dataset, storage, name] :
       {std::tuple(h_->codes.get(), &h_->codes_storage, kCodes),
        std::tuple(h_->read_at.get(), &h_->times_storage, kReadAt)}) {
    if (!storage->chunked) {
      if (const std::string stored = check_rows(dataset, *storage, 0, 1, size); !stored.empty()) {
        return not_a_run(std::string("its \"") + name + "\": " + stored);
      }
    }
  }
  return true;
}

bool RunFile::open(const std::string& path, std::string* error, const std::string& name) {
  std::string ignored;
  close(&ignored);
  quiet_hdf5();
  path_ = path;
  name_ = name.empty() ? std::filesystem::path(path).filename().string() : name;
  open_errno_ = 0;
  if (::access(path.c_str(), R_OK) != 0) {
    open_errno_ = errno;
    return fail(error, "cannot read " + path + ": " + std::strerror(open_errno_));
  }
  if (!looks_like_hdf5(path)) return fail(error, path + " is not a camview run: not an HDF5 file");
  h_ = std::make_unique<Handles>();
  h_->file = open_to_read(path, &h_->swmr_read);
  if (!h_->file) return fail(error, "cannot read " + path + ": " + hdf5_failure(&open_errno_));

  const hid_t file = h_->file.get();
  const std::optional<std::string> format = text_attribute(file, kFormat);
  if (format != kFormatName) {
    const std::string found = attribute_found(file, kFormat);
    return fail(error,
                path + " is not a camview run: " +
                    (found == "missing" ? std::string("it has no \"") + kFormat +
                                              "\" attribute of \"" + std::string(kFormatName) + "\""
                                        : std::string("its \"") + kFormat + "\" is " + found +
                                              ", not \"" + std::string(kFormatName) + "\""));
  }
  const std::optional<double> version = number_attribute(file, kFormatVersionName);
  if (version != double(kFormatVersion)) {
    return fail(error, path + " is a camview run of format " +
                           attribute_found(file, kFormatVersionName) +
                           ", which this program does not read (it reads format " +
                           std::to_string(kFormatVersion) + ")");
  }
  for (const RootAttribute& module : module_attributes()) {
    const std::optional<double> value = number_attribute(file, module.name);
    // A fact the record keeps as a 32-bit float is compared as that float takes it, whatever
    // type the writer stored it in.
    const bool single = module.type == H5T_IEEE_F32LE;
    const bool same =
        value && (single ? float(*value) == float(module.number) : *value == module.number);
    if (!same) {
      return fail(error,
                  path + " holds records of other modules: its " + module.name + " is " +
                      attribute_found(file, module.name) + ", not " +
                      (single ? exact_number(float(module.number)) + " as a 32-bit float holds it"
                              : exact_number(module.number)));
    }
  }
  const std::optional<std::string> source = text_attribute(file, kSource);
  const std::optional<RecordSource> parsed = source ? records::parse_source(*source) : std::nullopt;
  if (!parsed) {
    return fail(error, path + " is not a camview run: its \"" + kSource + "\" is " +
                           attribute_found(file, kSource) + ", neither \"" +
                           records::source_name(RecordSource::kSimulatedBench) + "\" nor \"" +
                           records::source_name(RecordSource::kRealCard) + "\"");
  }
  // A sample interval is one a recorder's clock can have, as a record file's must be: the
  // tables' times and frequencies and the monitor's dead time are worked out from it.
  const std::optional<double> interval = number_attribute(file, kSampleInterval);
  if (H5Aexists(file, kSampleInterval) > 0 &&
      !(interval && *interval >= records::kShortestSampleInterval_s &&
        *interval <= records::kLongestSampleInterval_s)) {
    return fail(error, path + " is not a camview run: its " + kSampleInterval + " is " +
                           attribute_found(file, kSampleInterval) +
                           ", not a sample interval from 1 ps to 3600 s");
  }
  facts_ = {};
  facts_.source = *parsed;
  facts_.sample_interval_s = interval.value_or(0);
  facts_.program_version = text_attribute(file, kProgramVersion).value_or("");
  facts_.started_at = text_attribute(file, kStartedAt).value_or("");
  // A note within the bound every note has, whichever program wrote it.
  const std::optional<std::string> note = text_attribute(file, kNote);
  if (H5Aexists(file, kNote) > 0) {
    const std::string longer = note ? records::note_too_long(note->size()) : "";
    if (!note || !longer.empty()) {
      return fail(error, path + " is not a camview run: its \"" + kNote + "\" is " +
                             (note ? std::string("too long: ") + longer
                                   : attribute_found(file, kNote) + ", not a text of at most " +
                                         std::to_string(records::kLongestNote) + " bytes"));
    }
  }
  facts_.notes.note = note.value_or("");
  facts_.notes.sim_signal = text_attribute(file, kSimSignal).value_or("");
  const std::optional<double> seed = number_attribute(file, kSimSeed);
  if (seed && *seed >= 0 && *seed <= UINT32_MAX && *seed == std::floor(*seed)) {
    facts_.notes.sim_seed = static_cast<std::uint32_t>(*seed);
  }
  sessions_.clear();
  has_sessions_ = H5Lexists(file, kSessions, H5P_DEFAULT) > 0;
  if (has_sessions_) {
    std::string why = check_link(file, kSessions);
    if (why.empty()) why = take_sessions(file, false);
    if (!why.empty()) return fail(error, path + " is not a camview run: " + why);
  }
  return open_datasets(error);
}

std::string RunFile::take_sessions(hid_t file, bool refresh) {
  std::vector<Session> sessions;
  std::string why = read_sessions(file, &sessions, refresh);
  for (const Session& session : sessions) {
    if (!why.empty()) break;
    if (const std::string longer = records::note_too_long(session.note.size()); !longer.empty()) {
      why = std::string("a note of its \"") + kSessions + "\" is too long: " + longer;
    }
  }
  if (why.empty()) sessions_ = std::move(sessions);
  return why;
}

namespace {

// How a writer opens its file: HDF5's latest layout, which readers may read while records
// are added; the library's own file locking off (the writer holds its own lock).
H5Handle writer_access() {
  H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
  H5Pset_file_locking(access.get(), false, true);
  // The writer's open reads the file's metadata as a reader's does, and gives up as soon.
  H5Pset_metadata_read_attempts(access.get(), kMetadataReadAttempts);
  return access;
}

}  // namespace

// An existing run to add to: the same checks as for reading, then the facts this run's
// records would bring; the lock `fd` is the writer's from here on.
bool RunFile::take_run_to_append(const std::string& path, int fd, RecordSource source,
                                 double sample_interval_s, std::string* error) {
  std::string ignored;
  // The same checks as for reading, then the facts this run's records would bring.
  if (!open(path, error)) {
    ::close(fd);
    return false;
  }
  // Records are added while others read only to a file of HDF5's newer layout; h5py and
  // the library write an older one unless asked for the latest.
  H5F_info2_t layout{};
  if (H5Fget_info2(h_->file.get(), &layout) >= 0 && layout.super.version < 3) {
    ::close(fd);
    return fail(error, "cannot append to " + path + ": its superblock is of version " +
                           std::to_string(layout.super.version) +
                           ", and records are added only to a file of version 3 or later "
                           "(HDF5 1.10's latest format, h5py's libver=\"latest\"): copy it "
                           "into one with h5repack -L, or begin a new run");
  }
  // The writer's open reads what a reader reads only as it needs it: a damaged index is
  // refused here, before anything is written, as a reader would refuse its records.
  for (const auto& [dataset, storage, name] :
       {std::tuple(h_->codes.get(), &h_->codes_storage, kCodes),
        std::tuple(h_->read_at.get(), &h_->times_storage, kReadAt)}) {
    if (const std::string why = check_index(dataset, *storage); !why.empty()) {
      ::close(fd);
      return fail(error, "cannot append to " + path + ": its \"" + name + "\": " + why);
    }
  }
  const RunFacts found = facts_;
  std::vector<Session> sessions = std::move(sessions_);
  const bool has_sessions = has_sessions_;
  close(&ignored);
  sessions_ = std::move(sessions);
  has_sessions_ = has_sessions;
  path_ = path;
  name_ = std::filesystem::path(path).filename().string();
  lock_fd_ = fd;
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
  return true;
}

// A new run's facts; the lock `fd` is the writer's from here on.
void RunFile::take_new_run(int fd, RecordSource source, double sample_interval_s,
                           const RunNotes& notes) {
  lock_fd_ = fd;
  facts_ = {};
  facts_.source = source;
  facts_.sample_interval_s = sample_interval_s;
  facts_.program_version = CAMVIEW_VERSION;
  facts_.started_at = records::iso_time(std::chrono::system_clock::now());
  facts_.notes = notes;
}

// The existing run, opened to add records to, as its lock holder finds it (`status`: what
// the name led to when the lock was taken).
bool RunFile::reopen_to_append(const std::string& path, const struct ::stat& status,
                               const std::string& note, std::string* error) {
  const H5Handle access = writer_access();
  // A writer that died left the file marked as being written: clear the mark, as HDF5's
  // h5clear does, now that this program holds the lock.
  hbool_t clear = true;
  H5Pset(access.get(), "clear_status_flags", &clear);
  // A run made before the sessions were kept, added to with another note: its table of
  // sessions is made first, outside the single-writer mode, in which nothing new may be
  // made; its records so far are the first session's, with the run's note.
  if (!has_sessions_ && note != facts_.notes.note) {
    if (!add_sessions_table(path, access.get(), facts_.notes.note)) {
      return fail(error, "cannot write " + path + ": " + hdf5_failure());
    }
    has_sessions_ = true;
    sessions_ = {{0, facts_.notes.note}};
  }
  h_->file = file_handle(H5Fopen(path.c_str(), H5F_ACC_RDWR | H5F_ACC_SWMR_WRITE, access.get()));
  if (!h_->file) return fail(error, "cannot write " + path + ": " + hdf5_failure());
  // The superblock, which names the end of the file's allocated space, is written after
  // the chunks and the metadata that point to them (a dataset's own flush does not write
  // it at all): a writer killed before it reached the file leaves them past that end.
  // Space is taken after everything the file holds, never from the end named, which would
  // put the next record over them.
  if (H5Fincrement_filesize(h_->file.get(), 0) < 0) {
    return fail(error, "cannot write " + path + ": " + hdf5_failure());
  }
  if (!open_datasets(error)) return false;
  // What the library opened by name must be the file this program locked and checked.
  struct stat locked {
  }, opened{};
  if (fstat(lock_fd_, &locked) != 0 || fstat(h_->fd, &opened) != 0 ||
      locked.st_dev != opened.st_dev || locked.st_ino != opened.st_ino ||
      locked.st_dev != status.st_dev || locked.st_ino != status.st_ino) {
    return fail(error, "cannot append to " + path + ": it was replaced while it was opened");
  }
  // After a crash the codes may hold one record more than the times: the times decide.
  hsize_t rows[2] = {0, 0}, times = 0, rows_max[2] = {0, 0}, times_max = 0;
  const H5Handle codes_space(H5Dget_space(h_->codes.get()), H5Sclose);
  const H5Handle times_space(H5Dget_space(h_->read_at.get()), H5Sclose);
  if (H5Sget_simple_extent_dims(codes_space.get(), rows, rows_max) < 0 ||
      H5Sget_simple_extent_dims(times_space.get(), &times, &times_max) < 0) {
    return fail(error, "cannot write " + path + ": " + hdf5_failure());
  }
  count_ = std::int64_t(std::min(rows[0], times));
  // This session's records from here on carry its note.
  if (has_sessions_) {
    if (!add_session(h_->file.get(), {count_, note})) {
      return fail(error, "cannot write " + path + ": " + hdf5_failure());
    }
    sessions_.push_back({count_, note});
  }
  // A run another program made with room for so many records and no more takes none here.
  for (const auto& [name, max] :
       {std::pair{kCodes, rows_max[0]}, std::pair{kReadAt, times_max}}) {
    if (max != H5S_UNLIMITED) {
      return fail(error, "cannot append to " + path + ": its \"" + name +
                             "\" cannot grow (they hold at most " + std::to_string(max) +
                             " records)");
    }
  }
  return true;
}

// The new run's file, with its attributes and its empty datasets.
bool RunFile::make_run_file(const std::string& path, std::string* error) {
  // The empty file this program made and locked.
  h_->file =
      file_handle(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, writer_access().get()));
  if (!h_->file) {
    const std::string why = hdf5_failure();
    ::unlink(path.c_str());
    return fail(error, "cannot write " + path + ": " + why);
  }
  const hid_t file = h_->file.get();
  std::string why;
  bool ok = write_attributes(file, facts_);

  const hsize_t codes_dims[2] = {0, hsize_t(N_max)},
                codes_max[2] = {H5S_UNLIMITED, hsize_t(N_max)};
  const hsize_t codes_chunk[2] = {1, hsize_t(N_max)};
  const H5Handle codes_space(H5Screate_simple(2, codes_dims, codes_max), H5Sclose);
  const H5Handle codes_layout(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
  H5Pset_chunk(codes_layout.get(), 2, codes_chunk);
  H5Pset_shuffle(codes_layout.get());  // as RecordPacker packs the chunks
  H5Pset_deflate(codes_layout.get(), unsigned(kDeflateLevel));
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
       read_storage(h_->codes.get(), &h_->codes_storage, &why) &&
       read_storage(h_->read_at.get(), &h_->times_storage, &why) &&
       make_sessions(file, {0, facts_.notes.note}) && H5Fstart_swmr_write(file) >= 0;
  if (!ok) {
    if (why.empty()) why = hdf5_failure();
    h_.reset();
    ::unlink(path.c_str());
    return fail(error, "cannot write " + path + ": " + why);
  }
  count_ = 0;
  sessions_ = {{0, facts_.notes.note}};
  has_sessions_ = true;
  return true;
}

bool RunFile::create(const std::string& path, RecordSource source, double sample_interval_s,
                     Existing existing, std::string* error, const RunNotes& notes) {
  std::string ignored;
  close(&ignored);
  quiet_hdf5();
  path_ = path;
  name_ = std::filesystem::path(path).filename().string();
  struct stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  if (exists && existing == Existing::kRefuse) {
    return fail(error,
                path + " exists already: a run is only added to when appending is asked for");
  }
  if (exists && !S_ISREG(status.st_mode)) {
    // A link planted at the run's name would lead the records into a file of another's.
    return fail(error, "cannot append to " + path + ": it is " +
                           (S_ISLNK(status.st_mode) ? "a symbolic link" : "not a regular file") +
                           ", not a run");
  }
  // The writer holds its own lock on the file for as long as it writes (HDF5's lets go of
  // the file once readers may join), so two programs never add to one run at once. It is
  // taken before anything is read or made: a program that starts the same run a moment later
  // finds it held, not a file half made.
  const int fd = take_lock(path, exists, error);
  if (fd < 0) return false;
  if (!exists) {
    take_new_run(fd, source, sample_interval_s, notes);
  } else if (!take_run_to_append(path, fd, source, sample_interval_s, error)) {
    return false;
  }

  h_ = std::make_unique<Handles>();
  h_->writing = true;
  h_->packer = std::make_unique<RecordPacker>(kDeflateLevel);
  if (!h_->packer->ready()) return fail(error, "cannot write " + path + ": out of memory");
  if (exists ? !reopen_to_append(path, status, notes.note, error) : !make_run_file(path, error)) {
    return false;
  }
  if (H5Fflush(h_->file.get(), H5F_SCOPE_LOCAL) < 0) {
    return fail(error, "cannot write " + path + ": " + hdf5_failure());
  }
  if (files::system_calls().fsync(lock_fd_) != 0) {
    return fail(error, "cannot write " + path + ": " + std::strerror(errno));
  }
  disk_sync_ = std::make_unique<DiskSync>(lock_fd_, kSyncWithin);
  return true;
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
    // The library's state is now ahead of the file's: nothing more reaches the file, which
    // stays as the last good flush left it, still marked as being written, as a killed
    // writer leaves it.
    detach_file(h_->file.get());
    H5Eclear2(H5E_DEFAULT);
    return fail(error, "the run stopped: cannot write " + path_ + ": " + why + "; its " +
                           std::to_string(n) + " records before are kept");
  };
  // A sync that failed since the last record: the records before may not be on the disk, and
  // this one is not written.
  if (const int why = disk_sync_->failure()) return stop(std::strerror(why));
  // The codes go first and are flushed on their own, and only then the time that makes the
  // record count: a failure in between leaves a run of the records before.
  // The record's chunk is packed here, as the dataset's filters would pack it, and written
  // as stored: the library's own deflate sets up and frees zlib's state for every chunk.
  const hsize_t rows[2] = {n + 1, hsize_t(N_max)}, start[2] = {n, 0};
  const std::span<const unsigned char> chunk = h_->packer->pack(record.codes.data());
  if (chunk.empty()) return stop("its codes could not be compressed");
  if (H5Dset_extent(h_->codes.get(), rows) < 0) return stop(hdf5_failure());
  if (H5Dwrite_chunk(h_->codes.get(), H5P_DEFAULT, 0, start, chunk.size(), chunk.data()) < 0) {
    // The failed write took the chunk's space from the library's end of the file without
    // reaching the file; written again to nowhere, the library's end of what it wrote meets
    // that space, and its close need not lengthen the file to it (which a detached file
    // refuses, and a close that fails crashes the program's exit).
    const std::string why = hdf5_failure();
    detach_file(h_->file.get());
    H5Dwrite_chunk(h_->codes.get(), H5P_DEFAULT, 0, start, chunk.size(), chunk.data());
    return stop(why);
  }
  if (H5Dflush(h_->codes.get()) < 0) return stop(hdf5_failure());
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
  disk_sync_->written();
  return true;
}

bool RunFile::close(std::string* error) {
  if (!is_open()) {
    h_.reset();
    return true;
  }
  bool ok = true;
  const int sync_failure = disk_sync_ ? disk_sync_->failure() : 0;
  disk_sync_.reset();  // the last sync follows the close
  if (h_->writing && sync_failure != 0) {
    ok = false;
    *error = "cannot write " + path_ + ": " + std::strerror(sync_failure);
    detach_file(h_->file.get());
  } else if (h_->writing) {
    ok = H5Fflush(h_->file.get(), H5F_SCOPE_LOCAL) >= 0;
    if (!ok) {
      *error = "cannot write " + path_ + ": " + hdf5_failure();
      detach_file(h_->file.get());
    }
  }
  h_->codes.reset();
  h_->read_at.reset();
  if (!h_->file.reset() && ok) {
    ok = false;
    *error = "cannot close " + path_ + ": " + hdf5_failure();
  }
  h_.reset();
  if (lock_fd_ >= 0) {
    if (ok && files::system_calls().fsync(lock_fd_) != 0) {
      ok = false;
      *error = "cannot write " + path_ + ": " + std::strerror(errno);
    }
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
  return ok;
}

bool RunFile::read_times(std::int64_t first, std::int64_t most, std::vector<std::int64_t>* times,
                         std::string* error) {
  if (!is_open()) {
    *error = path_ + " is not open: there are no times";
    return false;
  }
  const std::lock_guard held(h_->lock);
  const std::int64_t n = count_locked();
  if (first < 0 || first > n || most < 0) {
    *error = path_ + " has " + std::to_string(n) + " records: there is no record " +
             std::to_string(first + 1);
    return false;
  }
  if (first == n || most == 0) return true;
  const hsize_t start = hsize_t(first), size = hsize_t(std::min(n - first, most));
  // Through the library, once their chunks are known to unpack within their size (a writer's
  // own are what it wrote, some of them still in the library's cache).
  if (std::string stored =
          h_->writing ? std::string()
                      : check_rows(h_->read_at.get(), h_->times_storage, start, start + size,
                                   file_size());
      !stored.empty()) {
    *error = "cannot read the read times of " + path_ + ": " + stored;
    return false;
  }
  const std::size_t before = times->size();
  times->resize(before + std::size_t(size));
  const H5Handle space(H5Dget_space(h_->read_at.get()), H5Sclose);
  const H5Handle cells(H5Screate_simple(1, &size, nullptr), H5Sclose);
  if (H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &start, nullptr, &size, nullptr) < 0 ||
      H5Dread(h_->read_at.get(), H5T_NATIVE_INT64, cells.get(), space.get(), H5P_DEFAULT,
              times->data() + before) < 0) {
    times->resize(before);
    *error = "cannot read the read times of " + path_ + ": " + hdf5_failure();
    return false;
  }
  return true;
}

}  // namespace runs
