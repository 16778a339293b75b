#pragma once

#include <cstdint>

#include "chart/record_codes.h"
#include "state/state.h"

// s.E_masshtab times the amplitude of harmonic k (cycles per record) over the samples N1 to
// N2 - 1 of s.U, unrounded. Needs 0 <= N1 < N2 <= N_max.
long double integral(const State& s, int16_t N1, int16_t N2, int16_t k);

// One row of the chart: windows of `length` samples that tile the record, each tested for
// harmonic k.
struct Row {
  int16_t k;
  int16_t length;
};
inline constexpr int kMaxRows = 8;

// The amplitude of every window of every row of the record u (N_max samples), before the
// scale: for U, integral for that window is exactly E_masshtab times it. Row 0's windows
// first, in order, then row 1's, and so on. Needs 1 <= count <= kMaxRows and every length
// dividing N_max. Safe to call from several threads at once.
void row_amplitudes(const float* u, const Row* rows, int count, double* out);

// row_amplitudes for n records at once, record r's amplitudes to out[r]: where the CPU has
// vector lanes, the records run side by side, one in each lane.
void row_amplitudes_of(const float* const* records, int n, const Row* rows, int count,
                       double* const* out);
// The same in lanes of the given width (one that exact_lanes_run, chart/exact_sums.h), or
// record by record for 0.
void row_amplitudes_in_lanes(int lanes, const float* const* records, int n, const Row* rows,
                             int count, double* const* out);
// row_amplitudes_of for records given by their codes (shuffled or not), each code in volts
// as volts_of (state/crate_modules.h) gives it: record r's samples in volts to volts[r]
// (N_max of them), its amplitudes to out[r]. In lanes, the codes are unshuffled, made volts
// and laid side by side in one pass.
void row_amplitudes_of_codes(const RecordCodes* codes, int n, const Row* rows, int count,
                             float* const* volts, double* const* out);
void row_amplitudes_of_codes_in_lanes(int lanes, const RecordCodes* codes, int n,
                                      const Row* rows, int count, float* const* volts,
                                      double* const* out);
