#pragma once
// The chart's fast paths, each beside its plain twin. kFastPaths says which of the two the
// program draws with (the build option CAMVIEW_PLAIN_PATHS turns the fast ones off); a fast
// path is taken only where its precondition, tested in the code, holds, and then gives
// exactly what its twin gives, to the last bit. The tests draw every golden picture both
// ways and hold each fast path to its twin at the edges of its precondition.
//
// - The mean summed apart (row_amplitudes): the full-record bar's sums are exact in any
//   order where mean_is_exact, so they leave the sweep of the other rows, which then
//   carries two chains of roundings fewer. Plain twin: row_amplitudes_plain, the mean's
//   sums rounded after every term in the sweep with the other rows.
// - The sums in vector lanes (row_amplitudes, exact_sums.h): each term by a fused
//   multiply-add, tested for a rounding boundary near it, and only the terms near one
//   formed in extended precision; for many records at once (row_amplitudes_of) the records
//   side by side, one in each lane. Plain twin: add_terms_plain, every term extended, and
//   each record alone. Records given by their codes (row_amplitudes_of_codes), shuffled as a
//   run stores them or not, are unshuffled and made volts in the same pass that lays them side
//   by side; plain twin: each record's codes taken one by one (code_at) and made volts by
//   volts_of, and the record then summed alone.
// - The kept amplitudes (for_each_bar): measured again only when the record changes.
//   Plain twin: measured at every redraw.
// - The height estimates (trace_heights): every sample's height from a double estimate, in
//   a branch-free pass, where estimate_truncates_exactly; the others from the extended
//   quotient. Plain twin: trace_heights_plain, the extended quotient for every sample.
// - The kept trace points (trace): projected again only when the record or the view
//   changes, compared bit for bit. Plain twin: projected at every redraw.
//
// The trace's points go through the view's lattice projection and its lines through the
// rasteriser's short lines and gathered pixels: view/fast_paths.h, raster/fast_paths.h.

#include <cmath>
#include <cstdint>

#include "chart/integral.h"
#include "path_choice.h"

// Whether the sums of the mean (k = 0) are exact in any order for the record u: its nonzero
// samples span fewer than 17 binades, and none is infinite or NaN.
bool mean_is_exact(const float* u);
// row_amplitudes (chart/integral.h) with every row, the mean's too, in the one sweep.
void row_amplitudes_plain(const float* u, const Row* rows, int count, double* out);

// Whether a height's double estimate, u * (z_max / U_max / 2), truncates as the extended
// quotient does. The estimate is off that quotient by less than 1e-13; it truncates alike
// when the fraction it drops lies farther than a margin of 1e-9 from a whole number, or when
// it is below 1/2 in size (then both lie below 1 and truncate to 0).
inline bool estimate_truncates_exactly(double estimate) {
  constexpr double margin = 1e-9;
  // |estimate| <= z_max / 2: it converts, truncated toward zero.
  const auto whole = static_cast<int32_t>(estimate);
  const double off_middle = std::fabs(std::fabs(estimate - whole) - 0.5);
  return off_middle < 0.5 - margin || std::fabs(estimate) < 0.5;
}
// Every sample's height above the floor of the box, for the record u of N_max samples:
// mid-height plus z_max * u[i] / U_max / 2 in extended precision, truncated, U_max being
// the largest magnitude; a record of zeros lies flat at mid-height.
void trace_heights(const float* u, int16_t* z);
void trace_heights_plain(const float* u, int16_t* z);
