// The readout's commands, waits and conversion, cycle by cycle on a scripted card.

#include "acquire/read_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "acquire/wait_time.h"
#include "camac/port_io.h"
#include "state/state.h"
#include "tests/acquire/readout_fixture.h"
#include "tests/acquire/scripted_card.h"
#include "tests/core/test_state.h"

namespace {

// What the modules answer. Each list is taken in turn, its last entry repeating.
struct Script {
  // The same word the readout sends, with bit 11 clear, so the limits count as accepted.
  uint16_t limits_back = 0x0115;
  // A 1 and then a 0, so by default the trigger comes at the second poll.
  std::vector<uint16_t> station_11 = {1, 0};
  std::vector<uint8_t> test_lam = {0x01};
  // The product wraps at 16 bits: sample 1771 gives 65527 and sample 1772 gives 28, so codes far
  // above 12 bits are covered too.
  uint16_t (*code)(int sample) = [](int sample) { return static_cast<uint16_t>(sample * 37); };
};

Script trigger_never_comes() {
  Script script;
  // The last entry repeats, so the word stays at 1 and the fall to 0 never happens.
  script.station_11 = {1};
  return script;
}

Script lam_never_comes() {
  Script script;
  // Bit 0 is Q; with it clear in every answer the LAM is never seen.
  script.test_lam = {0x00};
  return script;
}

// `next` keeps counting past the end while the index stops at the last entry. The list must not be
// empty, or size() - 1 would wrap.
template <typename T>
T take(const std::vector<T>& list, size_t* next) {
  const T value = list[std::min(*next, list.size() - 1)];
  ++*next;
  return value;
}

// The fields are station, subaddress, function and the data written, with -1 for a cycle that
// writes none.
const Cycle kClearLam{17, 0, 10, -1};
const Cycle kStartRecorder{17, 5, 16, 1};
const Cycle kTestLam{17, 0, 8, -1};
const Cycle kStopRecorder{17, 1, 16, 1};
const Cycle kPollStation11{11, 0, 0, -1};
const Cycle kReadSample{17, 0, 0, -1};

// In order: clear the LAM, write the limits, read them back, write the control word, rewind the
// memory, stop, arm. The limits test relies on the read-back being third.
const std::vector<Cycle> kPreparation = {
    kClearLam,      {17, 3, 16, 0x0115}, {17, 3, 0, -1}, {17, 7, 16, 3},
    {17, 2, 16, 0}, {17, 1, 16, 1},      {17, 1, 16, 4},
};

class ReadDataTest : public ReadoutTest {
 protected:
  void run(const Script& script) {
    size_t polls = 0, lams = 0;
    int samples = 0;
    card_.answer = [script, polls, lams, samples](const Cycle& c, size_t) mutable {
      if (c == Cycle{17, 3, 0, -1}) return Reply{script.limits_back};
      if (c == kPollStation11) return Reply{take(script.station_11, &polls)};
      if (c == kTestLam) return Reply{0, take(script.test_lam, &lams)};
      if (c == kReadSample) return Reply{script.code(samples++)};
      return Reply{};
    };
    use_port_io(card_);
    result_ = read_data(s);
  }

  size_t count(const Cycle& cycle) const {
    return static_cast<size_t>(std::count(card_.cycles.begin(), card_.cycles.end(), cycle));
  }
  // The cycle right after the last one like `cycle`.
  Cycle after_last(const Cycle& cycle) const {
    // base() of a reverse iterator points one past the element found, which is the cycle that
    // followed it. The cycle must have occurred and must not be the last one.
    const auto last = std::find(card_.cycles.rbegin(), card_.cycles.rend(), cycle);
    return *(last.base());
  }

