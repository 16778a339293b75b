#pragma once
// The runs that browsers follow: one thread waits on the change notification of each run
// followed (runs::RunWatch) and, when a run has grown, tells that run's streams its new
// number of records. Nothing runs while nothing is written: the thread sleeps in the wait,
// and a stream in its condition.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "serve/http_server.h"
#include "serve/served_folder.h"

namespace serve {

class LiveRuns {
 public:
  // A quiet stream says it is still there every `keep_alive` (less than the connections'
  // idle time-out, which would cut it otherwise). At most `most_runs` runs are followed at
  // once.
  LiveRuns(const ServedFolder& folder, std::chrono::milliseconds keep_alive,
           size_t most_runs = 256);
  ~LiveRuns();
  LiveRuns(const LiveRuns&) = delete;
  LiveRuns& operator=(const LiveRuns&) = delete;

  bool start(std::string* error);
  // Ends every stream and the watching thread.
  void stop();

  // A stream of Server-Sent Events for the run: one event at once with its records, then
  // one each time it has grown, at most four a second and always of the newest count, and a
  // comment every keep_alive while nothing happens, so that a client that has gone is found.
  // Nothing, with *error, when the run cannot be followed.
  std::optional<Stream> follow(const std::string& name, std::string* error);

  struct Run;

 private:
  void watch_loop();
  void refresh(Run& run);

  const ServedFolder& folder_;
  std::chrono::milliseconds keep_alive_;
  size_t most_runs_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Run>> runs_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;  // an eventfd: stop, or a run to watch
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace serve
