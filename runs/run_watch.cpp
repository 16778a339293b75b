#include "runs/run_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runs {

namespace {

// What the writer does to a run: writes and flushes, and the end of a run; a file removed
// or renamed away ends what this watch can see of it.
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A new file taking the run's name in its folder.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE;

}  // namespace

RunWatch::~RunWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool RunWatch::watch(const std::string& path, std::string* error) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = file_watch_ = folder_watch_ = -1;
  }
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot watch " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  folder_watch_ = ::inotify_add_watch(fd_, folder.c_str(), kFolderEvents | IN_ONLYDIR);
  file_watch_ = ::inotify_add_watch(fd_, path.c_str(), kFileEvents);
  if (folder_watch_ < 0 || file_watch_ < 0) {
    *error = "cannot watch " + path + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = file_watch_ = folder_watch_ = -1;
    return false;
  }
  return true;
}

int RunWatch::fd() const {
  return fd_;
}

bool RunWatch::take_changes() {
  if (fd_ < 0) return false;
  bool changed = false;
  bool replaced = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        changed = true;
      } else if (event->wd == file_watch_) {
        changed = true;
      } else if (event->wd == folder_watch_ && event->len > 0 && name_ == event->name) {
        changed = true;
        replaced = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 || replaced;
      }
    }
  }
  // A file that took the run's name is watched from now on in place of the one it replaced.
  if (replaced) {
    if (file_watch_ >= 0) ::inotify_rm_watch(fd_, file_watch_);
    file_watch_ = ::inotify_add_watch(fd_, path_.c_str(), kFileEvents);
  }
  return changed;
}

}  // namespace runs
