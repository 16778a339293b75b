#include "serve/live_runs.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace serve {

namespace {

using Clock = std::chrono::steady_clock;
// A client hears of a run at most this often; in between only the newest count is kept.
constexpr auto kShortestGap = std::chrono::milliseconds(250);
// After a change the watcher lets the writer's burst of writes settle this long, so that one
// record's writes are read as one change.
constexpr auto kSettle = std::chrono::milliseconds(20);
// How often a quiet stream looks whether its client has gone.
constexpr auto kLookForClient = std::chrono::milliseconds(250);
// How soon a run whose count could not be taken anew (it was open twice in the server just
// then) is counted again: nothing may change in the file after the writer's last write, so
// no notification would bring its last records.
constexpr auto kCountAgain = std::chrono::milliseconds(250);

}  // namespace

struct LiveRuns::Run {
  std::string name;
  int key = -1;
  int streams = 0;  // under LiveRuns' mutex
  std::mutex mutex;
  int failed = 0;  // the status of the last reading's failure, else 0
  std::int64_t count = 0;
  bool being_written = false;
  std::uint64_t generation = 0;
  std::string identity;  // of the file the count is of
  bool current = true;   // the count was taken anew (runs::RunFile::count)
};

LiveRuns::LiveRuns(const ServedFolder& folder, OpenRuns& runs,
                   std::chrono::milliseconds keep_alive, size_t most_runs)
    : folder_(folder), open_runs_(runs), keep_alive_(keep_alive), most_runs_(most_runs) {}

LiveRuns::~LiveRuns() {
  stop();
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool LiveRuns::start(std::string* error) {
  if (!watches_.start(error)) return false;
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event wake{}, changes{};
  wake.events = changes.events = EPOLLIN;
  wake.data.fd = wake_fd_;
  changes.data.fd = watches_.fd();
  if (epoll_fd_ < 0 || wake_fd_ < 0 ||
      ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake) != 0 ||
      ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, watches_.fd(), &changes) != 0) {
    *error = std::string("cannot wait for changes: ") + std::strerror(errno);
    return false;
  }
  watcher_ = std::thread([this] { watch_loop(); });
  return true;
}

void LiveRuns::stop() {
  if (!watcher_.joinable()) return;
  stopping_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
  watcher_.join();
  const std::lock_guard news(news_mutex_);
  news_changed_.notify_all();
}

size_t LiveRuns::followed() {
  const std::lock_guard lock(mutex_);
  return runs_.size();
}

void LiveRuns::refresh(Run& run) {
  OpenRuns::Opened opened;
  const Failure failure = open_runs_.open(run.name, &opened);
  {
    const std::lock_guard lock(run.mutex);
    run.current = true;
    if (failure) {
      // Said as a failure, the count last read kept: a run that cannot be read just now
      // has not lost its records.
      if (run.failed == failure.status) return;
      run.failed = failure.status;
    } else {
      const std::int64_t count = opened.run->file.count(&run.current);
      const std::string identity = opened.held.identity();
      if (run.failed == 0 && count == run.count && opened.being_written == run.being_written &&
          identity == run.identity) {
        return;
      }
      run.failed = 0;
      run.count = count;
      run.being_written = opened.being_written;
      run.identity = identity;
    }
    ++run.generation;
  }
  // After the run's lock is let go: a stream takes the runs' locks only after the news's.
  const std::lock_guard news(news_mutex_);
  ++news_;
  news_changed_.notify_all();
}

void LiveRuns::watch_loop() {
  epoll_event events[4];
  while (!stopping_) {
    std::vector<std::shared_ptr<Run>> behind = not_current();
    const int ready = ::epoll_wait(
        epoll_fd_, events, 4,
        behind.empty() ? -1 : int(std::chrono::milliseconds(kCountAgain).count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0) {
      for (const auto& run : behind) refresh(*run);
      continue;
    }
    for (int i = 0; i < ready; ++i) {
      if (events[i].data.fd == wake_fd_) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &drained, sizeof drained);
        continue;
      }
      std::this_thread::sleep_for(kSettle);
      std::vector<std::shared_ptr<Run>> changed;
      {
        const std::lock_guard lock(mutex_);
        for (const int key : watches_.take_changes()) {
          if (const auto found = by_key_.find(key); found != by_key_.end())
            changed.push_back(found->second);
        }
      }
      for (const auto& run : changed) refresh(*run);
    }
  }
}

std::vector<std::shared_ptr<LiveRuns::Run>> LiveRuns::not_current() {
  std::vector<std::shared_ptr<Run>> behind;
  const std::lock_guard lock(mutex_);
  for (const auto& [name, run] : runs_) {
    const std::lock_guard run_lock(run->mutex);
    if (!run->current) behind.push_back(run);
  }
  return behind;
}

void LiveRuns::release(const std::shared_ptr<Run>& run) {
  const std::lock_guard lock(mutex_);
  if (--run->streams > 0) return;
  watches_.unwatch(run->key);
  by_key_.erase(run->key);
  runs_.erase(run->name);
}

