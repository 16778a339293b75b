#include "runs/run_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runs {

namespace {

// A writer's data and its close; a rename or removal of the file watched, after which a new
// file may take its name.
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

RunWatch::~RunWatch() {
  close_all();
}

void RunWatch::close_all() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = file_watch_ = folder_watch_ = -1;
}

int RunWatch::fd() const {
  return fd_;
}

bool RunWatch::watch_file() {
  if (file_watch_ >= 0) inotify_rm_watch(fd_, file_watch_);
  file_watch_ = inotify_add_watch(fd_, path_.c_str(), kFileEvents);
  return file_watch_ >= 0;
}

bool RunWatch::watch(const std::string& path, std::string* error) {
  close_all();
  path_ = path;
  const auto slash = path.rfind('/');
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot watch " + path + " for new records: " + std::strerror(errno);
    return false;
  }
  folder_watch_ = inotify_add_watch(fd_, folder_of(path).c_str(), kFolderEvents);
  if (folder_watch_ < 0 || !watch_file()) {
    *error = "cannot watch " + path + " for new records: " + std::strerror(errno);
    close_all();
    return false;
  }
  return true;
}

bool RunWatch::take_changes() {
  if (fd_ < 0) return false;
  bool changed = false;
  bool replaced = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: all taken
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->wd == file_watch_) {
        if ((event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0) replaced = true;
        if ((event->mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB)) != 0) changed = true;
      } else if (event->wd == folder_watch_ && event->len > 0 && name_ == event->name) {
        replaced = true;
      }
    }
  }
  if (replaced) {
    // The name may now belong to another file, or to none until one is put there.
    watch_file();
    changed = true;
  }
  return changed;
}

}  // namespace runs
