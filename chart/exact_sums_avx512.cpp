// The exact sums in lanes of 8, for CPUs with AVX-512. Every header comes before the region
// built for that CPU, so that nothing shared with other files is built for it.
#include <cstdint>
#include <utility>

#include "chart/exact_sums.h"
#include "chart/lanes_intrinsics.h"
#include "state/crate_modules.h"
#include "state/state.h"

// GCC takes the target for what follows from its own pragma; clang from an attribute laid on
// every function that follows.
#if !defined(CAMVIEW_PORTABLE_LANES)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
#endif
// GCC 12's own AVX-512 header starts some results from an undefined register, which its
// warnings then take for an uninitialised use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

struct Lanes8 {
  using V = __m512d;
  using Mask = __mmask8;
  static constexpr int kWidth = 8;
  static constexpr int kGroup = 12;

  static Mask first_lanes(int n) { return static_cast<Mask>((1u << n) - 1); }
  static V load(const double* p) { return _mm512_loadu_pd(p); }
  static V load(const double* p, Mask m) { return _mm512_maskz_loadu_pd(m, p); }
  [[gnu::always_inline]] static V load(const double* p, Mask m, double fill) {
    return _mm512_mask_blend_pd(m, _mm512_set1_pd(fill), _mm512_maskz_loadu_pd(m, p));
  }
  static void store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static void store(double* p, V v, Mask m) { _mm512_mask_storeu_pd(p, m, v); }
  // (The zero-masked form: the plain one trips a false warning of uninitialised use.)
  static V load_floats(const float* p) { return _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)); }
  static V broadcast(double x) { return _mm512_set1_pd(x); }
  static V add(V a, V b) { return _mm512_add_pd(a, b); }
  static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
  static V fms(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
  static V abs(V a) { return _mm512_abs_pd(a); }
  // 2^53 times half the smaller gap beside r: the power of 2 of r's exponent field, or of
  // the one below at a power of 2 (its bits less one). At 0 the field fills and gives
  // infinity: a sum of 0 is exact.
  static V half_gap_times_2_53(V r) {
    const __m512i bits = _mm512_sub_epi64(_mm512_castpd_si512(r), _mm512_set1_epi64(1));
    return _mm512_castsi512_pd(_mm512_and_si512(bits, _mm512_set1_epi64(0x7FF0000000000000)));
  }
  // The power of 2 of r's exponent field: the largest not above |r|.
  static V binade(V r) {
    return _mm512_castsi512_pd(
        _mm512_and_si512(_mm512_castpd_si512(r), _mm512_set1_epi64(0x7FF0000000000000)));
  }
  // Unordered (a NaN) counts as not less.
  static Mask not_less(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ); }
  static Mask either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  static bool any(Mask m) { return m != 0; }
  static int count(Mask m) { return __builtin_popcount(m); }
  [[gnu::noinline]] static V redo(Mask near, V s, V u, V f, V r) {
    alignas(64) double ss[8], us[8], fs[8], rs[8];
    _mm512_store_pd(ss, s);
    _mm512_store_pd(us, u);
    _mm512_store_pd(fs, f);
    _mm512_store_pd(rs, r);
    for (int l = 0; l < 8; ++l) {
      if ((near >> l & 1) != 0) rs[l] = add_term_extended(ss[l], us[l], fs[l]);
    }
    return _mm512_load_pd(rs);
  }
};

}  // namespace

#include "chart/exact_sums_lanes.h"

// mean_is_exact, 16 samples at a time: the exponent fields' largest, and their smallest
// among the nonzero samples (255 where all are zero).
bool mean_is_exact_avx512(const float* u) {
  const __m512i field_mask = _mm512_set1_epi32(0xFF), magnitude = _mm512_set1_epi32(0x7FFFFFFF);
  __m512i highest = _mm512_setzero_si512(), lowest = field_mask;
  for (int i = 0; i < N_max; i += 16) {
    const __m512i bits = _mm512_loadu_si512(u + i);
    const __m512i field = _mm512_and_si512(_mm512_srli_epi32(bits, 23), field_mask);
    highest = _mm512_max_epu32(highest, field);
    const __mmask16 nonzero = _mm512_test_epi32_mask(bits, magnitude);
    lowest = _mm512_mask_min_epu32(lowest, nonzero, lowest, field);
  }
  const uint32_t high = _mm512_reduce_max_epu32(highest), low = _mm512_reduce_min_epu32(lowest);
  return high < 255 && (low == 255 || high - low < 17);
}

