#pragma once
// Tells a follower of one run file that another program writes when to look again: when the
// file it opened is written to, wherever its name has gone, and when its name changes hands
// (the file renamed or removed, another put in its place, a run begun under a name that had
// none). One notification descriptor (inotify) holds a watch on the file opened and one on
// its folder, which tells of whatever file has the name; a reader of many runs watches them
// through run_watches.h instead.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace runs {
class RunWatch {
 public:
  RunWatch() = default;
  ~RunWatch();
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;
  // Starts watching the name `path`, and the file it leads to now, if any, as the one
  // followed. False, with *error saying why, when it cannot be (no such folder).
  bool watch(const std::string& path, std::string* error);
  // Becomes readable (poll, select, epoll) when the file may have changed; -1 before watch().
  int fd() const { return fd_; }
  // Takes what the notification has said, without waiting: true when the file followed, or
  // any file under the name, was written to, or the name changed hands, since the last call.
  bool take_changes();

  // Where the name leads now, against the file followed.
  enum class Leads { kFollowed, kElsewhere, kNowhere };
  Leads leads() const;
  // Whether the file followed has lost its last name (removed, not renamed).
  bool followed_removed() const;
  // The file the name leads to now becomes the one followed (a new run opened under it).
  void follow_named();

 private:
  std::string path_, name_;
  int fd_ = -1;
  int folder_wd_ = -1, file_wd_ = -1;
  // The file followed, held open so that its identity stays its own; -1 when none.
  int held_ = -1;
};
}  // namespace runs
