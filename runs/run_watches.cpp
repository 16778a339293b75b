/*
 * Turns inotify events into the keys of the runs they concern. watch() gives a path a key and
 * holds two watches for it, on the file and on its folder, both counted in wd_users_ because
 * inotify hands out one descriptor per file or folder. take_changes() drains the queue, matches
 * events to runs by file descriptor or by folder and name, then puts a fresh file watch on
 * replaced names. start() must succeed first; a mutex guards the maps.
 */
#include "runs/run_watches.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace runs {

namespace {

// A writer's data and its close; a rename or removal of the file watched, after which a new
// file may take its name.
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
// IN_ONLYDIR makes the add fail when the path is not a folder.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

// "a/b.h5" gives "a", "/b.h5" gives "/", and a bare "b.h5" gives ".".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int open_notification(std::string* error) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) *error = std::string("cannot watch runs for new records: ") + std::strerror(errno);
  return fd;
}

void take_events(int fd, const std::function<void(const inotify_event&)>& take) {
  // Aligned because events are read in place; 4096 bytes hold at least one event with the longest
  // file name, without which the read would fail.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: all taken
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // len counts the name with its padding: a 16-byte name field after the 16-byte header moves
      // at by 32.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      take(*event);
    }
  }
}

RunWatches::~RunWatches() {
  if (fd_ >= 0) ::close(fd_);
}

bool RunWatches::start(std::string* error) {
  fd_ = open_notification(error);
  return fd_ >= 0;
}

size_t RunWatches::size() const {
  const std::lock_guard lock(mutex_);
  return watched_.size();
}

// The system gives one watch to one file or folder however often it is added: each is
// counted, and removed with its last user.
int RunWatches::add(const std::string& path, std::uint32_t events) {
  const int wd = inotify_add_watch(fd_, path.c_str(), events);
  if (wd >= 0) ++wd_users_[wd];
  return wd;
}

void RunWatches::drop(int wd) {
  const auto found = wd_users_.find(wd);
  if (found == wd_users_.end()) return;
  if (--found->second == 0) {
    inotify_rm_watch(fd_, wd);
    wd_users_.erase(found);
  }
}

bool RunWatches::watch_file(Watched& watched) {
  if (watched.file_wd >= 0) drop(watched.file_wd);
  watched.file_wd = add(watched.path, kFileEvents);
  return watched.file_wd >= 0;
}

int RunWatches::watch(const std::string& path, std::string* error) {
  const std::lock_guard lock(mutex_);
  if (const auto found = keys_.find(path); found != keys_.end()) {
    ++watched_[found->second].users;
    return found->second;
  }
  Watched watched;
  watched.path = path;
  watched.folder = folder_of(path);
  const auto slash = path.rfind('/');
  watched.name = slash == std::string::npos ? path : path.substr(slash + 1);
  watched.users = 1;
  const auto folder = folder_wds_.find(watched.folder);
  const int folder_wd =
      folder != folder_wds_.end() ? folder->second : add(watched.folder, kFolderEvents);
  // Both watches are needed, so a name that has no file yet is refused.
  if (folder_wd < 0 || !watch_file(watched)) {
    *error = "cannot watch " + path + " for new records: " + std::strerror(errno);
    // Only a folder watch added by this call is given back, and after the message is made, since
    // the removal may change errno.
    if (folder == folder_wds_.end() && folder_wd >= 0) drop(folder_wd);
    return -1;
  }
  if (folder == folder_wds_.end()) {
    folder_wds_[watched.folder] = folder_wd;
  } else {
    // add() was not called for a known folder, so its new user is counted here: the second run in
    // a folder makes 2.
    ++wd_users_[folder_wd];
  }
  const int key = next_key_++;
  keys_[path] = key;
  watched_[key] = std::move(watched);
  return key;
}

void RunWatches::unwatch(int key) {
  const std::lock_guard lock(mutex_);
  const auto found = watched_.find(key);
  if (found == watched_.end() || --found->second.users > 0) return;
  Watched& watched = found->second;
  if (watched.file_wd >= 0) drop(watched.file_wd);
  const auto folder = folder_wds_.find(watched.folder);
  if (folder != folder_wds_.end()) {
    const int wd = folder->second;
    // Looked at before drop(), which erases the count when it reaches zero.
    if (wd_users_[wd] == 1) folder_wds_.erase(folder);
    drop(wd);
  }
  keys_.erase(watched.path);
  watched_.erase(found);
}

std::vector<int> RunWatches::take_changes() {
  std::vector<int> changed;
  if (fd_ < 0) return changed;
  const std::lock_guard lock(mutex_);
  std::map<int, bool> replaced;  // key: whether it was replaced
  take_events(fd_, [&](const inotify_event& event) {
    // The search goes on after a match, since hard links to one file share its descriptor and one
    // folder serves several runs.
    for (auto& [key, watched] : watched_) {
      if (event.wd == watched.file_wd) {
        if ((event.mask & IN_IGNORED) != 0) {
          // The system has removed the watch itself (the file is gone).
          wd_users_.erase(watched.file_wd);
          // Keeps watch_file() from dropping a descriptor the system has already taken back.
          watched.file_wd = -1;
          replaced[key] = true;
        } else if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF)) != 0) {
          replaced[key] = true;
        } else if ((event.mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB)) != 0) {
          // Leaves an earlier true in place: a run both replaced and written to counts as
          // replaced.
          replaced.try_emplace(key, false);
        }
      } else if (event.len > 0 && watched.name == event.name) {
        // Another watched folder may hold the same name, so the folder's descriptor has to match
        // too.
        if (const auto folder = folder_wds_.find(watched.folder);
            folder != folder_wds_.end() && folder->second == event.wd) {
          replaced[key] = true;
        }
      }
    }
  });
  // Watches are renewed only after the queue is drained, so that queued events still meet the
  // descriptors they were raised under. When no file has the name, file_wd becomes -1 and a later
  // folder event for the name tries again.
  for (const auto& [key, was_replaced] : replaced) {
    // The name may now belong to another file, or to none until one is put there.
    if (was_replaced) watch_file(watched_[key]);
    changed.push_back(key);
  }
  return changed;
}

}  // namespace runs
