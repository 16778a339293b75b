#include "state/state.h"

namespace {
constexpr float ksi_start[3] = {-0.6374f, 0.7641f, -0.0993f};
constexpr float eta_start[3] = {0.2966f, 0.1737f, -0.939f};
constexpr int16_t x_center_start = 350;
constexpr int16_t y_center_start = 280;
constexpr float E_masshtab_start = 600.0f;
}  // namespace

const float pi = 3.141593f;

// datas before U: they are built in this order and destroyed in the reverse.
VECT<uint16_t> datas(N_max);
VECT<float> U(N_max);
RecordInfo record_info;
RecordSource readout_source = RecordSource::kSimulatedBench;
double readout_sample_interval_s = 0;
std::string readout_note;

float ksi[3] = {ksi_start[0], ksi_start[1], ksi_start[2]};
float eta[3] = {eta_start[0], eta_start[1], eta_start[2]};
int16_t x_center = x_center_start;
int16_t y_center = y_center_start;
float E_masshtab = E_masshtab_start;

void reset_view_state() {
  for (int i = 0; i < 3; ++i) {
    ksi[i] = ksi_start[i];
    eta[i] = eta_start[i];
  }
  x_center = x_center_start;
  y_center = y_center_start;
  E_masshtab = E_masshtab_start;
}
