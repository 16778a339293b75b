#pragma once
// Tells a reader when run files that other programs write have changed, through the file
// system's change notification (inotify): one descriptor for every run watched, to wait on
// beside others, no polling. Each run is watched once however many ask for it, and its watch
// (and its folder's, shared by the runs in one folder) goes with the last that asked: a
// long-lived reader that follows one run after another holds no more than those it follows.
// A run replaced under its name (a new file renamed into place) is watched anew.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct inotify_event;

namespace runs {

// A new notification descriptor, not blocking reads; -1, with *error saying why, when none
// can be had.
int open_notification(std::string* error);
// Hands each event the notification `fd` holds now to `take`, without waiting.
void take_events(int fd, const std::function<void(const inotify_event&)>& take);

class RunWatches {
 public:
  RunWatches() = default;
  ~RunWatches();
  RunWatches(const RunWatches&) = delete;
  RunWatches& operator=(const RunWatches&) = delete;

  // False, with *error saying why, when the notification cannot be had.
  bool start(std::string* error);
  // Readable (poll, select, epoll) when a run watched may have changed; -1 before start().
  int fd() const { return fd_; }
  // Watches the run at `path` for one more user: a key for it (the same for the same path),
  // or -1 with *error saying why.
  int watch(const std::string& path, std::string* error);
  // One user of the key fewer; the watches go with the last.
  void unwatch(int key);
  // Takes what the notification has said, without waiting: the keys of the runs written to
  // (or replaced) since the last call.
  std::vector<int> take_changes();
  // The runs watched now.
  size_t size() const;

 private:
  struct Watched {
    std::string path, folder, name;
    int file_wd = -1;
    int users = 0;
  };
  int add(const std::string& path, std::uint32_t events);
  void drop(int wd);
  bool watch_file(Watched& watched);

  int fd_ = -1;
  int next_key_ = 1;
  mutable std::mutex mutex_;
  std::map<int, Watched> watched_;         // by key
  std::map<std::string, int> keys_;        // by path
  std::map<int, int> wd_users_;            // watches, by how many watched use each
  std::map<std::string, int> folder_wds_;  // the folders', by folder
};

}  // namespace runs
