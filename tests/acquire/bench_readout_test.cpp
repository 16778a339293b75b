// The readout against the simulated bench: the recorder's record arrives whole, every
// fault ends the run with its own message and zero records, and the bench works again
// once the fault is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "acquire/read_data.h"
#include "camac/card_link.h"
#include "camac/crate_link.h"
#include "sim_crate/bench.h"
#include "sim_crate/cycle_log.h"
#include "state/state.h"
#include "tests/acquire/readout_fixture.h"
#include "tests/core/test_state.h"

namespace {

sim::BenchOptions with_codes(std::vector<uint16_t> codes) {
  sim::BenchOptions options;
  options.codes = std::move(codes);
  return options;
}

sim::BenchOptions with_fixed_noise() {
  sim::BenchOptions options;
  options.signal.seed = sim::kDefaultSeed;
  return options;
}

sim::BenchFaults fault(bool sim::BenchFaults::*which) {
  sim::BenchFaults faults;
  faults.*which = true;
  return faults;
}

class BenchReadoutTest : public ReadoutTest {
 protected:
  explicit BenchReadoutTest(sim::BenchOptions options = {}) : bench_(options) {
    use_port_io(bench_.card());
  }

  sim::Bench bench_;
};

class GivenCodesTest : public BenchReadoutTest {
 protected:
  GivenCodesTest() : BenchReadoutTest(with_codes(some_codes())) {}
};

TEST_F(GivenCodesTest, EveryReadoutDeliversTheWholeRecordFromItsStart) {
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(read_data(s), 1);
    EXPECT_EQ(record_read(), some_codes());
    EXPECT_EQ(s.U[1], static_cast<float>((s.datas[1] - 2048.0) * 0.005f));
  }
  EXPECT_EQ(screen_.console, "");
}

// On the card and through the simulated link alike.
TEST_F(GivenCodesTest, EachFaultEndsTheRunAndTheBenchRecoversWithoutIt) {
  const char* const kTriggerNotice = "Waiting for the trigger from station 11 - Esc abandons";
  const char* const kLamNotice = "Waiting for the LAM from station 17 - Esc abandons";
  const struct {
    sim::BenchFaults faults;
    int escape_at;
    const char* message;
    std::vector<std::string> notices;
  } cases[] = {
      {fault(&sim::BenchFaults::no_trigger),
       0,
       "No trigger from station 11\n",
       {kTriggerNotice, ""}},
      {fault(&sim::BenchFaults::no_lam), 0, "No LAM from station 17\n", {kLamNotice, ""}},
      {fault(&sim::BenchFaults::no_ready), 0, "No answer from the crate\n", {}},
      {fault(&sim::BenchFaults::no_trigger), 2, "Readout abandoned\n", {}},
      // The trigger wait looks for Esc three times before the trigger comes.
      {fault(&sim::BenchFaults::no_lam), 5, "Readout abandoned\n", {}},
      // The system's text leaves its line open, so it comes last: the next message would
      // start by ending it.
      {fault(&sim::BenchFaults::wrong_limits), 0, "\nWrong limits!", {}},
  };
  // Long enough for the notice to show, short enough for a test.
  set_readout_wait_limit_ms(s, 300);
  for (const auto& c : cases)
    for (const bool on_link : {false, true}) {
      SCOPED_TRACE(std::string(c.message) + (on_link ? " through the link" : " on the card"));
      if (on_link) {
        use_crate_link(bench_.link());
      } else {
        use_port_io(bench_.card());
      }
      screen_ = FakeScreen();
      screen_.escape_at = c.escape_at;
      fill_records_with_old_data();
      bench_.set_faults(c.faults);
      EXPECT_EQ(read_data(s), 0);
      EXPECT_EQ(screen_.console, c.message);
      EXPECT_EQ(screen_.notices, c.notices);
      EXPECT_TRUE(records_all_zero());

      // The recorder may be left armed, started or with its memory half read.
      bench_.set_faults({});
      screen_.escape_at = 0;
      EXPECT_EQ(read_data(s), 1);
      EXPECT_EQ(record_read(), some_codes());
    }
}

// Every cycle a readout runs, as a cycle log writes them down.
std::string readout_cycles(CrateLink& link) {
  std::string log;
  sim::CycleLog logged(link, [&log](std::string_view line, std::string*) {
    log += line;
    return true;
  });
  use_crate_link(logged);
  EXPECT_EQ(read_data(s), 1);
  return log;
}

