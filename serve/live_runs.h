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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

  // A stream of Server-Sent Events for the run into *stream: one event at once with its
  // records, then one each time it has grown, at most four a second and always of the
  // newest count, and a comment every keep_alive while nothing happens, so that a client
  // that has gone is found. A Failure when the run cannot be followed. Asked only whether it
  // could be (`head`), it follows nothing and leaves *stream empty. A stream whose client
  // has gone (`gone`) ends within a fraction of a second, and the run with its last one.
  Failure follow(const std::string& name, bool head, std::function<bool()> gone,
                 Stream* stream);

  // The runs followed now.
  size_t followed();

  struct Run;

 private:
  void watch_loop();
  void refresh(Run& run);
  void release(const std::shared_ptr<Run>& run);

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
  std::thread watcher_;
};

}  // namespace serve
