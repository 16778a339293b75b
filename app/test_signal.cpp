/*
 * Writes a computed sine straight into the samples, with no codes behind it.
 */
#include "app/test_signal.h"

#include <cmath>

#include "app/program_state.h"
#include "state/state.h"

void fill_test_signal(State& s) {
  for (int16_t i = 0; i < N_max; ++i) {
    const auto k = static_cast<int16_t>(static_cast<long double>(i) / N_max * 4 + 1);
    // k runs from 1 to 4, so f is 8, 16, 32 or 64; over the first quarter the angle grows by 8 *
    // pi / 4, one period.
    const auto f = static_cast<int16_t>((2 << k) << 1);
    s.U[i] = static_cast<float>(
        std::sin(static_cast<double>(static_cast<long double>(f) * pi * i / N_max)));
  }
  s.record_info = {RecordSource::kTestSignal, {}};
}