TEST_F(GivenCodesTest, TheLinkRunsTheCardsCyclesInItsOrder) {
  // The card through its own link, each cycle the driver's steps over the simulated card.
  const std::string on_card = readout_cycles(camac::card_link());
  const std::vector<uint16_t> read_on_card = record_read();
  const std::string through_link = readout_cycles(bench_.link());
  EXPECT_EQ(through_link, on_card);
  EXPECT_EQ(record_read(), read_on_card);
  EXPECT_EQ(read_on_card, some_codes());
  // The LAM cleared, the limits written and read back, the control word, rewind, stop and
  // arming; the trigger's three reads of 1 and its 0; the start; two test-LAMs and the one with
  // Q; the stop and rewind; the record.
  EXPECT_EQ(std::count(on_card.begin(), on_card.end(), '\n'), 7 + 4 + 1 + 3 + 2 + N_max);
  EXPECT_EQ(on_card.substr(0, on_card.find('\n')), "naf 0 17 0 10 -> 0x03");
}

class FixedNoiseTest : public BenchReadoutTest {
 protected:
  FixedNoiseTest() : BenchReadoutTest(with_fixed_noise()) {}
};

TEST_F(FixedNoiseTest, TheSignalIsTheBurstsWithALittleNoiseTheSameOnEveryRun) {
  ASSERT_EQ(read_data(s), 1);
  const std::vector<uint16_t> first = record_read();
  const sim::Record clean = sim::clean_codes(sim::SignalShape::kBursts, 0);
  bool noisy = false;
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_LE(std::abs(first[i] - clean[i]), 3) << "sample " << i;
    noisy = noisy || first[i] != clean[i];
  }
  EXPECT_TRUE(noisy);

  sim::Bench other(with_fixed_noise());
  use_port_io(other.card());
  ASSERT_EQ(read_data(s), 1);
  EXPECT_EQ(record_read(), first);
}

TEST(FixedNoise, SpansMinusThreeToThreePeakedAtZero) {
  sim::Signal signal({.seed = sim::kDefaultSeed});
  const sim::Record clean = sim::clean_codes(sim::SignalShape::kBursts, 0);
  std::array<int, 7> counts{};
  for (int record = 0; record < 2; ++record) {
    const sim::Record codes = signal.digitise();
    for (size_t i = 0; i < codes.size(); ++i) {
      const int noise = codes[i] - clean[i];
      ASSERT_LE(std::abs(noise), 3) << "sample " << i;
      ++counts[static_cast<size_t>(noise + 3)];
    }
  }
  // The sum of two values 0 to 3: 1, 2, 3, 4, 3, 2, 1 in 16.
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_GT(counts[k], 0) << k;
    EXPECT_LT(counts[k], counts[k + 1]) << k;
    EXPECT_GT(counts[k + 3], counts[k + 4]) << k;
  }
  EXPECT_GT(counts[6], 0);
}

TEST_F(BenchReadoutTest, FreshNoiseChangesFromReadoutToReadoutAndFromBenchToBench) {
  ASSERT_EQ(read_data(s), 1);
  const std::vector<uint16_t> first = record_read();
  ASSERT_EQ(read_data(s), 1);
  EXPECT_NE(record_read(), first);

  sim::Bench other;
  use_port_io(other.card());
  ASSERT_EQ(read_data(s), 1);
  EXPECT_NE(record_read(), first);
}

TEST(BurstCodes, EachHarmonicFillsWholePeriodsInsideTheConvertersRange) {
  const sim::Record codes = sim::clean_codes(sim::SignalShape::kBursts, 0);
  // A burst begins and ends at 0 V, so the record has no steps; its peaks are 1 V.
  for (const int edge : {0, 2048, 3072, 3584, 3840}) EXPECT_EQ(codes[edge], 2048) << edge;
  EXPECT_EQ(*std::max_element(codes.begin(), codes.end()), 2248);
  EXPECT_EQ(*std::min_element(codes.begin(), codes.end()), 1848);
  EXPECT_EQ(codes[512], 2248);        // harmonic 2: a quarter period in
  EXPECT_EQ(codes[3840 + 32], 2248);  // harmonic 32
}

TEST(Bench, RefusesARecordOfTheWrongLength) {
  for (const size_t length : {0, 4095, 4097}) {
    EXPECT_THROW(sim::Bench bench{with_codes(std::vector<uint16_t>(length))},
                 std::invalid_argument);
  }
}

TEST(Bench, FaultNamesAreThoseOfTheCommandLine) {
  sim::BenchFaults faults;
  for (const char* name : {"wrong-limits", "no-trigger", "no-lam", "no-ready"}) {
    EXPECT_TRUE(sim::add_fault(name, &faults)) << name;
  }
  EXPECT_TRUE(faults.wrong_limits && faults.no_trigger && faults.no_lam && faults.no_ready);
  for (const char* name : {"", "no_lam", "No-Lam", "no-lam "}) {
    EXPECT_FALSE(sim::add_fault(name, &faults)) << name;
  }
}

}  // namespace
