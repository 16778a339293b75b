#include "runs/run_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runs/run_watches.h"

namespace runs {

namespace {

// The file's own: a writer's data and its close, and its links (a removal changes them). A
// watch on a file stays with it when it is renamed.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
// The folder's, for the file under the name, whichever it is.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

RunWatch::~RunWatch() {
  if (held_ >= 0) ::close(held_);
  if (fd_ >= 0) ::close(fd_);
}

bool RunWatch::watch(const std::string& path, std::string* error) {
  const std::filesystem::path named(path);
  const std::string folder = named.has_parent_path() ? named.parent_path().string() : ".";
  const int fd = open_notification(error);
  if (fd < 0) return false;
  const int folder_wd = inotify_add_watch(fd, folder.c_str(), kFolderEvents);
  if (folder_wd < 0) {
    *error = "cannot watch " + path + " for new records: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  folder_wd_ = folder_wd;
  path_ = path;
  name_ = named.filename().string();
  follow_named();
  return true;
}

void RunWatch::follow_named() {
  if (held_ >= 0) ::close(held_);
  if (file_wd_ >= 0) inotify_rm_watch(fd_, file_wd_);
  held_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  file_wd_ = held_ >= 0 ? inotify_add_watch(fd_, path_.c_str(), kFileEvents) : -1;
}

bool RunWatch::take_changes() {
  if (fd_ < 0) return false;
  bool changed = false;
  take_events(fd_, [&](const inotify_event& event) {
    if (event.wd == file_wd_) {
      if ((event.mask & IN_IGNORED) != 0) file_wd_ = -1;  // the file is gone for good
      changed = true;
    } else if (event.wd == folder_wd_ && event.len > 0 && name_ == event.name) {
      changed = true;
    }
  });
  return changed;
}

RunWatch::Leads RunWatch::leads() const {
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0) return Leads::kNowhere;
  struct stat followed {};
  if (held_ < 0 || ::fstat(held_, &followed) != 0 || !same_file(named, followed))
    return Leads::kElsewhere;
  return Leads::kFollowed;
}

bool RunWatch::followed_removed() const {
  struct stat followed {};
  return held_ >= 0 && ::fstat(held_, &followed) == 0 && followed.st_nlink == 0;
}

}  // namespace runs
