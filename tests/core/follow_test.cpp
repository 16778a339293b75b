// Following a run another program writes, through the session's runs: the file opened is
// followed wherever its name goes, a run begun under the name is picked up, a run not made
// yet is awaited, and the strip says what became of the name.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/run_monitor.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "reading/headless_screen.h"
#include "runs/run_file.h"
#include "screen/screen_backend.h"
#include "state/state.h"
#include "test_state.h"

namespace {

namespace fs = std::filesystem;

records::Record record_k(std::int64_t k) {
  records::Record record;
  record.codes.assign(std::size_t(N_max), std::uint16_t(k % 4096));
  record.info.source = RecordSource::kSimulatedBench;
  record.info.read_at = std::chrono::system_clock::time_point(
      std::chrono::nanoseconds(1'798'000'000'000'000'000 + k * 1'000'000));
  return record;
}

// The follower's loop, as the window's key wait runs it, until `done` holds: false after
// 5 s.
bool follow_until(const std::function<bool()>& done) {
  for (int i = 0; i < 250 && !done(); ++i) {
    pollfd wait{follow_descriptor(s), POLLIN, 0};
    ::poll(&wait, 1, 20);
    follow_step(s, 1000);
  }
  return done();
}

bool shows(std::int64_t record, std::int64_t count) {
  const RunPlace place = run_place(s);
  return place.record == record && place.count == count;
}

TEST(Follow, AwaitsTheRunFollowsItsFileAndPicksUpANewRunUnderItsName) {
  reset_program_state(s);
  static reading::HeadlessScreen screen;  // the records followed are drawn on it
  use_screen(s, screen);
  const fs::path folder = fs::path(testing::TempDir()) / "follow";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "run.h5").string();
  SessionOptions options;
  options.step_file = path;
  options.follow = true;
  ASSERT_EQ(open_session_runs(s, &options), "");

  // Not made yet: awaited, and nothing wakes the wait while nothing happens.
  EXPECT_TRUE(following_run(s));
  EXPECT_EQ(run_place(s).awaited, path);
  EXPECT_EQ(monitor_place_line(KeyMode::kCommandLoop, run_place(s), true, options, {}, ""),
            "command loop   run.h5   waiting for it to be made");
  ASSERT_GE(follow_descriptor(s), 0);
  pollfd idle{follow_descriptor(s), POLLIN, 0};
  EXPECT_EQ(::poll(&idle, 1, 50), 0);

  std::string error;
  runs::RunFile first;
  ASSERT_TRUE(
      first.create(path, RecordSource::kSimulatedBench, 250e-9, runs::Existing::kRefuse, &error))
      << error;
  ASSERT_TRUE(first.append(record_k(0), &error)) << error;
  ASSERT_TRUE(first.append(record_k(1), &error)) << error;
  EXPECT_TRUE(follow_until([] { return shows(2, 2); }));
  EXPECT_EQ(monitor_outcome_line(s.monitor), "run.h5 has been made: following it");

  // Each way the name can go, and the run followed after it: the file opened goes on being
  // followed until a new run takes the name.
  const struct {
    std::function<void()> change;
    std::int64_t record, count;
    std::string told;
  } cases[] = {
      {[&] { fs::rename(path, folder / "moved.h5"); }, 3, 3,
       "run.h5 was renamed: still following the run it named"},
      {[&] {
         fs::create_directories(folder / "not a run.h5");
         fs::rename(folder / "not a run.h5", path);
       },
       4, 4, "run.h5 now names another file: still following the run it named"},
      {[&] {
         fs::remove(path);
         fs::remove(folder / "moved.h5");
       },
       5, 5, "run.h5 was removed: still following the run it named"},
  };
  std::int64_t k = 2;
  for (const auto& c : cases) {
    monitor_next_command(s.monitor);
    c.change();
    ASSERT_TRUE(first.append(record_k(k++), &error)) << error;
    EXPECT_TRUE(follow_until([&] { return shows(c.record, c.count); })) << c.told;
    EXPECT_EQ(monitor_outcome_line(s.monitor), c.told);
  }

  runs::RunFile second;
  ASSERT_TRUE(
      second.create(path, RecordSource::kSimulatedBench, 250e-9, runs::Existing::kRefuse, &error))
      << error;
  ASSERT_TRUE(second.append(record_k(100), &error)) << error;
  EXPECT_TRUE(follow_until([] { return shows(1, 1); }));
  EXPECT_EQ(monitor_outcome_line(s.monitor), "run.h5 is a new run: following it");
  // The old run's further records are no longer shown; the new one's are.
  ASSERT_TRUE(first.append(record_k(k), &error)) << error;
  ASSERT_TRUE(second.append(record_k(101), &error)) << error;
  EXPECT_TRUE(follow_until([] { return shows(2, 2); }));
  EXPECT_EQ(s.record_info.read_at, record_k(101).info.read_at);

  close_session_runs(s);
  fs::remove_all(folder);
}

}  // namespace