  ScriptedCard card_;
  // Neither 0 nor 1, so no check of the result can pass before a readout has run.
  int16_t result_ = -1;
};

TEST_F(ReadDataTest, SendsTheFixedSequenceAndKeepsEveryCode) {
  s.readout_source = RecordSource::kRealCard;
  const auto before = std::chrono::system_clock::now();
  run(Script{});
  const auto after = std::chrono::system_clock::now();

  std::vector<Cycle> expected = kPreparation;
  expected.insert(
      expected.end(),
      {kPollStation11, kPollStation11, kStartRecorder, kTestLam, kStopRecorder, {17, 2, 16, 0}});
  expected.insert(expected.end(), 4096, kReadSample);
  EXPECT_EQ(card_.cycles, expected);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(screen_.console, "");
  EXPECT_TRUE(screen_.notices.empty());
  for (int16_t i = 0; i < N_max; ++i) {
    ASSERT_EQ(s.datas[i], static_cast<uint16_t>(i * 37)) << "sample " << i;
    ASSERT_EQ(s.U[i], static_cast<float>((s.datas[i] - 2048.0) * 0.005f)) << "sample " << i;
  }
  // The record says where it came from and when.
  EXPECT_EQ(s.record_info.source, RecordSource::kRealCard);
  EXPECT_GE(s.record_info.read_at, before);
  EXPECT_LE(s.record_info.read_at, after);
}

TEST_F(ReadDataTest, TriggerIsAZeroRightAfterAOne) {
  // In the second case the first 0 follows a 2, not a 1, so the wait goes on to the 0 at poll 5.
  const struct {
    std::vector<uint16_t> polls;
    size_t ends_at;
  } cases[] = {
      {{0, 1, 1, 0}, 4},
      {{1, 2, 0, 1, 0}, 5},
      {{0, 0, 1, 0}, 4},  // a 0 before any 1 is not the trigger
      {{1, 0}, 2},
  };
  for (const auto& c : cases) {
    card_.cycles.clear();
    Script script;
    script.station_11 = c.polls;
    run(script);
    EXPECT_EQ(count(kPollStation11), c.ends_at) << "polls " << ::testing::PrintToString(c.polls);
    EXPECT_EQ(after_last(kPollStation11), kStartRecorder);
    EXPECT_EQ(result_, 1);
  }
}

TEST_F(ReadDataTest, LamWaitEndsAtTheFirstQWhateverTheOtherBits) {
  // Only bit 0 ends the wait: 0x02 and 0x80 do not, while 0x83 at the fourth test does.
  const struct {
    std::vector<uint8_t> responses;
    size_t ends_at;
  } cases[] = {
      {{0x00, 0x02, 0x80, 0x83}, 4},
      {{0x81}, 1},
      {{0x82, 0x80, 0x01}, 3},
  };
  for (const auto& c : cases) {
    card_.cycles.clear();
    Script script;
    script.test_lam = c.responses;
    run(script);
    EXPECT_EQ(count(kTestLam), c.ends_at);
    EXPECT_EQ(after_last(kTestLam), kStopRecorder);
    EXPECT_EQ(result_, 1);
  }
}

TEST_F(ReadDataTest, LimitsWithBit11SetRejectTheRunBeforeTheRecorderIsArmed) {
  // 0x0915 is the limits word sent with bit 11 added; the other two show that the remaining bits
  // do not matter.
  for (const uint16_t word : {0x0800, 0x0915, 0xFFFF}) {
    card_.cycles.clear();
    screen_.console.clear();
    fill_records_with_old_data();
    Script script;
    script.limits_back = word;
    run(script);
    EXPECT_EQ(result_, 0) << word;
    EXPECT_EQ(screen_.console, "\nWrong limits!");
    // Only the LAM clear, the limits write and the read-back were sent, so nothing reached the
    // command subaddress.
    EXPECT_EQ(card_.cycles, std::vector<Cycle>(kPreparation.begin(), kPreparation.begin() + 3));
    EXPECT_TRUE(records_all_zero());
  }
  // The read-back is not compared with the word sent: 0x0000 passes, and so does 0xF7FF, which has
  // every bit but 11.
  for (const uint16_t word : {0x0000, 0x0715, 0xF7FF}) {
    Script script;
    script.limits_back = word;
    run(script);
    EXPECT_EQ(result_, 1) << word;
  }
}

TEST_F(ReadDataTest, ConvertsWithTheFloatFactor) {
  static constexpr struct {
    uint16_t code;
    float volts;
  } kCases[] = {
      {0, -10.239999771118164f},      {1, -10.234999656677246f},
      {2047, -0.004999999888241291f}, {2048, 0.0f},
      {3, -10.22499942779541f},       {4095, 10.234999656677246f},
      {65535, 317.43499755859375f},
  };
  Script script;
  script.code = [](int sample) { return kCases[sample % std::size(kCases)].code; };
  run(script);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_EQ(s.U[static_cast<int16_t>(i)], kCases[i].volts) << "code " << kCases[i].code;
  }
  // The double factor would give the other neighbour.
  EXPECT_NE(s.U[4], static_cast<float>((3 - 2048.0) * 0.005));
  EXPECT_FALSE(std::signbit(s.U[3]));
}

