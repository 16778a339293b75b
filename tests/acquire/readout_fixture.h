#pragma once
// The readout on a scripted card and a fake screen, with both records full of old data
// from an earlier readout.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "state/state.h"
#include "tests/acquire/fake_screen.h"
#include "tests/core/test_state.h"

inline void fill_records_with_old_data() {
  for (int16_t i = 0; i < N_max; ++i) {
    s.datas[i] = 1234;
    s.U[i] = 1.5f;
  }
  s.record_info = {RecordSource::kRealCard, std::chrono::system_clock::now()};
}

// Both records all zero, and described as no record at all.
inline bool records_all_zero() {
  for (int16_t i = 0; i < N_max; ++i) {
    if (s.datas[i] != 0 || s.U[i] != 0.0f || std::signbit(s.U[i])) return false;
  }
  return s.record_info.source == RecordSource::kNone &&
         s.record_info.read_at == std::chrono::system_clock::time_point{};
}

// A record of codes that differ from sample to sample and from any signal's.
inline std::vector<uint16_t> some_codes() {
  std::vector<uint16_t> codes(N_max);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(i * 7919 + 3);
  return codes;
}

// The codes of the last record read.
inline std::vector<uint16_t> record_read() {
  std::vector<uint16_t> codes;
  for (int16_t i = 0; i < N_max; ++i) codes.push_back(s.datas[i]);
  return codes;
}

class ReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_screen(s, screen_);
    fill_records_with_old_data();
  }
  void TearDown() override {
    reset_program_state(s);
    s.readout_source = RecordSource::kSimulatedBench;  // the platform's choice, which a reset keeps
  }

  FakeScreen screen_;
};
