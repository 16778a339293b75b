#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/shown_text.h"
#include "files/system_calls.h"
#include "files/temporaries.h"

namespace files {
namespace {

// The six letters mkostemp fills in, the dot before them and the dot that hides the file.
constexpr std::size_t kTemporaryExtra = 8;

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the folder's file system takes.
std::size_t longest_name(const std::string& folder) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// The umask can only be read by setting it; reading it once, before any threads write files,
// keeps that brief change from racing another thread's file creation.
mode_t default_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

// Makes a rename in `folder` last through a machine stop. File systems that cannot sync a
// folder (EINVAL, EROFS) are left as they are.
int sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  int e = system_calls().fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (e == EINVAL || e == EROFS) e = 0;
  return e;
}

// Standard output, or a path that names the same file as it.
bool stat_output(const std::string& path, struct stat* st) {
  if (path == "-") return ::fstat(STDOUT_FILENO, st) == 0;
  return ::stat(path.c_str(), st) == 0;
}

// Moves `from` to `to` without ever replacing a file already at `to`.
int rename_no_replace(const std::string& from, const std::string& to) {
  SystemCalls& calls = system_calls();
  if (calls.rename_no_replace(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails the same way on a taken name.
  if (calls.link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// The folder's real path and the name, for telling two spellings of one file apart.
std::string canonical_output(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(folder_of(path).c_str(), resolved) == nullptr) return path;
  return std::string(resolved) + "/" + name_of(path);
}

// True for a name in /dev or /proc (through whatever links lead there): the names there
// stand for devices and open files, and are not the program's to replace.
bool in_system_folder(const std::string& path) {
  const std::string folder = canonical_output(path);
  return folder.starts_with("/dev/") || folder.starts_with("/proc/");
}

// The replaced file's owner and group for the new one, as far as the system lets this
// program give them: root may give any; another user only a group of its own. What it may
// not give stays its own, as for any file it makes.
void take_owner_of(int fd, const struct stat& replaced) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return;
  if (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid) return;
  SystemCalls& calls = system_calls();
  if (calls.fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return;
  if (made.st_gid != replaced.st_gid) calls.fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
}

}  // namespace

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::open(const std::string& path, Replace replace) {
  discard();
  path_ = path;
  replace_ = replace;
  error_.clear();
  error_number_ = 0;
  in_place_ = false;
  if (path == "-") {
    to_stdout_ = true;
    stream_ = stdout;
    return true;
  }
  if (path.empty() || path.back() == '/') return fail(EISDIR);
  // What is at the name itself: a link there is the name's, not what it leads to.
  struct stat at_name {};
  const bool named = ::lstat(path.c_str(), &at_name) == 0;
  if (replace == Replace::kNever && named) return fail(EEXIST);
  if (named && S_ISDIR(at_name.st_mode)) return fail(EISDIR);
  const bool system_name = in_system_folder(path);
  if (system_name || (named && !S_ISREG(at_name.st_mode) && !S_ISLNK(at_name.st_mode))) {
    return open_in_place(system_name);
  }
  return open_temporary(named && S_ISREG(at_name.st_mode) ? &at_name : nullptr);
}

// A device or a pipe (a FIFO, /dev/null) is written as it is, never replaced; so is whatever
// /dev/stdout or /proc/self/fd/1 stands for, even a regular file, since replacing the name
// would replace the system's own link. Only those names are followed: elsewhere a link that
// took the place of the device since it was looked at is refused.
// A named pipe no program reads yet holds the opening until one does: the wait is said, as
// an input's is, and Ctrl+C ends it.
bool OutputFile::open_in_place(bool system_name) {
  direct_ = true;
  const int flags =
      O_WRONLY | O_CLOEXEC | O_NOCTTY | (system_name ? O_CREAT | O_TRUNC : O_NOFOLLOW);
  int fd = ::open(path_.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ENXIO) {
    std::fprintf(stderr,
                 "%s: waiting for a program to read %s (a named pipe; Ctrl+C ends the wait)\n",
                 program_invocation_short_name, shown_text(path_, false).c_str());
    fd = ::open(path_.c_str(), flags, 0666);
  }
  if (fd < 0) return fail(errno);
  // Written as any file is, each write waiting for room.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    const int e = errno;
    ::close(fd);
    return fail(e);
  }
  if ((stream_ = ::fdopen(fd, "wb")) == nullptr) {
    const int e = errno;
    ::close(fd);
    return fail(e);
  }
  return true;
}

bool OutputFile::open_temporary(const struct stat* replaced) {
  const std::string folder = folder_of(path_);
  const std::string name = name_of(path_);
  const std::size_t longest = longest_name(folder);
  // Said now, not at the rename once everything is written.
  if (name.size() > longest) return fail(ENAMETOOLONG);
  // The temporary's name is longer than the target's: a long name is cut to fit.
  const std::size_t kept = longest > kTemporaryExtra ? longest - kTemporaryExtra : 1;
  std::string pattern = folder + "/." + name.substr(0, kept) + ".XXXXXX";
  int fd = -1;
  {
    // Made and noted with no signal in between, so that none can leave it behind.
    const EndingSignalsHeld held;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    temp_path_ = pattern;
    temp_slot_ = note_temporary(temp_path_);
  }
  // A replaced file keeps its owner and its permissions: a private file stays private. The
  // owner first, as a change of owner may clear permission bits.
  if (replaced != nullptr) take_owner_of(fd, *replaced);
  const mode_t mode = replaced != nullptr ? replaced->st_mode & 0777 : default_file_mode();
  if (::fchmod(fd, mode) != 0 || (stream_ = ::fdopen(fd, "wb")) == nullptr) {
    const int e = errno;
    ::close(fd);
    return fail(e);
  }
  return true;
}

bool OutputFile::write(const void* bytes, size_t size) {
  if (!ok() || stream_ == nullptr) return false;
  if (size == 0) return true;
  if (std::fwrite(bytes, 1, size, stream_) != size) return fail(errno != 0 ? errno : EIO);
  // Standard output may be a terminal or a pipe that someone reads as it comes.
  if (to_stdout_ && std::fflush(stream_) != 0) return fail(errno);
  return true;
}

bool OutputFile::finish() {
  if (finished_) return ok();
  if (!ok() || stream_ == nullptr) return false;
  std::FILE* stream = stream_;
  stream_ = nullptr;
  finished_ = true;
  if (to_stdout_) return std::fflush(stdout) == 0 || fail(errno);
  int e = 0;
  if (std::fflush(stream) != 0 || (!direct_ && system_calls().fsync(::fileno(stream)) != 0)) {
    e = errno;
  }
  if (std::fclose(stream) != 0 && e == 0) e = errno;
  return e == 0 || fail(e);
}

bool OutputFile::commit() {
  if (!finish()) {
    discard();
    return false;
  }
  if (to_stdout_ || direct_) {
    discard();
    return true;
  }
  int e = 0;
  {
    // Renamed and forgotten with no signal in between: a handler never removes the name
    // of a file that has taken its place.
    const EndingSignalsHeld held;
    if (replace_ == Replace::kNever) {
      e = rename_no_replace(temp_path_, path_);
    } else if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
      e = errno;
    }
    if (e == 0) {
      forget_temporary(temp_slot_);
      temp_slot_ = -1;
      temp_path_.clear();
    }
  }
  if (e != 0) {
    fail(e);
    discard();
    return false;
  }
  finished_ = false;
  in_place_ = true;
  // The file is in place by now; a folder that could not be synced is still reported, as the
  // rename may not survive a machine stop.
  if (const int sync_error = sync_folder(folder_of(path_)); sync_error != 0) {
    error_number_ = sync_error;
    error_ = "cannot sync the folder of " + path_ + ": " + std::strerror(sync_error) +
             " (the file is in place, but may not survive a power cut)";
    return false;
  }
  return true;
}

bool OutputFile::fail(int errno_value) {
  if (error_.empty()) {
    error_number_ = errno_value;
    error_ = "cannot write " + (path_ == "-" ? std::string("standard output") : path_) + ": " +
             std::strerror(errno_value);
  }
  return false;
}

void OutputFile::discard() {
  if (stream_ != nullptr && !to_stdout_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temp_path_.empty()) {
    const EndingSignalsHeld held;
    ::unlink(temp_path_.c_str());
    forget_temporary(temp_slot_);
  }
  temp_slot_ = -1;
  temp_path_.clear();
  to_stdout_ = false;
  direct_ = false;
  finished_ = false;
}

std::string write_file(const std::string& path, std::string_view bytes, Replace replace) {
  OutputFile out;
  if (out.open(path, replace) && out.write(bytes) && out.commit()) return {};
  return out.error();
}

bool same_output(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {
  }, sb{};
  if (stat_output(a, &sa) && stat_output(b, &sb)) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  if (a == "-" || b == "-") return false;
  return canonical_output(a) == canonical_output(b);
}

}  // namespace files
