// The watch on a run file: its descriptor wakes a poll when the file is written to or
// replaced, and stays asleep while nothing happens.
#include "runs/run_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

bool readable(int fd) {
  pollfd wait{fd, POLLIN, 0};
  return ::poll(&wait, 1, 0) == 1;
}

TEST(RunWatch, WakesForWritesAndReplacementsOnly) {
  const fs::path folder = fs::path(testing::TempDir()) / "run_watch";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path run = folder / "run.h5";
  std::ofstream(run) << "begun";

  runs::RunWatch watch;
  EXPECT_EQ(watch.fd(), -1);
  EXPECT_FALSE(watch.take_changes());
  std::string error;
  ASSERT_TRUE(watch.watch(run.string(), &error)) << error;
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(readable(watch.fd()));
  EXPECT_FALSE(watch.take_changes());

  // Another file in the folder is none of its business.
  std::ofstream(folder / "other.h5") << "x";
  EXPECT_FALSE(watch.take_changes());

  std::ofstream(run, std::ios::app) << " and added to";
  EXPECT_TRUE(readable(watch.fd()));
  EXPECT_TRUE(watch.take_changes());
  EXPECT_FALSE(readable(watch.fd()));
  EXPECT_FALSE(watch.take_changes());

  // Replaced by another file under its name: that one is watched from then on.
  std::ofstream(folder / "new.h5") << "new";
  watch.take_changes();
  fs::rename(folder / "new.h5", run);
  EXPECT_TRUE(watch.take_changes());
  std::ofstream(run, std::ios::app) << " grows";
  EXPECT_TRUE(watch.take_changes());

  // A file that is not there cannot be watched, and says why.
  runs::RunWatch missing;
  EXPECT_FALSE(missing.watch((folder / "none" / "run.h5").string(), &error));
  EXPECT_NE(error.find("none/run.h5"), std::string::npos) << error;
  fs::remove_all(folder);
}

}  // namespace
