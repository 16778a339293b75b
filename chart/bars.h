#pragma once
// The layout of the chart's 64 bars: the full-record bar, then six rows whose windows each
// hold one period of the row's harmonic.

#include <cstdint>
#include <functional>
#include <vector>

// A bar stands trunc(I / kAmplitudePerHeight) scene units high; I is the amplitude in volts
// times E_masshtab.
inline constexpr double kAmplitudePerHeight = 5.0;

struct ChartBar {
  int16_t row;     // 0 for the full-record bar, then 1 to 6
  int16_t k;       // harmonic, cycles per record
  int16_t N1, N2;  // the window: samples N1 to N2 - 1
  double I;        // amplitude as integral gave it
  int16_t x0, y0;  // corner of the base
  float width_x, width_y;
  int16_t hight;
};

// Computes every bar from U and E_masshtab, in drawing order, and hands each over.
void for_each_bar(const std::function<void(const ChartBar&)>& visit);

// Where every bar stands and which window it measures, in drawing order; I and hight are 0.
const std::vector<ChartBar>& bar_layout();

// The amplitude in volts of every bar of the record u (N_max samples, volts), in drawing
// order, as the chart computes them for its bars before the scale: what the bars of u show
// at a scale of 1, bit for bit. For any record, from any thread.
void record_amplitudes(const float* u, double* out);
