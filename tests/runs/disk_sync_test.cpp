// The disk sync: a write is synced within the time, on the sync's own thread, a write made
// while a sync runs is synced after it, and a sync that fails is kept for the writer to see. A
// pipe stands for a file whose sync fails: fsync of a pipe fails with EINVAL.
#include "runs/disk_sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "files/system_calls.h"

namespace {

// Waits for the sync to say it failed, for at most `bound`.
int failure_within(const runs::DiskSync& sync, std::chrono::seconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (sync.failure() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return sync.failure();
}

TEST(DiskSync, AWriteIsSyncedAndAFailedSyncIsKept) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    runs::DiskSync sync(pipe_fds[1], std::chrono::milliseconds(20));
    EXPECT_EQ(sync.failure(), 0);
    sync.written();
    EXPECT_EQ(failure_within(sync, std::chrono::seconds(30)), EINVAL);
    sync.written();  // nothing more is tried once a sync has failed; the failure stays
    EXPECT_EQ(sync.failure(), EINVAL);
  }
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// Syncs that each wait, once begun, until the test lets them end; counted.
struct HeldSyncs : files::SystemCalls {
  HeldSyncs() { files::use_system_calls(this); }
  ~HeldSyncs() override { files::use_system_calls(nullptr); }
  int fsync(int) override {
    std::unique_lock lock(mutex);
    ++begun;
    changed.notify_all();
    changed.wait(lock, [this] { return released >= begun; });
    return 0;
  }
  // Waits up to `bound` for `count` syncs to have begun; whether they had.
  bool begun_within(int count, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, bound, [&] { return begun >= count; });
  }
  void release_one() {
    const std::lock_guard lock(mutex);
    ++released;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  int begun = 0, released = 0;
};

// The last record written while the previous one is being synced (the recorder then waits
// long for its next trigger) reaches the disk within the time all the same.
TEST(DiskSync, AWriteDuringASyncIsSyncedAfterIt) {
  HeldSyncs syncs;
  {
    runs::DiskSync sync(STDOUT_FILENO, std::chrono::milliseconds(20));
    sync.written();
    ASSERT_TRUE(syncs.begun_within(1, std::chrono::seconds(30)));
    sync.written();
    syncs.release_one();
    EXPECT_TRUE(syncs.begun_within(2, std::chrono::seconds(30)));
    syncs.release_one();
    // Nothing written since: no more syncs.
    EXPECT_FALSE(syncs.begun_within(3, std::chrono::milliseconds(200)));
    syncs.release_one();
  }
  EXPECT_EQ(syncs.begun, 2);
}

}  // namespace
