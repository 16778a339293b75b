/*
 * Chooses between the AVX-512 and AVX2 builds of the exact sums, and holds the plain
 * extended-precision form whose results both must match. A caller takes its width from
 * widest_exact_lanes and passes it to the dispatchers. These check nothing: 8 goes to AVX-512 and
 * every other value to AVX2, so on a width of 0 the caller must use add_terms_plain instead. The
 * lanes call back into add_term_extended for the terms they cannot settle.
 */
#include "chart/exact_sums.h"

#include <cstdlib>
#include <string_view>

// The lanes, each built for its CPU in a file of its own (exact_sums_avx512.cpp,
// exact_sums_avx2.cpp).
int add_terms_avx512(const float* u, const double* factors, int chains, int from, int to,
                     double* sums);
int add_terms_avx2(const float* u, const double* factors, int chains, int from, int to,
                   double* sums);
double exact_sum_avx512(const float* u, int length);
double exact_sum_avx2(const float* u, int length);
bool mean_is_exact_avx512(const float* u);
bool mean_is_exact_avx2(const float* u);
void interleave_avx512(const float* const* records, float* out);
void interleave_avx2(const float* const* records, float* out);
void interleave_volts_avx512(const RecordCodes* codes, float* const* volts, float* out);
void interleave_volts_avx2(const RecordCodes* codes, float* const* volts, float* out);
int add_terms_across_avx512(const float* u, const double* factors, int chains, int from, int to,
                            double* sums);
int add_terms_across_avx2(const float* u, const double* factors, int chains, int from, int to,
                          double* sums);

// The two roundings matter: for s = 1, u = 1 + 2^-17 and f = 2^-53, the extended sum drops the
// 2^-70 and leaves the tie 1 + 2^-53, which the cast rounds to 1; a fused multiply-add gives 1 +
// 2^-52.
double add_term_extended(double s, double u, double f) {
  return static_cast<double>(s + static_cast<long double>(u) * f);
}

void add_terms_plain(const float* u, const double* factors, int chains, int from, int to,
                     double* sums) {
  double own[kMaxChains];
  for (int c = 0; c < chains; ++c) own[c] = sums[c];
  for (int i = from; i < to; ++i) {
    const long double sample = u[i];
    // Rows are found from the absolute sample index, so a range split over successive calls gives
    // the same sums: with 3 chains, sample 5 and chain 2 use factors[17].
    const double* f = factors + static_cast<long>(i) * chains;
    // The cast after each term is part of the result: a sum carried on in long double would end in
    // different bits.
    for (int c = 0; c < chains; ++c) own[c] = static_cast<double>(own[c] + sample * f[c]);
  }
  for (int c = 0; c < chains; ++c) sums[c] = own[c];
}

bool exact_lanes_run(int lanes) {
  // The library asks the CPU once, and the system whether it saves the wide registers;
  // the call to start it is needed only before constructors have run, and harmless after.
  __builtin_cpu_init();
  switch (lanes) {
    case 8:
      return __builtin_cpu_supports("avx512f");
    case 4:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    default:
      return false;
  }
}

int widest_exact_lanes() {
  // Worked out on the first call and then kept, so a later change of the environment has no
  // effect.
  static const int widest = [] {
    const int run = exact_lanes_run(8) ? 8 : exact_lanes_run(4) ? 4 : 0;
    const char* asked = std::getenv("CAMVIEW_SUM_LANES");
    const std::string_view narrower = asked != nullptr ? asked : "";
    // The variable can only narrow: "4" on a CPU that runs 4 or 0 falls through to run, as does
    // any other text but "0".
    if (narrower == "4" && run > 4) return 4;
    return narrower == "0" ? 0 : run;
  }();
  return widest;
}

int add_terms_in_lanes(int lanes, const float* u, const double* factors, int chains, int from,
                       int to, double* sums) {
  return lanes == 8 ? add_terms_avx512(u, factors, chains, from, to, sums)
                    : add_terms_avx2(u, factors, chains, from, to, sums);
}

int add_terms_across_records(int lanes, const float* u, const double* factors, int chains, int from,
                             int to, double* sums) {
  return lanes == 8 ? add_terms_across_avx512(u, factors, chains, from, to, sums)
                    : add_terms_across_avx2(u, factors, chains, from, to, sums);
}

void interleave_records(int lanes, const float* const* records, float* out) {
  // out takes lanes * N_max floats.
  if (lanes == 8) {
    interleave_avx512(records, out);
  } else {
    interleave_avx2(records, out);
  }
}

void interleave_volts_of_codes(int lanes, const RecordCodes* codes, float* const* volts,
                               float* out) {
  if (lanes == 8) {
    interleave_volts_avx512(codes, volts, out);
  } else {
    interleave_volts_avx2(codes, volts, out);
  }
}

bool mean_is_exact_in_lanes(int lanes, const float* u) {
  return lanes == 8 ? mean_is_exact_avx512(u) : mean_is_exact_avx2(u);
}

double exact_sum_in_lanes(int lanes, const float* u, int length) {
  return lanes == 8 ? exact_sum_avx512(u, length) : exact_sum_avx2(u, length);
}
