// The exact sums in lanes of 4, for CPUs with AVX2 and FMA. Every header comes before the
// region built for that CPU, so that nothing shared with other files is built for it.
#include <cstdint>
#include <cstring>
#include <utility>

#include "chart/exact_sums.h"
#include "chart/lanes_intrinsics.h"
#include "state/crate_modules.h"
#include "state/state.h"

// GCC takes the target for what follows from its own pragma; clang from an attribute laid on
// every function that follows.
#if !defined(CAMVIEW_PORTABLE_LANES)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
#endif

namespace {

struct Lanes4 {
  using V = __m256d;
  using Mask = __m256i;  // all ones in a lane that is chosen
  static constexpr int kWidth = 4;
  static constexpr int kGroup = 4;

  static Mask first_lanes(int n) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(n), _mm256_setr_epi64x(0, 1, 2, 3));
  }
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static V load(const double* p, Mask m) { return _mm256_maskload_pd(p, m); }
  [[gnu::always_inline]] static V load(const double* p, Mask m, double fill) {
    return _mm256_blendv_pd(_mm256_set1_pd(fill), _mm256_maskload_pd(p, m), _mm256_castsi256_pd(m));
  }
  static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static void store(double* p, V v, Mask m) { _mm256_maskstore_pd(p, m, v); }
  static V load_floats(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
  static V broadcast(double x) { return _mm256_set1_pd(x); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
  static V fms(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
  static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  // As in lanes of 8 (exact_sums_avx512.cpp).
  static V half_gap_times_2_53(V r) {
    const __m256i bits = _mm256_sub_epi64(_mm256_castpd_si256(r), _mm256_set1_epi64x(1));
    return _mm256_castsi256_pd(_mm256_and_si256(bits, _mm256_set1_epi64x(0x7FF0000000000000)));
  }
  static V binade(V r) {
    return _mm256_and_pd(r, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
  }
  static V not_less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLT_UQ); }
  static V either(V a, V b) { return _mm256_or_pd(a, b); }
  static bool any(V m) { return _mm256_movemask_pd(m) != 0; }
  static int count(V m) { return __builtin_popcount(_mm256_movemask_pd(m)); }
  [[gnu::noinline]] static V redo(V near, V s, V u, V f, V r) {
    alignas(32) double ss[4], us[4], fs[4], rs[4];
    _mm256_store_pd(ss, s);
    _mm256_store_pd(us, u);
    _mm256_store_pd(fs, f);
    _mm256_store_pd(rs, r);
    const int lanes = _mm256_movemask_pd(near);
    for (int l = 0; l < 4; ++l) {
      if ((lanes >> l & 1) != 0) rs[l] = add_term_extended(ss[l], us[l], fs[l]);
    }
    return _mm256_load_pd(rs);
  }
};

}  // namespace

#include "chart/exact_sums_lanes.h"

// As in lanes of 8 (exact_sums_avx512.cpp), 8 samples at a time.
bool mean_is_exact_avx2(const float* u) {
  const __m256i field_mask = _mm256_set1_epi32(0xFF), magnitude = _mm256_set1_epi32(0x7FFFFFFF);
  __m256i highest = _mm256_setzero_si256(), lowest = field_mask;
  for (int i = 0; i < N_max; i += 8) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i));
    const __m256i field = _mm256_and_si256(_mm256_srli_epi32(bits, 23), field_mask);
    highest = _mm256_max_epu32(highest, field);
    const __m256i zero =
        _mm256_cmpeq_epi32(_mm256_and_si256(bits, magnitude), _mm256_setzero_si256());
    lowest = _mm256_min_epu32(lowest, _mm256_or_si256(field, _mm256_and_si256(zero, field_mask)));
  }
  alignas(32) uint32_t highs[8], lows[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(highs), highest);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lows), lowest);
  uint32_t high = 0, low = 255;
  for (int l = 0; l < 8; ++l) {
    high = highs[l] > high ? highs[l] : high;
    low = lows[l] < low ? lows[l] : low;
  }
  return high < 255 && (low == 255 || high - low < 17);
}

// As in lanes of 8 (exact_sums_avx512.cpp), 16 at a time.
double exact_sum_avx2(const float* u, int length) {
  __m256d parts[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                      _mm256_setzero_pd()};
  int i = 0;
  for (; i + 16 <= length; i += 16) {
    for (int p = 0; p < 4; ++p) {
      parts[p] = _mm256_add_pd(parts[p], _mm256_cvtps_pd(_mm_loadu_ps(u + i + 4 * p)));
    }
  }
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, _mm256_add_pd(_mm256_add_pd(parts[0], parts[1]),
                                       _mm256_add_pd(parts[2], parts[3])));
  double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  for (; i < length; ++i) sum += u[i];
  return sum;
}

// The 4 records side by side, a block of 4 samples of each at a time turned about.
namespace {

// Samples i to i + 3 of the 4 records, each record's in one lane of 4 rows at out.
void transpose_at(const float* const* records, int i, float* out) {
  __m128 r0 = _mm_loadu_ps(records[0] + i), r1 = _mm_loadu_ps(records[1] + i),
         r2 = _mm_loadu_ps(records[2] + i), r3 = _mm_loadu_ps(records[3] + i);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  float* to = out + static_cast<long>(i) * 4;
  _mm_storeu_ps(to, r0);
  _mm_storeu_ps(to + 4, r1);
  _mm_storeu_ps(to + 8, r2);
  _mm_storeu_ps(to + 12, r3);
}

// Codes i to i + 3 of a record in volts as volts_of gives each: the code and its difference
// from the zero are exact in double, so is their product with the step, and the one
// rounding, to float, is to nearest as the cast's. Shuffled codes are put together from their
// low and high bytes first.
__m128 volts_of_4(const RecordCodes& record, int i) {
  __m128i codes;
  if (record.shuffled) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.codes) + i;
    int32_t low, high;
    std::memcpy(&low, bytes, sizeof low);
    std::memcpy(&high, bytes + N_max, sizeof high);
    codes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(low), _mm_cvtsi32_si128(high));
  } else {
    codes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(record.codes + i));
  }
  const __m128i wide = _mm_cvtepu16_epi32(codes);
  const __m256d from_zero = _mm256_sub_pd(_mm256_cvtepi32_pd(wide),
                                          _mm256_set1_pd(double{acquire::recorder::kZeroVoltCode}));
  return _mm256_cvtpd_ps(
      _mm256_mul_pd(from_zero, _mm256_set1_pd(double{acquire::recorder::kVoltsPerCode})));
}

}  // namespace

void interleave_avx2(const float* const* records, float* out) {
  for (int i = 0; i < N_max; i += 4) transpose_at(records, i, out);
}

void interleave_volts_avx2(const RecordCodes* codes, float* const* volts, float* out) {
  for (int i = 0; i < N_max; i += 4) {
    // Each record's volts, still in the nearest cache, are laid side by side at once.
    for (int l = 0; l < 4; ++l) _mm_storeu_ps(volts[l] + i, volts_of_4(codes[l], i));
    transpose_at(volts, i, out);
  }
}

int add_terms_across_avx2(const float* u, const double* factors, int chains, int from, int to,
                          double* sums) {
  return exact_lanes::add_terms_across_any<Lanes4>(u, factors, chains, from, to, sums);
}

int add_terms_avx2(const float* u, const double* factors, int chains, int from, int to,
                   double* sums) {
  return exact_lanes::add_terms_any<Lanes4>(u, factors, chains, from, to, sums);
}

#if !defined(CAMVIEW_PORTABLE_LANES)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
