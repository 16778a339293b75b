#pragma once
// Work spread over threads with its results taken in order: item i is worked on by any
// thread, and handed over on the calling thread after item i - 1. At most `window` items
// are in hand at once, worked or waiting, so memory stays bounded however many items
// there are; each item's result object is reused for a later item.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace run_table {

// work(i, result) fills result for item i; take(i, result) consumes it, and stops the run by
// returning false: no item starts after that, and those under way are finished and
// dropped. With one job the work runs on the calling thread, item by item.
template <typename Result, typename Work, typename Take>
bool run_in_order(size_t count, int jobs, size_t window, Work work, Take take) {
  if (jobs <= 1) {
    Result result;
    for (size_t i = 0; i < count; ++i) {
      work(i, result);
      if (!take(i, result)) return false;
    }
    return true;
  }
  std::vector<Result> results(window);
  std::vector<char> ready(window, 0);
  std::mutex lock;
  std::condition_variable worked, taken;
  size_t next = 0, done = 0;
  bool stopped = false;

  const auto worker = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock held(lock);
        taken.wait(held, [&] { return stopped || next >= count || next < done + window; });
        if (stopped || next >= count) return;
        i = next++;
      }
      work(i, results[i % window]);
      {
        const std::lock_guard held(lock);
        ready[i % window] = 1;
      }
      worked.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) threads.emplace_back(worker);

  bool whole = true;
  for (size_t i = 0; i < count && whole; ++i) {
    {
      std::unique_lock held(lock);
      worked.wait(held, [&] { return ready[i % window] != 0; });
    }
    whole = take(i, results[i % window]);
    {
      const std::lock_guard held(lock);
      ready[i % window] = 0;
      done = i + 1;
      stopped = !whole;
    }
    taken.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  return whole;
}

}  // namespace run_table
