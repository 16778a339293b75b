#pragma once
// The chart's sums in vector lanes, exact to the last bit. Each term of a row's sum is
// formed and added in x87 extended precision and the sum stored as a double after it:
// two roundings to 64 bits (the product, then the sum) before the rounding to 53. A fused
// multiply-add rounds once, straight to 53 bits, and gives the same double except where the
// exact sum lies so near a midpoint between two doubles that the extended roundings can
// carry it across (or onto) it: about one term in a thousand. The lanes test every term
// for that and form only those again in extended precision, one lane at a time.
//
// The test. With u f the product, s the sum before and r = fma(u, f, s), each extended
// rounding moves the sum by at most half a unit in the 64th bit of what it rounds: of u f,
// at most 2^-64 |u f|, and of the sum, 2^-64 times the power of 2 of its binade, which is
// r's wherever the test can pass (a sum that rounds into the next binade up has a product
// so large against r that the bound exceeds the gap). The error e = s + u f - r is formed
// exactly (the product split in two, the sum in two, and their parts against r); r stands
// unless |e| comes within those bounds of half the gap from r to its nearer neighbour (the
// lower gap at a power of two, and the test then stricter than needed above it). Written
// with the gap scaled to a power of two, and with |u| for |u f| (no factor exceeds 1):
// 2^53 |e| + kNearBoundary (|u| + 2^binade(r)) < 2^53 half-gap, kNearBoundary being 2^-11
// with a margin for the test's own roundings. The test holds for any finite samples and factors
// of 0 or of magnitude from 2^-800 to 1, and sends anything not finite (infinities, NaNs)
// to the extended form too.
//
// The cheaper test, which the lanes try first: the exact e takes ten operations, but where
// s and r lie close, two give it. With d = s - r rounded, 2 |d| < |r| means the exact s - r
// is below |r| / 2 as well (|r| / 2 is a double, and rounding keeps order), so s lies
// between r / 2 and 3 r / 2, and s - r is a double (Sterbenz; where |r| is below 2^-1021
// and |r| / 2 may be no double, s and r are multiples of 2^-1074 whose difference is
// smaller than 2^-1021, which is a double too): d is exact, and
// e' = fma(u, f, d) is e rounded once, |e| <= (1 + 2^-52) |e'|. The lane is cleared when
//   (1 + 2^-9) (2^53 |e'| + kNearBoundary |u|) < 2^53 half-gap
// (both sides as computed, the left side as one fused multiply-add of |e'| by kCheapScale
// with kCheapWiden kNearBoundary |u|: rounding keeps order, so the exact left side is below
// too). Then 2^53 |e| + kNearBoundary |u| < (1 + 2^-51) 2^53 half-gap / (1 + 2^-9), and
// kNearBoundary 2^binade(r) <= 2^-10 (1 + 2^-20) 2^53 half-gap (2^binade(r) is 2^53 times
// the half-gap, or twice it at a power of 2), so the test's own inequality holds with
// 2^-11 (1 + 2^-20) 2^53 half-gap to spare: whatever the test clears, this clears only
// less. A lane it does not clear (d not exact; not finite, where a comparison with a NaN
// counts as not less; or within the widened bound, about one in 500) goes to the test.
// Lanes a vector holds beyond the chains keep a sum of 1 and factors of 0, which it clears.

#include <cstdint>

#include "chart/record_codes.h"

// 2^-11 (1 + 2^-20): the extended roundings' 2^-64, scaled by 2^53.
inline constexpr double kNearBoundary = 0x1.00001p-11;
// The cheaper test's widening of the test, 1 + 2^-9, and its scale of |e'|, 2^53 (1 + 2^-9).
inline constexpr double kCheapWiden = 0x1.008p0;
inline constexpr double kCheapScale = 0x1.008p53;
// The most sums one call carries side by side, and the widest lanes.
inline constexpr int kMaxChains = 16;
inline constexpr int kWidestLanes = 8;

// Adds the terms of samples from to to - 1 to `chains` sums side by side: sums[c] gains
// u[i] * factors[i * chains + c] for every i, each term in extended precision and the sum
// rounded to a double after it. Needs 1 <= chains <= kMaxChains and, in lanes, factors
// no larger than 1 in size.
void add_terms_plain(const float* u, const double* factors, int chains, int from, int to,
                     double* sums);

// One term of add_terms_plain: the sum s after adding u * f.
double add_term_extended(double s, double u, double f);

// Whether this CPU runs the exact sums in lanes of that width: 8 with AVX-512, 4 with AVX2
// and FMA. The widest it runs, or 0 on a CPU with neither, where the sums stay plain; the
// environment's CAMVIEW_SUM_LANES of 4 or 0 narrows that, so that a machine with wider lanes
// measures the narrower ones as a whole program (the same amplitudes, to the bit).
bool exact_lanes_run(int lanes);
int widest_exact_lanes();

// add_terms_plain, bit for bit, in lanes of the given width (one that exact_lanes_run);
// gives the count of terms it formed again in extended precision.
int add_terms_in_lanes(int lanes, const float* u, const double* factors, int chains, int from,
                       int to, double* sums);

// The same for `lanes` records side by side, one in each lane: sample i of record l at
// u[i * lanes + l], factors as above (the same for every record), and the sum of chain c
// for record l at sums[c * lanes + l]. Any count of chains.
int add_terms_across_records(int lanes, const float* u, const double* factors, int chains, int from,
                             int to, double* sums);

// Lays `lanes` records of N_max samples (records[0] to records[lanes - 1]) side by side, as
// add_terms_across_records takes them.
void interleave_records(int lanes, const float* const* records, float* out);
// The same from the records' codes in the one pass: each code (unshuffled where it is
// shuffled) in volts (volts_of, state/crate_modules.h) to its record's own samples, volts[l],
// and side by side to out.
void interleave_volts_of_codes(int lanes, const RecordCodes* codes, float* const* volts,
                               float* out);

// mean_is_exact (chart/fast_paths.h) in lanes of the given width.
bool mean_is_exact_in_lanes(int lanes, const float* u);
// The sum of u[0] to u[length - 1] in lanes of the given width, for samples whose every
// partial sum is exact (those of a record that mean_is_exact): the order is then free.
double exact_sum_in_lanes(int lanes, const float* u, int length);