// The sum of samples whose every partial sum is exact (mean_is_exact), in any order: 32 at a
// time in four vectors.
double exact_sum_avx512(const float* u, int length) {
  __m512d parts[4] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd(),
                      _mm512_setzero_pd()};
  int i = 0;
  for (; i + 32 <= length; i += 32) {
    for (int p = 0; p < 4; ++p) {
      parts[p] = _mm512_add_pd(parts[p], _mm512_cvtps_pd(_mm256_loadu_ps(u + i + 8 * p)));
    }
  }
  double sum = _mm512_reduce_add_pd(
      _mm512_add_pd(_mm512_add_pd(parts[0], parts[1]), _mm512_add_pd(parts[2], parts[3])));
  for (; i < length; ++i) sum += u[i];
  return sum;
}

// The 8 records side by side, a block of 8 samples of each at a time turned about.
namespace {

// Samples i to i + 7 of the 8 records, each record's in one lane of 8 rows at out.
void transpose_at(const float* const* records, int i, float* out) {
  __m256 r[8], t[8], q[8];
  for (int l = 0; l < 8; ++l) r[l] = _mm256_loadu_ps(records[l] + i);
  for (int l = 0; l < 8; l += 2) {
    t[l] = _mm256_unpacklo_ps(r[l], r[l + 1]);
    t[l + 1] = _mm256_unpackhi_ps(r[l], r[l + 1]);
  }
  for (int l = 0; l < 8; l += 4) {
    q[l] = _mm256_shuffle_ps(t[l], t[l + 2], _MM_SHUFFLE(1, 0, 1, 0));
    q[l + 1] = _mm256_shuffle_ps(t[l], t[l + 2], _MM_SHUFFLE(3, 2, 3, 2));
    q[l + 2] = _mm256_shuffle_ps(t[l + 1], t[l + 3], _MM_SHUFFLE(1, 0, 1, 0));
    q[l + 3] = _mm256_shuffle_ps(t[l + 1], t[l + 3], _MM_SHUFFLE(3, 2, 3, 2));
  }
  float* to = out + static_cast<long>(i) * 8;
  for (int k = 0; k < 4; ++k) {
    _mm256_storeu_ps(to + 8 * k, _mm256_permute2f128_ps(q[k], q[k + 4], 0x20));
    _mm256_storeu_ps(to + 8 * (k + 4), _mm256_permute2f128_ps(q[k], q[k + 4], 0x31));
  }
}

// Codes i to i + 7 of a record in volts as volts_of gives each: the code and its difference
// from the zero are exact in double, so is their product with the step, and the one
// rounding, to float, is to nearest as the cast's. Shuffled codes are put together from their
// low and high bytes first. Stored to `to`: a 256-bit result returned would take an ABI the
// portable build does not have.
void volts_of_8(const RecordCodes& record, int i, float* to) {
  __m128i codes;
  if (record.shuffled) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.codes) + i;
    codes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + N_max)));
  } else {
    codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.codes + i));
  }
  const __m256i wide = _mm256_cvtepu16_epi32(codes);
  const __m512d from_zero = _mm512_sub_pd(_mm512_cvtepi32_pd(wide),
                                          _mm512_set1_pd(double{acquire::recorder::kZeroVoltCode}));
  _mm256_storeu_ps(to, _mm512_cvtpd_ps(_mm512_mul_pd(
                          from_zero, _mm512_set1_pd(double{acquire::recorder::kVoltsPerCode}))));
}

}  // namespace

void interleave_avx512(const float* const* records, float* out) {
  for (int i = 0; i < N_max; i += 8) transpose_at(records, i, out);
}

void interleave_volts_avx512(const RecordCodes* codes, float* const* volts, float* out) {
  for (int i = 0; i < N_max; i += 8) {
    // Each record's volts, still in the nearest cache, are laid side by side at once.
    for (int l = 0; l < 8; ++l) volts_of_8(codes[l], i, volts[l] + i);
    transpose_at(volts, i, out);
  }
}

int add_terms_across_avx512(const float* u, const double* factors, int chains, int from, int to,
                            double* sums) {
  return exact_lanes::add_terms_across_any<Lanes8>(u, factors, chains, from, to, sums);
}

int add_terms_avx512(const float* u, const double* factors, int chains, int from, int to,
                     double* sums) {
  return exact_lanes::add_terms_any<Lanes8>(u, factors, chains, from, to, sums);
}

#pragma GCC diagnostic pop
#if !defined(CAMVIEW_PORTABLE_LANES)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
