#pragma once
// The layout of the chart's 64 bars: the full-record bar, then six rows whose windows each
// hold one period of the row's harmonic.

#include <cstdint>
#include <functional>
#include <vector>

#include "chart/record_codes.h"
#include "state/state.h"  // kAmplitudePerHeight: a bar's height from its amplitude

struct ChartBar {
  int16_t row;     // 0 for the full-record bar, then 1 to 6
  int16_t k;       // harmonic, cycles per record
  int16_t N1, N2;  // the window: samples N1 to N2 - 1
  double I;        // amplitude as integral gave it
  double volts;    // the amplitude itself, free of the scale: integral under a scale of 1
  int16_t x0, y0;  // corner of the base
  float width_x, width_y;
  int16_t hight;
};

class Amplitudes;
struct ChartState;

// Computes every bar of the record u (N_max samples) at the bar scale `scale`, in drawing
// order, and hands each over; with `kept`, through the amplitudes it keeps of its last record.
void chart_bars(const float* u, float scale, const std::function<void(const ChartBar&)>& visit,
                Amplitudes* kept = nullptr);
// The bars of the record shown, s.U, at s.E_masshtab, through the chart's kept amplitudes.
void for_each_bar(ChartState& s, const std::function<void(const ChartBar&)>& visit);

// The 64 bars in drawing order as they stand and measure, their amplitudes and heights
// left at 0: the same for every record.
const std::vector<ChartBar>& bar_layout();

// The amplitude in volts of every bar of the layout for the record u (N_max samples), in
// the layout's order: the volts for_each_bar gives when U holds that record.
void bar_amplitudes(const float* u, double* volts);

// bar_amplitudes for n records at once, record r's volts to volts[r].
void bar_amplitudes_of(const float* const* records, int n, double* const* volts);
// The same for n records given by their codes (record_codes.h): record r's samples in volts,
// as a record is shown, to samples[r] (N_max of them), and its bars' volts to volts[r].
void bar_amplitudes_of_codes(const RecordCodes* codes, int n, float* const* samples,
                             double* const* volts);
