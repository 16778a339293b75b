// The run monitor's lines: what a continuous acquisition took, and the mode.
#include "app/run_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/session.h"
#include "state/key_mode.h"
#include "state/state.h"

namespace {

using std::chrono::milliseconds;

TEST(RunMonitor, ContinuousFactsLastUntilReplacedAndALongRunKeepsItsRate) {
  RunMonitor monitor;
  const SessionOptions session;
  const RecordInfo shown;
  const auto place_line = [&](KeyMode mode, const std::string& typed) {
    return monitor_place_line(mode, {}, false, session, shown, typed);
  };
  EXPECT_EQ(monitor_facts_line(monitor), "");
  EXPECT_EQ(place_line(KeyMode::kCommandLoop, ""), "command loop");
  // Without a sample interval: records cover no known time, so the gaps are whole intervals.
  monitor_continuous_begin(monitor, 0, "");
  const std::chrono::steady_clock::time_point start{milliseconds(1'800'000'000'000)};
  // 10000 records a millisecond apart (more than the monitor keeps the times of), then one
  // 40 ms late and five more at five a second, on the monotonic clock c measures with: the
  // rate is that of the times given, whatever the test's own clock says.
  for (int i = 0; i < 10000; ++i) monitor_continuous_record(monitor, start + milliseconds(i));
  std::string line = monitor_facts_line(monitor);
  EXPECT_EQ(line.rfind("c: 10000 records in ", 0), 0u) << line;
  EXPECT_NE(line.find("   1000 records/s   largest gap 1 ms (no sample interval)"),
            std::string::npos)
      << line;
  monitor_continuous_record(monitor, start + milliseconds(10039));
  for (int i = 1; i <= 5; ++i) {
    monitor_continuous_record(monitor, start + milliseconds(10039 + 200 * i));
  }
  monitor_continuous_end(monitor, "a key stopped it", session);
  // Why it ended stays on a line of its own until the next command.
  EXPECT_EQ(monitor_outcome_line(monitor),
            "c ended: a key stopped it; nothing was kept (no --run)");
  monitor_next_command(monitor);
  EXPECT_EQ(monitor_outcome_line(monitor), "");
  line = monitor_facts_line(monitor);
  EXPECT_NE(line.find("c: 10006 records"), std::string::npos) << line;
  // The second up to the last: five intervals of 200 ms.
  EXPECT_NE(line.find("   5 records/s   largest gap 200 ms"), std::string::npos) << line;
  // A mode names itself on the run's line; the facts stay.
  EXPECT_EQ(place_line(KeyMode::kRotateZ, ""), "rotation about Z");
  EXPECT_EQ(monitor_facts_line(monitor), line);
  EXPECT_EQ(place_line(KeyMode::kRotateZ, "12"), "rotation about Z   go to record 12_");
  monitor = {};
  EXPECT_EQ(monitor_facts_line(monitor), "");
}

}  // namespace
