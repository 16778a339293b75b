#include "serve/served_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "records/record_file.h"
#include "runs/run_file.h"

namespace serve {

namespace {

// The longest name a file of Linux's file systems has.
constexpr size_t kLongestName = 255;

// Opens `name` in the folder, refusing every symbolic link and any way out of the folder
// (openat2 resolves beneath it); where the system has no openat2, a plain name opened
// without following a link at its end is as safe, since a served name has no '/'.
int open_beneath(int folder_fd, const std::string& name) {
  struct open_how how {};
  how.flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, folder_fd, name.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return ::openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

}  // namespace

Failure name_refused(std::string_view name, FileKind kind) {
  if (name.find('/') != std::string_view::npos) return {400, "a name here holds no '/'"};
  if (name.find('\0') != std::string_view::npos) return {400, "a name here holds no NUL byte"};
  if (name == "." || name == "..") return {400, "'.' and '..' name no file here"};
  if (name.size() > kLongestName) {
    return {400, "a name here is at most " + std::to_string(kLongestName) + " bytes"};
  }
  const char* what = kind == FileKind::kRun ? "no such run here" : "no such record file here";
  if (name.empty() || name.front() == '.') return {404, what};
  if (!(kind == FileKind::kRun ? runs::is_run_name(name) : records::is_record_name(name))) {
    return {404, what};
  }
  return {};
}

HeldFile::HeldFile(int fd) : fd_(fd) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    size_ = static_cast<std::uint64_t>(st.st_size);
    identity_ = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const auto ns = [](const struct timespec& t) {
      return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
    };
    contents_ = identity_ + " " + std::to_string(st.st_size) + " " + ns(st.st_mtim) + " " +
                ns(st.st_ctim);
    modified_ = st.st_mtim;
  }
}

HeldFile::HeldFile(HeldFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      identity_(std::move(other.identity_)),
      contents_(std::move(other.contents_)),
      modified_(other.modified_) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    identity_ = std::move(other.identity_);
    contents_ = std::move(other.contents_);
    modified_ = other.modified_;
  }
  return *this;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string HeldFile::path() const {
  return "/proc/self/fd/" + std::to_string(fd_);
}

ServedFolder::~ServedFolder() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

bool ServedFolder::open(const std::string& path, std::string* error) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (!real) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string folder = real.get();
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) {
    const size_t slash = folder.rfind('/');
    only_run_ = folder.substr(slash + 1);
    folder = slash == 0 ? "/" : folder.substr(0, slash);
    if (name_refused(only_run_, FileKind::kRun)) {
      *error = path + ": a run is served by a name ending in .h5 (not beginning with '.')";
      return false;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    *error = path + ": neither a folder nor a run file";
    return false;
  }
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    *error = folder + ": " + std::strerror(errno);
    return false;
  }
  folder_ = folder;
  return true;
}

std::vector<std::string> ServedFolder::names(FileKind kind, bool* cut) const {
  std::vector<std::string> found;
  *cut = false;
  if (!only_run_.empty()) {
    if (kind == FileKind::kRun) found.push_back(only_run_);
    return found;
  }
  // A descriptor of its own, so that listings on several threads keep their own places.
  const int fd = ::openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return found;
  }
  size_t looked = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (++looked > kMostLooked) {
      *cut = true;
      break;
    }
    if (!name_refused(entry->d_name, kind)) found.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // By their bytes: the same order whatever the folder's and whatever the locale.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<HeldFile> ServedFolder::open_file(std::string_view name, FileKind kind,
                                                std::string* error) const {
  const char* what = kind == FileKind::kRun ? "run" : "record file";
  if (const Failure refused = name_refused(name, kind)) {
    *error = refused.reason;
    return std::nullopt;
  }
  if (!only_run_.empty() && name != only_run_) {
    *error = std::string("no such ") + what + " here";
    return std::nullopt;
  }
  // Its type before it is opened: opening a device or a FIFO may itself do something. A
  // symbolic link is no file of the folder's.
  struct stat before {};
  if (::fstatat(folder_fd_, std::string(name).c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISLNK(before.st_mode)) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
      *error = std::string(name) + ": " + std::strerror(errno);
    } else {
      *error = std::string("no such ") + what + " here";
    }
    return std::nullopt;
  }
  if (!S_ISREG(before.st_mode)) {
    *error = std::string(name) + ": not a regular file";
    return std::nullopt;
  }
  // A file of several names may be one from outside the folder linked in: its contents
  // are not the folder's to show, even in an error that quotes its first bytes.
  if (before.st_nlink > 1) {
    *error = std::string(name) + ": a file of several names (hard links) is not served";
    return std::nullopt;
  }
  const int fd = open_beneath(folder_fd_, std::string(name));
  if (fd < 0) {
    *error = errno == ENOENT || errno == ELOOP ? std::string("no such ") + what + " here"
                                               : std::string(name) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  HeldFile held(fd);
  // The file opened is the one looked at, not one put in its place meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
      st.st_ino != before.st_ino) {
    *error = std::string(name) + ": not a regular file";
    return std::nullopt;
  }
  // Reading is done through the descriptor now, so the file need not stay non-blocking.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return held;
}

std::string ServedFolder::file_path(std::string_view name) const {
  return folder_ + (folder_ == "/" ? "" : "/") + std::string(name);
}

}  // namespace serve
