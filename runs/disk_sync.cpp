/*
 * A background thread wakes every `within_` and calls fsync if written() has set `due_`; the first
 * failure's errno stays in `failure_` and ends further syncs.
 */
#include "runs/disk_sync.h"

#include <cerrno>

#include "files/system_calls.h"

namespace runs {

DiskSync::DiskSync(int fd, std::chrono::milliseconds within)
    : fd_(fd), within_(within), thread_([this] { run(); }) {}

DiskSync::~DiskSync() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DiskSync::written() {
  const std::lock_guard lock(mutex_);
  due_ = true;
}

int DiskSync::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void DiskSync::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, within_, [this] { return stopping_; });
    if (stopping_ || !due_ || failure_ != 0) continue;
    // Cleared before unlocking, so a write during the fsync sets it again for the next round.
    due_ = false;
    lock.unlock();
    const int status = files::system_calls().fsync(fd_);
    const int why = errno;
    lock.lock();
    if (status != 0) failure_ = why;
  }
}

}  // namespace runs