TEST_F(ReadDataTest, ACycleThatNeverCompletesEndsTheRunThere) {
  // Indices into the full run: the preparation, the first poll of station 11, the start,
  // the test-LAM, the stop, and samples early and late in the record.
  for (const size_t stuck : {0, 1, 2, 3, 6, 7, 9, 10, 11, 13, 500, 13 + 4095}) {
    // A fresh card drops the cycles and the script of the previous case. The full run has 7
    // preparation cycles, polls at 7 and 8, start at 9, LAM test at 10, stop at 11, rewind at 12
    // and samples from 13.
    card_ = ScriptedCard();
    card_.ready_until = stuck;
    screen_.console.clear();
    fill_records_with_old_data();
    run(Script{});
    EXPECT_EQ(result_, 0) << "stuck at cycle " << stuck;
    EXPECT_EQ(screen_.console, "No answer from the crate\n") << "stuck at cycle " << stuck;
    // The stuck cycle itself is recorded, hence the + 1, and nothing may be sent after it.
    EXPECT_EQ(card_.cycles.size(), stuck + 1) << "stuck at cycle " << stuck;
    // Holds even when only the last of the 4096 samples is missing: a partial record is never
    // kept.
    EXPECT_TRUE(records_all_zero()) << "stuck at cycle " << stuck;
  }
}

