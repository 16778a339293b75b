#pragma once
// What the chart keeps between its redraws, over the screen and the state it draws: the
// bars' amplitudes before the scale and the trace's points, each with the record (and the
// view) they came from, so that a redraw of the same record and view computes nothing again.
// One value for each session or picture, as the state beneath it is.

#include <array>
#include <vector>

#include "screen/graphics.h"
#include "screen/screen_state.h"
#include "state/state.h"

// The amplitudes before the scale depend on the record alone: they are kept, with a copy
// of the record they came from, until the record changes. The scale is applied afterwards,
// so a change of it shows at once.
class Amplitudes {
 public:
  Amplitudes();
  const double* of(const float* record);

 private:
  bool valid_ = false;
  std::array<float, N_max> seen_{};
  std::vector<double> amplitudes_;
};

// The trace's points depend on the record and the view alone, not on the scale: they are
// kept with a copy of both, which every redraw compares bit for bit, and projected again
// when either differs.
class TracePoints {
 public:
  const ScreenPoint* of(const State& s, const float* u);

 private:
  struct View {
    float ksi[3], eta[3];
    int16_t x_center, y_center;
  };
  static View view_of(const State& s);

  bool valid_ = false;
  std::array<float, N_max> record_{};
  View view_{};
  std::array<ScreenPoint, N_max> points_{};
};

struct ChartState : ScreenState {
  Amplitudes amplitudes;
  TracePoints trace_points;
};
