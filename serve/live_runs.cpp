#include "serve/live_runs.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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

}  // namespace

struct LiveRuns::Run {
  std::string name;
  int key = -1;
  int streams = 0;  // under LiveRuns' mutex
  std::mutex mutex;
  std::condition_variable grown;
  std::int64_t count = 0;
  bool being_written = false;
  std::uint64_t generation = 0;
  std::string identity;  // of the file the count is of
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
  const std::lock_guard lock(mutex_);
  for (auto& [name, run] : runs_) {
    const std::lock_guard run_lock(run->mutex);
    run->grown.notify_all();
  }
}

size_t LiveRuns::followed() {
  const std::lock_guard lock(mutex_);
  return runs_.size();
}

void LiveRuns::refresh(Run& run) {
  OpenRuns::Opened opened;
  std::int64_t count = 0;
  bool being_written = false;
  std::string identity;
  if (!open_runs_.open(run.name, &opened)) {
    count = opened.run->file.count();
    being_written = opened.being_written;
    identity = opened.held.identity();
  }
  const std::lock_guard lock(run.mutex);
  if (count != run.count || being_written != run.being_written || identity != run.identity) {
    run.count = count;
    run.being_written = being_written;
    run.identity = identity;
    ++run.generation;
    run.grown.notify_all();
  }
}

void LiveRuns::watch_loop() {
  epoll_event events[4];
  while (!stopping_) {
    const int ready = ::epoll_wait(epoll_fd_, events, 4, -1);
    if (ready < 0 && errno != EINTR) break;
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

void LiveRuns::release(const std::shared_ptr<Run>& run) {
  const std::lock_guard lock(mutex_);
  if (--run->streams > 0) return;
  watches_.unwatch(run->key);
  by_key_.erase(run->key);
  runs_.erase(run->name);
}

Failure LiveRuns::follow(const std::string& name, bool head, std::function<bool()> gone,
                         Stream* stream) {
  // A file that is no run is refused here with its reason, as a page of it is.
  OpenRuns::Opened opened;
  if (Failure failure = open_runs_.open(name, &opened)) return failure;
  if (head) return {};
  std::shared_ptr<Run> run;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = runs_.find(name); found != runs_.end()) {
      run = found->second;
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
  }
  // The client's end of the stream: the run is let go with the last one.
  struct Client {
    LiveRuns* live = nullptr;
    std::shared_ptr<Run> run;
    std::uint64_t seen = ~std::uint64_t{0};
    Clock::time_point last_sent{};
    std::string pending;  // what did not fit the library's buffer
    ~Client() { live->release(run); }
  };
  auto client = std::make_shared<Client>();
  client->live = this;
  client->run = run;
  *stream = [client, keep_alive = keep_alive_, stopping = &stopping_,
             gone = std::move(gone)](char* into, size_t size) -> size_t {
    if (client->pending.empty()) {
      Run& run = *client->run;
      std::unique_lock lock(run.mutex);
      const Clock::time_point quiet_until = Clock::now() + keep_alive;
      while (!*stopping && run.generation == client->seen && Clock::now() < quiet_until) {
        run.grown.wait_until(lock, std::min(quiet_until, Clock::now() + kLookForClient));
        if (gone()) return 0;
      }
      if (*stopping) return 0;
      if (run.generation == client->seen) {
        client->pending = ": still here\n\n";
      } else {
        // Never more often than the gap: what grows meanwhile is sent as one, the newest.
        const Clock::time_point allowed = client->last_sent + kShortestGap;
        while (!*stopping && Clock::now() < allowed) run.grown.wait_until(lock, allowed);
        if (*stopping) return 0;
        const bool first = client->seen == ~std::uint64_t{0};
        client->seen = run.generation;
        client->last_sent = Clock::now();
        client->pending = std::string(first ? "retry: 1000\n" : "") +
                          "data: {\"count\":" + std::to_string(run.count) +
                          ",\"being_written\":" + (run.being_written ? "true" : "false") + "}\n\n";
      }
    }
    const size_t n = std::min(size, client->pending.size());
    std::memcpy(into, client->pending.data(), n);
    client->pending.erase(0, n);
    return n;
  };
  return {};
}

}  // namespace serve
