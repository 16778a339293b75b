// Linked into the render tool for its tests: every sync after the first
// CAMVIEW_TEST_GOOD_SYNCS (default 1) fails with EIO, as on a failing disk, through the
// system-call seam the files and the run files share. The program is otherwise the render
// tool itself, ending through its own exit.

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "files/system_calls.h"

namespace {

struct FailingSyncs : files::SystemCalls {
  FailingSyncs() {
    const char* good = std::getenv("CAMVIEW_TEST_GOOD_SYNCS");
    good_syncs = good != nullptr ? std::atoi(good) : 1;
    files::use_system_calls(this);
  }
  int fsync(int fd) override {
    if (syncs++ >= good_syncs) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::fsync(fd);
  }
  int good_syncs = 1;
  std::atomic<int> syncs{0};  // the run file syncs on a thread of its own
};

FailingSyncs failing;

}  // namespace
