// Work spread over threads and taken in order: the order, the bounded window and an early
// stop. Each case runs in a child that must end within a bound, so that a window that
// deadlocks fails the test in seconds rather than hanging it.
#include "run_table/in_order.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr auto kBound = std::chrono::seconds(10);

// What `body` says, run in a child; "did not end within the bound" when it had not ended in
// time (it is killed then), or how it ended when it did not end by itself.
std::string in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(fds[0]);
    const std::string said = body();
    const bool sent = ::write(fds[1], said.data(), said.size()) == ssize_t(said.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  std::string said;
  const auto until = std::chrono::steady_clock::now() + kBound;
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd readable{fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0) break;
    char bytes[256];
    const ssize_t got = ::read(fds[0], bytes, sizeof bytes);
    if (got <= 0) ended = true;
    if (got > 0) said.append(bytes, size_t(got));
  }
  ::close(fds[0]);
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!ended) return "did not end within the bound";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "ended with status " + std::to_string(status);
  return said;
}

struct Slot {
  size_t item = SIZE_MAX;
};

// One run over `count` items, checked as it goes; "" when all was as it should be, else the
// first fault seen. The first item of each window is worked last of its window and taken
// only once the rest of its window is worked, so that the window fills: an item started
// beyond it, or a result taken from another item's slot, is seen.
struct OrderedRun {
  size_t count;
  int jobs;
  size_t window;
  size_t stop_at = SIZE_MAX;  // take() says stop there

  std::string operator()() const {
    const auto worked = std::make_unique<std::atomic<bool>[]>(count);
    std::atomic<size_t> taken{0}, started{0}, finished{0}, last_started{0};
    std::atomic<bool> fault{false}, stopping{false};
    std::string first_fault;
    const auto note = [&](const std::string& what) {
      if (!fault.exchange(true)) first_fault = what;
    };
    // Waits for items [from, to) to be worked, or for a fault or the stop, after which the
    // later items never start.
    const auto wait_worked = [&](size_t from, size_t to) {
      for (size_t k = from; k < to && k < count; ++k) {
        while (!worked[k] && !fault && !stopping) std::this_thread::yield();
      }
    };
    const bool threaded = jobs > 1;
    const auto work = [&](size_t i, Slot& slot) {
      ++started;
      size_t last = last_started;
      while (i > last && !last_started.compare_exchange_weak(last, i)) {
      }
      if (i >= taken + window) {
        note("item " + std::to_string(i) + " started with " + std::to_string(taken) + " taken");
      }
      if (threaded && i % window == 0) wait_worked(i + 1, i + window);
      slot.item = i;
      worked[i] = true;
      ++finished;
    };
    size_t next_taken = 0;
    const auto take = [&](size_t i, Slot& slot) {
      if (threaded && i % window == 0) wait_worked(i + 1, i + window);
      if (i != next_taken || slot.item != i) {
        note("taken as " + std::to_string(i) + ": item " + std::to_string(slot.item) + ", after " +
             std::to_string(next_taken) + " taken");
      }
      ++next_taken;
      ++taken;
      if (i == stop_at) stopping = true;
      return i != stop_at;
    };
    const bool whole = run_table::run_in_order<Slot>(count, jobs, window, work, take);
    if (fault) return first_fault;
    if (whole != (stop_at >= count)) return whole ? "whole though stopped" : "stopped by itself";
    const size_t takes = stop_at < count ? stop_at + 1 : count;
    if (next_taken != takes)
      return std::to_string(next_taken) + " taken, not " + std::to_string(takes);
    if (started != finished) return "returned with items under way";
    // After the stop nothing starts: at most the window beyond the last item taken.
    if (stop_at < count && last_started >= stop_at + window) {
      return "item " + std::to_string(last_started) + " started after the stop at " +
             std::to_string(stop_at);
    }
    return "";
  }
};

TEST(RunInOrder, TakesEveryItemInOrderWithinTheWindow) {
  const struct {
    int jobs;
    size_t window;
  } cases[] = {{1, 1}, {1, 4}, {2, 2}, {4, 3}, {4, 8}, {8, 2}};
  for (const auto& c : cases) {
    ASSERT_EQ(in_child(OrderedRun{500, c.jobs, c.window}), "")
        << c.jobs << " jobs, a window of " << c.window;
  }
  EXPECT_EQ(in_child(OrderedRun{0, 4, 3}), "") << "no items";
  EXPECT_EQ(in_child(OrderedRun{2, 4, 8}), "") << "fewer items than the window";
}

TEST(RunInOrder, AStopEndsTheRunWithNothingStartedBeyondTheWindow) {
  for (const int jobs : {1, 4}) {
    for (const size_t stop_at : {size_t(0), size_t(100), size_t(499)}) {
      ASSERT_EQ(in_child(OrderedRun{500, jobs, 8, stop_at}), "")
          << jobs << " jobs, stopped at item " << stop_at;
    }
  }
}

}  // namespace
