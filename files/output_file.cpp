#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace files {
namespace {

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
  int e = ::fsync(fd) == 0 ? 0 : errno;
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
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails the same way on a taken name.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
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

}  // namespace

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::open(const std::string& path, Replace replace) {
  discard();
  path_ = path;
  replace_ = replace;
  error_.clear();
  if (path == "-") {
    to_stdout_ = true;
    stream_ = stdout;
    return true;
  }
  if (path.empty() || path.back() == '/') return fail(EISDIR);
  struct stat existing {};
  if (replace == Replace::kNever && ::lstat(path.c_str(), &existing) == 0) return fail(EEXIST);
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
  if ((exists && !S_ISREG(existing.st_mode)) || in_system_folder(path)) {
    // A device or a pipe (a FIFO, /dev/null) is written as it is, never replaced; so is
    // whatever /dev/stdout or /proc/self/fd/1 stands for, even a regular file, since
    // replacing the name would replace the system's own link.
    direct_ = true;
    stream_ = std::fopen(path.c_str(), "wb");
    return stream_ != nullptr || fail(errno);
  }
  std::string pattern = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  temp_path_ = pattern;
  // A replaced file keeps its permissions: a private file stays private.
  const mode_t mode = exists ? existing.st_mode & 0777 : default_file_mode();
  if (::fchmod(fd, mode) != 0 || (stream_ = ::fdopen(fd, "wb")) == nullptr) {
    const int e = errno;
    ::close(fd);
    return fail(e);
  }
  return true;
}

bool OutputFile::write(std::string_view bytes) {
  return write(bytes.data(), bytes.size());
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
  if (std::fflush(stream) != 0 || (!direct_ && ::fsync(::fileno(stream)) != 0)) e = errno;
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
  if (replace_ == Replace::kNever) {
    e = rename_no_replace(temp_path_, path_);
  } else if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    e = errno;
  }
  if (e != 0) {
    fail(e);
    discard();
    return false;
  }
  temp_path_.clear();
  finished_ = false;
  // The file is in place by now; a folder that could not be synced is still reported, as the
  // rename may not survive a machine stop.
  if (const int sync_error = sync_folder(folder_of(path_)); sync_error != 0)
    return fail(sync_error);
  return true;
}

bool OutputFile::fail(int errno_value) {
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(errno_value);
  return false;
}

void OutputFile::discard() {
  if (stream_ != nullptr && !to_stdout_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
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
