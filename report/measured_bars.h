#pragma once
// The chart's 64 bars as a report gives them: where each stands and how high it is at the
// bar scale shown, and the amplitude it measures in volts, free of that scale.

#include <vector>

#include "chart/bars.h"

namespace report {

struct MeasuredBar {
  ChartBar bar;      // as the chart draws it at the scale shown
  double amplitude;  // volts: what integral gives under a scale of 1
};

// In drawing order. E_masshtab is as it was on return.
std::vector<MeasuredBar> measured_bars();

}  // namespace report