Failure LiveRuns::take(const std::string& name, std::shared_ptr<Run>* taken) {
  // A file that is no run is refused here with its reason, as a page of it is.
  OpenRuns::Opened opened;
  if (Failure failure = open_runs_.open(name, &opened)) return failure;
  const std::lock_guard lock(mutex_);
  std::shared_ptr<Run> run;
  if (const auto found = runs_.find(name); found != runs_.end()) {
    run = found->second;
    // A run whose last reading failed is read again for its new follower.
    bool failed = false;
    {
      const std::lock_guard run_lock(run->mutex);
      failed = run->failed != 0;
    }
    if (failed) refresh(*run);
  } else {
    if (runs_.size() >= most_runs_) return {503, "too many runs are followed at once"};
    run = std::make_shared<Run>();
    run->name = name;
    std::string error;
    run->key = watches_.watch(folder_.file_path(name), &error);
    if (run->key < 0) return {500, error};
    runs_[name] = run;
    by_key_[run->key] = run;
    refresh(*run);
  }
  ++run->streams;
  *taken = std::move(run);
  return {};
}

Failure LiveRuns::follow(const std::vector<std::string>& names, bool placed, bool head,
                         std::function<bool()> gone, Stream* stream) {
  // The client's end of the stream: each run is let go with its last one.
  struct Client {
    LiveRuns* live = nullptr;
    std::vector<std::shared_ptr<Run>> runs;  // null where the run was refused
    std::vector<int> refused;                // the status of each refused, else 0
    std::vector<std::uint64_t> seen;
    std::uint64_t heard = ~std::uint64_t{0};
    Clock::time_point last_sent{};
    std::string pending;  // what did not fit the library's buffer
    ~Client() {
      for (const auto& run : runs) {
        if (run) live->release(run);
      }
    }
  };
  auto client = std::make_shared<Client>();
  client->live = this;
  Failure first_failure;
  for (const std::string& name : names) {
    std::shared_ptr<Run> run;
    OpenRuns::Opened opened;
    Failure failure = head ? open_runs_.open(name, &opened) : take(name, &run);
    if (failure && !first_failure) first_failure = failure;
    client->refused.push_back(failure ? failure.status : 0);
    client->runs.push_back(std::move(run));
    client->seen.push_back(~std::uint64_t{0});
  }
  // Refused alone when no run of it can be followed; else each run refused is said in the
  // stream, and the others followed.
  if (first_failure && std::find(client->refused.begin(), client->refused.end(), 0) ==
                           client->refused.end()) {
    return first_failure;
  }
  if (head) return {};
  *stream = [this, client, placed, gone = std::move(gone)](char* into, size_t size) -> size_t {
    while (client->pending.empty()) {
      std::unique_lock lock(news_mutex_);
      const Clock::time_point quiet_until = Clock::now() + keep_alive_;
      while (!stopping_ && news_ == client->heard && Clock::now() < quiet_until) {
        news_changed_.wait_until(lock, std::min(quiet_until, Clock::now() + kLookForClient));
        if (gone()) return 0;
      }
      if (stopping_) return 0;
      if (news_ == client->heard) {
        client->pending = ": still here\n\n";
        break;
      }
      // Never more often than the gap: what grows meanwhile is sent as one, the newest.
      const Clock::time_point allowed = client->last_sent + kShortestGap;
      while (!stopping_ && Clock::now() < allowed) news_changed_.wait_until(lock, allowed);
      if (stopping_) return 0;
      const bool first = client->heard == ~std::uint64_t{0};
      client->heard = news_;
      lock.unlock();
      client->pending = events_of(client->runs, client->refused, placed, first, &client->seen);
      if (!client->pending.empty()) client->last_sent = Clock::now();
    }
    const size_t n = std::min(size, client->pending.size());
    std::memcpy(into, client->pending.data(), n);
    client->pending.erase(0, n);
    return n;
  };
  return {};
}

std::string LiveRuns::events_of(const std::vector<std::shared_ptr<Run>>& runs,
                                const std::vector<int>& refused, bool placed, bool first,
                                std::vector<std::uint64_t>* seen) {
  // Each run by its place among those asked for, so that no name needs quoting.
  std::string events = first ? "retry: 1000\n" : "";
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string place = placed ? "data: {\"run\":" + std::to_string(i) + "," : "data: {";
    if (!runs[i]) {
      if (first) events += place + "\"refused\":" + std::to_string(refused[i]) + "}\n\n";
      continue;
    }
    Run& run = *runs[i];
    const std::lock_guard lock(run.mutex);
    if (run.generation == (*seen)[i]) continue;
    (*seen)[i] = run.generation;
    if (run.failed != 0) {
      events += place + "\"failed\":" + std::to_string(run.failed) + "}\n\n";
      continue;
    }
    events += place + "\"count\":" + std::to_string(run.count) +
              ",\"being_written\":" + (run.being_written ? "true" : "false") + "}\n\n";
  }
  return events == "retry: 1000\n" ? std::string() : events;
}

}  // namespace serve
