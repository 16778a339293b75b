#pragma once
// Syncs a file to the disk within a set time of each write, on a thread of its own: a
// writer that then waits (a readout waits up to minutes for its trigger) still has its last
// record on the disk within that time, and no write waits for the disk.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace runs {

class DiskSync {
 public:
  DiskSync(int fd, std::chrono::milliseconds within);
  DiskSync(const DiskSync&) = delete;
  DiskSync& operator=(const DiskSync&) = delete;
  // Stops the thread, leaving a sync still due to the owner.
  ~DiskSync();

  // Something was written: it is synced within the time.
  void written();
  // The errno of a sync that failed, or 0.
  int failure() const;

 private:
  void run();

  const int fd_;
  const std::chrono::milliseconds within_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  int failure_ = 0;
  std::thread thread_;
};

}  // namespace runs