TEST_F(ReadDataTest, EscAbandonsEitherWaitAtOnce) {
  // The trigger wait before the LAM wait takes one look for Esc between its two polls.
  const struct {
    Script script;
    Cycle poll;
    size_t polls;
  } cases[] = {
      {trigger_never_comes(), kPollStation11, 5},
      {lam_never_comes(), kTestLam, 4},
  };
  for (const auto& c : cases) {
    card_.cycles.clear();
    screen_ = FakeScreen();
    screen_.escape_at = 5;
    set_readout_wait_limit_ms(s, 60'000);  // a broken Esc fails the test instead of hanging it
    run(c.script);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(screen_.console, "Readout abandoned\n");
    EXPECT_EQ(screen_.escape_calls, 5);
    EXPECT_EQ(count(c.poll), c.polls);
    EXPECT_EQ(card_.cycles.back(), c.poll);  // nothing sent after the Esc
    EXPECT_TRUE(records_all_zero());
  }
}

TEST_F(ReadDataTest, EachWaitHasItsOwnTimeLimitMessage) {
  const struct {
    Script script;
    Cycle poll;
    const char* message;
  } cases[] = {
      {trigger_never_comes(), kPollStation11, "No trigger from station 11\n"},
      {lam_never_comes(), kTestLam, "No LAM from station 17\n"},
  };
  for (const auto& c : cases) {
    card_.cycles.clear();
    screen_.console.clear();
    set_readout_wait_limit_ms(s, 20);
    run(c.script);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(screen_.console, c.message);
    EXPECT_EQ(card_.cycles.back(), c.poll);
    EXPECT_TRUE(records_all_zero());
  }
}

// A clock that moves only as the readout looks at it (10 us a look) and pauses: a wait of
// minutes takes a moment.
struct SteppedTime : acquire::WaitTime {
  std::chrono::steady_clock::time_point at{};
  std::chrono::steady_clock::time_point now() override {
    return at += std::chrono::microseconds(10);
  }
  void pause(std::chrono::steady_clock::duration how_long) override { at += how_long; }
};

// The readout under its own limits, on the stepped clock.
class ReadoutLimitsTest : public ReadDataTest {
 protected:
  using Duration = std::chrono::steady_clock::duration;
  void SetUp() override {
    ReadDataTest::SetUp();
    set_readout_wait_limit_ms(s, -1);
    acquire::use_wait_time(&clock_);
  }
  void TearDown() override {
    acquire::use_wait_time(nullptr);
    ReadDataTest::TearDown();
  }

  // How long a wait polled its module, from its first poll to its last.
  struct Polled {
    std::optional<std::chrono::steady_clock::time_point> first, last;
    Duration lasted() const { return first ? *last - *first : Duration{}; }
    void note(std::chrono::steady_clock::time_point at) {
      if (!first) first = at;
      last = at;
    }
  };

  // Station 11 gives the trigger `trigger_after` into its wait, or never; the LAM comes at
  // once, or never.
  void run_on_the_clock(std::optional<Duration> trigger_after, bool lam_comes) {
    card_.answer = [this, trigger_after, lam_comes](const Cycle& c, size_t) {
      if (c == kPollStation11) {
        // Armed (1) at the first poll, whenever the trigger comes.
        const bool come = trigger_polls_.first && trigger_after &&
                          clock_.at - *trigger_polls_.first >= *trigger_after;
        trigger_polls_.note(clock_.at);
        return Reply{static_cast<uint16_t>(come ? 0 : 1)};
      }
      if (c == kTestLam) {
        lam_polls_.note(clock_.at);
        return Reply{0, static_cast<uint8_t>(lam_comes ? 0x01 : 0x00)};
      }
      return Reply{};
    };
    use_port_io(card_);
    result_ = read_data(s);
  }

  SteppedTime clock_;
  Polled trigger_polls_, lam_polls_;
};

// The experiment decides when the trigger comes, so its wait is long: 10 minutes; after the
// trigger the record is complete within milliseconds, so the LAM's is 1 second.
TEST_F(ReadoutLimitsTest, TheTriggerWaitsMinutesAndTheLamASecond) {
  using std::chrono::milliseconds;
  using std::chrono::minutes;
  using std::chrono::seconds;
  const struct {
    const char* what;
    std::optional<Duration> trigger_after;
    bool lam_comes;
    int16_t result;
    const char* console;
    Duration trigger_waited, lam_waited;
  } cases[] = {
      {"a trigger after 1.5 s", milliseconds(1500), true, 1, "", milliseconds(1500), {}},
      {"a trigger after 9 min 59 s", seconds(599), true, 1, "", seconds(599), {}},
      {"no trigger", std::nullopt, true, 0, "No trigger from station 11\n", minutes(10), {}},
      {"no LAM", Duration{}, false, 0, "No LAM from station 17\n", {}, seconds(1)},
  };
  for (const auto& c : cases) {
    card_.cycles.clear();
    screen_.console.clear();
    trigger_polls_ = {};
    lam_polls_ = {};
    run_on_the_clock(c.trigger_after, c.lam_comes);
    EXPECT_EQ(result_, c.result) << c.what;
    EXPECT_EQ(screen_.console, c.console) << c.what;
    // To 10 ms: the polls come a millisecond apart once a wait has lasted a millisecond.
    EXPECT_NEAR(std::chrono::duration<double>(trigger_polls_.lasted()).count(),
                std::chrono::duration<double>(c.trigger_waited).count(), 0.01)
        << c.what;
    EXPECT_NEAR(std::chrono::duration<double>(lam_polls_.lasted()).count(),
                std::chrono::duration<double>(c.lam_waited).count(), 0.01)
        << c.what;
  }
}

}  // namespace
