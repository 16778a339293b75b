#pragma once
// The runs that browsers follow: one thread waits on the change notification of every run
// followed (runs::RunWatches, one descriptor for all) and, when a run has grown, tells that
// run's streams its new number of records. A run is followed while a stream of it lasts,
// and forgotten with its last. Nothing runs while nothing is written: the thread sleeps in
// the wait, and a stream in its condition.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runs/run_watches.h"
#include "serve/failure.h"
#include "serve/http_server.h"
#include "serve/open_runs.h"
#include "serve/served_folder.h"

namespace serve {

class LiveRuns {
 public:
  // A quiet stream says it is still there every `keep_alive` (less than the connections'
  // idle time-out, which would cut it otherwise). At most `most_runs` runs are followed at
  // once.
  LiveRuns(const ServedFolder& folder, OpenRuns& runs, std::chrono::milliseconds keep_alive,
           size_t most_runs = 256);
  ~LiveRuns();
  LiveRuns(const LiveRuns&) = delete;
  LiveRuns& operator=(const LiveRuns&) = delete;

  bool start(std::string* error);
  // Ends every stream and the watching thread.
  void stop();

  // A stream of Server-Sent Events for the runs `names` into *stream, so that one
  // connection follows any number of runs: one event for each run at once with its records
  // and, `placed`, its place among `names` ({"run":0,"count":N,"being_written":false}), then one each
  // time a run has grown, at most four a second and always of the newest count, and a
  // comment every keep_alive while nothing happens. A run that cannot be followed is said
  // once ({"run":1,"refused":422}); a Failure when none can be. A run that
  // cannot be read just now is said as a failure ({"failed":503}), not as a count, and is
  // read again at its next change or its next follower. `gone` tells whether the
  // client has left, which the stream looks at a few times a second. Asked only whether it
  // could be (`head`), it follows nothing and leaves *stream empty.
  Failure follow(const std::vector<std::string>& names, bool placed, bool head,
                 std::function<bool()> gone, Stream* stream);

  // The runs followed now.
  size_t followed();

  struct Run;

 private:
  void watch_loop();
  void refresh(Run& run);
  // The runs whose last count was not taken anew, to be counted again.
  std::vector<std::shared_ptr<Run>> not_current();
  void release(const std::shared_ptr<Run>& run);
  // The run of that name, followed by one more stream.
  Failure take(const std::string& name, std::shared_ptr<Run>* run);
  // The events of the runs that changed since `seen`, which they update.
  static std::string events_of(const std::vector<std::shared_ptr<Run>>& runs,
                               const std::vector<int>& refused, bool placed, bool first,
                               std::vector<std::uint64_t>* seen);

  const ServedFolder& folder_;
  OpenRuns& open_runs_;
  std::chrono::milliseconds keep_alive_;
  size_t most_runs_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Run>> runs_;
  std::map<int, std::shared_ptr<Run>> by_key_;  // by their watches' keys
  runs::RunWatches watches_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;  // an eventfd: stop
  std::atomic<bool> stopping_{false};
  // Bumped, under its mutex, whenever a run followed has changed: every stream waits on it.
  std::mutex news_mutex_;
  std::condition_variable news_changed_;
  std::uint64_t news_ = 0;
  std::thread watcher_;
};

}  // namespace serve
