#pragma once
// The waveform trace worked out the plain way, for the record in U and the view as they
// stand: the tests' one reference for what the trace must draw, whatever shortcuts the
// program takes.

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "chart/plot.h"
#include "headless/drawing_trace.h"
#include "reading/headless_screen.h"
#include "screen/drawing.h"
#include "state/state.h"
#include "tests/core/test_state.h"
#include "view/projection.h"

// Each sample's height above the floor of the box: U_max the largest magnitude, found with a
// strict comparison, and z_max * U[i] / U_max / 2 formed in extended precision and
// truncated, plus mid-height. A record of zeros lies flat at mid-height.
inline std::vector<int16_t> plain_trace_heights() {
  float U_max = 0.0f;
  for (int16_t i = 0; i < N_max; ++i) {
    if (U_max < std::fabs(s.U[i])) U_max = std::fabs(s.U[i]);
  }
  std::vector<int16_t> heights;
  for (int16_t i = 0; i < N_max; ++i) {
    const auto z =
        U_max == 0.0f
            ? int16_t{0}
            : static_cast<int16_t>(static_cast<long double>(z_max) * s.U[i] / U_max / 2.0L);
    heights.push_back(static_cast<int16_t>(z + z_max / 2));
  }
  return heights;
}

// The trace's lines as the drawing trace lists them, every point projected alone.
inline std::vector<std::string> plain_trace_lines() {
  const std::vector<int16_t> heights = plain_trace_heights();
  std::vector<ScreenPoint> points;
  for (int16_t i = 0; i < N_max; ++i) {
    points.push_back(project(s, static_cast<float>(x_max * i / N_max), 0, heights[i]));
  }
  std::vector<std::string> lines;
  for (int16_t i = 1; i < N_max; ++i) {
    lines.push_back("line " + std::to_string(points[i - 1].x) + " " +
                    std::to_string(points[i - 1].y) + " " + std::to_string(points[i].x) + " " +
                    std::to_string(points[i].y));
  }
  return lines;
}

// The last N_max - 1 lines of a drawing trace: the waveform trace, which the chart draws last.
inline std::vector<std::string> trace_part(const std::string& calls) {
  std::vector<std::string> lines;
  std::istringstream in(calls);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() < static_cast<size_t>(N_max - 1)) return lines;
  return {lines.end() - (N_max - 1), lines.end()};
}

// The calls of a plot of the record in U, through the drawing trace, on a headless screen.
inline std::string plot_calls() {
  reading::HeadlessScreen screen;
  use_screen(s, screen);
  headless::DrawingTrace calls(picture_drawing(s));
  use_drawing(s, calls);
  plot(s);
  use_drawing(s, picture_drawing(s));
  return calls.text();
}
