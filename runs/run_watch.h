#pragma once
// Tells a reader when the one run file that another program writes has changed (a reader of
// many runs watches them through run_watches.h, whose one watch this is).
#include <string>

#include "runs/run_watches.h"

namespace runs {
class RunWatch {
 public:
  RunWatch() = default;
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;
  // Starts watching the run at `path`; false, with *error saying why, when it cannot be.
  bool watch(const std::string& path, std::string* error);
  // Becomes readable (poll, select, epoll) when the file may have changed; -1 before watch().
  int fd() const { return watches_.fd(); }
  // Takes what the notification has said, without waiting: true when the file was written to
  // (or replaced) since the last call.
  bool take_changes() { return !watches_.take_changes().empty(); }

 private:
  RunWatches watches_;
};
}  // namespace runs
