#pragma once
// Tells a reader when a run file that another program writes has changed, through the file
// system's change notification (inotify): a descriptor to wait on beside others, no polling.
#include <string>
namespace runs {
class RunWatch {
 public:
  RunWatch() = default;
  ~RunWatch();
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;
  // Starts watching the run at `path`; false, with *error saying why, when it cannot be.
  bool watch(const std::string& path, std::string* error);
  // Becomes readable (poll, select, epoll) when the file may have changed; -1 before watch().
  int fd() const;
  // Takes what the notification has said, without waiting: true when the file was written to
  // (or replaced) since the last call.
  bool take_changes();

 private:
  int fd_ = -1;
  int file_watch_ = -1;
  int folder_watch_ = -1;
  std::string path_;
  std::string name_;  // the file's name in its folder, for a file that replaces it
};
}  // namespace runs
