/*
 * Builds a state with zeroed records and the start-up view, which one function both sets and
 * restores.
 */
#include "state/state.h"

namespace {
constexpr float ksi_start[3] = {-0.6374f, 0.7641f, -0.0993f};
constexpr float eta_start[3] = {0.2966f, 0.1737f, -0.939f};
constexpr int16_t x_center_start = 350;
constexpr int16_t y_center_start = 280;
constexpr float E_masshtab_start = 600.0f;
}  // namespace

const float pi = 3.141593f;

State::State() : datas(N_max), U(N_max) {
  // The view members have no initialisers and hold indeterminate values until this call.
  reset_view_state(*this);
}

void reset_view_state(State& s) {
  for (int i = 0; i < 3; ++i) {
    s.ksi[i] = ksi_start[i];
    s.eta[i] = eta_start[i];
  }
  s.x_center = x_center_start;
  s.y_center = y_center_start;
  s.E_masshtab = E_masshtab_start;
}
