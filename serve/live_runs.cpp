#include "serve/live_runs.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "runs/run_file.h"
#include "runs/run_watch.h"
#include "runs/run_writer.h"
#include "serve/one_at_a_time.h"

namespace serve {

namespace {

using Clock = std::chrono::steady_clock;
// A client hears of a run at most this often; in between only the newest count is kept.
constexpr auto kShortestGap = std::chrono::milliseconds(250);
// After a change the watcher lets the writer's burst of writes settle this long, so that one
// record's writes are read as one change.
constexpr auto kSettle = std::chrono::milliseconds(20);

}  // namespace

struct LiveRuns::Run {
  std::string name;
  runs::RunWatch watch;
  std::mutex mutex;
  std::condition_variable grown;
  std::int64_t count = 0;
  bool being_written = false;
  std::uint64_t generation = 0;
  std::string identity;  // of the file the count is of
};

LiveRuns::LiveRuns(const ServedFolder& folder, std::chrono::milliseconds keep_alive,
                   size_t most_runs)
    : folder_(folder), keep_alive_(keep_alive), most_runs_(most_runs) {}

LiveRuns::~LiveRuns() {
  stop();
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool LiveRuns::start(std::string* error) {
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = nullptr;
  if (epoll_fd_ < 0 || wake_fd_ < 0 ||
      ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event) != 0) {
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

void LiveRuns::refresh(Run& run) {
  std::string error;
  std::optional<HeldFile> held = folder_.open_file(run.name, FileKind::kRun, &error);
  std::int64_t count = 0;
  bool being_written = false;
  std::string identity;
  if (held) {
    const std::lock_guard files_lock(one_at_a_time());
    runs::RunFile file;
    if (file.open(held->path(), &error)) count = file.count();
    being_written = runs::being_written(held->fd());
    identity = held->identity();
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
  epoll_event events[16];
  while (!stopping_) {
    const int ready = ::epoll_wait(epoll_fd_, events, 16, -1);
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < ready; ++i) {
      if (events[i].data.ptr == nullptr) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &drained, sizeof drained);
        continue;
      }
      Run& run = *static_cast<Run*>(events[i].data.ptr);
      std::this_thread::sleep_for(kSettle);
      if (run.watch.take_changes()) refresh(run);
    }
  }
}

std::optional<Stream> LiveRuns::follow(const std::string& name, std::string* error) {
  // A file that is no run is refused here with its reason, as a page of it is.
  {
    std::optional<HeldFile> held = folder_.open_file(name, FileKind::kRun, error);
    if (!held) return std::nullopt;
    const std::lock_guard files_lock(one_at_a_time());
    runs::RunFile file;
    if (!file.open(held->path(), error)) {
      const std::string path = held->path();
      for (size_t at = error->find(path); at != std::string::npos; at = error->find(path, at)) {
        error->replace(at, path.size(), name);
      }
      return std::nullopt;
    }
  }
  std::shared_ptr<Run> run;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = runs_.find(name); found != runs_.end()) {
      run = found->second;
    } else {
      if (runs_.size() >= most_runs_) {
        *error = "too many runs are followed at once";
        return std::nullopt;
      }
      if (!folder_.open_file(name, FileKind::kRun, error)) return std::nullopt;
      run = std::make_shared<Run>();
      run->name = name;
      if (!run->watch.watch(folder_.file_path(name), error)) return std::nullopt;
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.ptr = run.get();
      if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, run->watch.fd(), &event) != 0) {
        *error = std::string("cannot follow the run: ") + std::strerror(errno);
        return std::nullopt;
      }
      runs_[name] = run;
      refresh(*run);
    }
  }
  struct Client {
    std::shared_ptr<Run> run;
    const std::atomic<bool>* stopping = nullptr;
    std::uint64_t seen = ~std::uint64_t{0};
    Clock::time_point last_sent{};
    std::string pending;  // what did not fit the library's buffer
  };
  auto client = std::make_shared<Client>();
  client->run = run;
  client->stopping = &stopping_;
  return Stream([client, keep_alive = keep_alive_](char* into, size_t size) -> size_t {
    if (client->pending.empty()) {
      Run& run = *client->run;
      std::unique_lock lock(run.mutex);
      const Clock::time_point quiet_until = Clock::now() + keep_alive;
      while (!*client->stopping && run.generation == client->seen) {
        if (run.grown.wait_until(lock, quiet_until) == std::cv_status::timeout) break;
      }
      if (*client->stopping) return 0;
      if (run.generation == client->seen) {
        client->pending = ": still here\n\n";
      } else {
        // Never more often than the gap: what grows meanwhile is sent as one, the newest.
        const Clock::time_point allowed = client->last_sent + kShortestGap;
        while (!*client->stopping && Clock::now() < allowed) run.grown.wait_until(lock, allowed);
        if (*client->stopping) return 0;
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
  });
}

}  // namespace serve
