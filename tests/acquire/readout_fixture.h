#pragma once
// The readout on a scripted card and a fake screen, with both records full of old data
// from an earlier readout.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "state/state.h"
#include "tests/acquire/fake_screen.h"

inline void fill_records_with_old_data() {
  for (int16_t i = 0; i < N_max; ++i) {
    datas[i] = 1234;
    U[i] = 1.5f;
  }
  record_info = {RecordSource::kRealCard, std::chrono::system_clock::now()};
}

// Both records all zero, and described as no record at all.
inline bool records_all_zero() {
  for (int16_t i = 0; i < N_max; ++i) {
    if (datas[i] != 0 || U[i] != 0.0f || std::signbit(U[i])) return false;
  }
  return record_info.source == RecordSource::kNone &&
         record_info.read_at == std::chrono::system_clock::time_point{};
}

class ReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_screen(screen_);
    fill_records_with_old_data();
  }
  void TearDown() override {
    reset_program_state();
    readout_source = RecordSource::kSimulatedBench;  // the platform's choice, which a reset keeps
  }

  FakeScreen screen_;
};
