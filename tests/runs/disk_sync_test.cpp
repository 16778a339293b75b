// The disk sync: a write is synced within the time, on the sync's own thread, and a sync that
// fails is kept for the writer to see. A pipe stands for a file whose sync fails: fsync of a
// pipe fails with EINVAL.
#include "runs/disk_sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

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

}  // namespace
