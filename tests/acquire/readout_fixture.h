#pragma once
// The readout on a scripted card and a fake screen, with both records full of old data.

#include <gtest/gtest.h>

#include <cmath>

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "app/state.h"
#include "tests/acquire/fake_screen.h"

inline void fill_records_with_old_data() {
  for (int16_t i = 0; i < N_max; ++i) {
    datas[i] = 1234;
    U[i] = 1.5f;
  }
}

inline bool records_all_zero() {
  for (int16_t i = 0; i < N_max; ++i) {
    if (datas[i] != 0 || U[i] != 0.0f || std::signbit(U[i])) return false;
  }
  return true;
}

class ReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_screen(screen_);
    fill_records_with_old_data();
  }
  void TearDown() override { reset_program_state(); }

  FakeScreen screen_;
};
