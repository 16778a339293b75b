#pragma once
// The intrinsics of the lanes' files (chart/exact_sums_avx2.cpp, chart/exact_sums_avx512.cpp)
// in portable C++, under their own names, for exact_sums_portable_tests: Debian's SIMDe, and
// beside it, written lane by lane as the CPU's manual gives them, the few that its version
// lacks or gives otherwise than the CPU: its fused multiply-adds round twice (a product, then
// a sum), which the sums' boundary test cannot take, where the CPU's round once; its masked
// loads of 4 read all 4 lanes' memory, and its 64-bit subtractions overflow signed integers,
// where the CPU's wrap. A masked load or store here touches only the chosen lanes' memory, as
// the CPU's does, so that a wrong mask reads or writes past the sums under the sanitizers.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#include <simde/x86/fma.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using __mmask8 = simde__mmask8;
using __mmask16 = simde__mmask16;

namespace portable_lanes {

struct Doubles {
  alignas(64) double d[8];
};
inline Doubles doubles(__m512d v) {
  Doubles out;
  simde_mm512_store_pd(out.d, v);
  return out;
}
inline bool chosen(unsigned mask, int lane) {
  return (mask >> lane & 1) != 0;
}

}  // namespace portable_lanes

inline __m512d _mm512_maskz_loadu_pd(__mmask8 k, const void* p) {
  const auto* from = static_cast<const double*>(p);
  portable_lanes::Doubles v{};
  for (int l = 0; l < 8; ++l) v.d[l] = portable_lanes::chosen(k, l) ? from[l] : 0.0;
  return simde_mm512_load_pd(v.d);
}

inline void _mm512_mask_storeu_pd(void* p, __mmask8 k, __m512d a) {
  auto* to = static_cast<double*>(p);
  const portable_lanes::Doubles v = portable_lanes::doubles(a);
  for (int l = 0; l < 8; ++l) {
    if (portable_lanes::chosen(k, l)) to[l] = v.d[l];
  }
}

inline __m512d _mm512_maskz_cvtps_pd(__mmask8 k, __m256 a) {
  alignas(32) float f[8];
  simde_mm256_store_ps(f, a);
  portable_lanes::Doubles v{};
  for (int l = 0; l < 8; ++l) v.d[l] = portable_lanes::chosen(k, l) ? double{f[l]} : 0.0;
  return simde_mm512_load_pd(v.d);
}

inline __m512d _mm512_cvtps_pd(__m256 a) {
  return _mm512_maskz_cvtps_pd(0xFF, a);
}

// Lanes of 4 chosen by the top bit of each 64-bit lane of the mask.
inline bool chosen_of_4(__m256i mask, int lane) {
  alignas(32) int64_t m[4];
  simde_mm256_store_si256(reinterpret_cast<simde__m256i*>(m), mask);
  return m[lane] < 0;
}
inline __m256d portable_maskload_pd(const double* from, __m256i mask) {
  alignas(32) double v[4] = {};
  for (int l = 0; l < 4; ++l) v[l] = chosen_of_4(mask, l) ? from[l] : 0.0;
  return simde_mm256_load_pd(v);
}
inline void portable_maskstore_pd(double* to, __m256i mask, __m256d a) {
  alignas(32) double v[4];
  simde_mm256_store_pd(v, a);
  for (int l = 0; l < 4; ++l) {
    if (chosen_of_4(mask, l)) to[l] = v[l];
  }
}
#undef _mm256_maskload_pd
#undef _mm256_maskstore_pd
#define _mm256_maskload_pd(p, mask) portable_maskload_pd(p, mask)
#define _mm256_maskstore_pd(p, mask, a) portable_maskstore_pd(p, mask, a)

// Lane by lane in unsigned 64 bits, which wrap.
template <class V>
V portable_sub_epi64(V a, V b) {
  constexpr int kWidth = sizeof(V) / sizeof(uint64_t);
  uint64_t x[kWidth], y[kWidth];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  for (int l = 0; l < kWidth; ++l) x[l] -= y[l];
  std::memcpy(&a, x, sizeof a);
  return a;
}
inline __m256i portable_sub_epi64_256(__m256i a, __m256i b) {
  return portable_sub_epi64(a, b);
}
inline __m512i portable_sub_epi64_512(__m512i a, __m512i b) {
  return portable_sub_epi64(a, b);
}
#undef _mm256_sub_epi64
#undef _mm512_sub_epi64
#define _mm256_sub_epi64(a, b) portable_sub_epi64_256(a, b)
#define _mm512_sub_epi64(a, b) portable_sub_epi64_512(a, b)

// The reductions in the CPU's order: halves added, then their halves, then the last two.
inline double _mm512_reduce_add_pd(__m512d a) {
  const portable_lanes::Doubles v = portable_lanes::doubles(a);
  double quarter[4];
  for (int l = 0; l < 4; ++l) quarter[l] = v.d[l] + v.d[l + 4];
  return (quarter[0] + quarter[2]) + (quarter[1] + quarter[3]);
}

inline uint32_t _mm512_reduce_max_epu32(__m512i a) {
  alignas(64) uint32_t v[16];
  simde_mm512_store_si512(v, a);
  uint32_t out = 0;
  for (const uint32_t x : v) out = x > out ? x : out;
  return out;
}

inline uint32_t _mm512_reduce_min_epu32(__m512i a) {
  alignas(64) uint32_t v[16];
  simde_mm512_store_si512(v, a);
  uint32_t out = UINT32_MAX;
  for (const uint32_t x : v) out = x < out ? x : out;
  return out;
}

// One rounding of a b + c, or of a b - c, in each lane.
template <class V>
V portable_fused(V a, V b, V c, double sign) {
  constexpr int kWidth = sizeof(V) / sizeof(double);
  double x[kWidth], y[kWidth], z[kWidth];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  std::memcpy(z, &c, sizeof c);
  for (int l = 0; l < kWidth; ++l) x[l] = std::fma(x[l], y[l], sign * z[l]);
  std::memcpy(&a, x, sizeof a);
  return a;
}
inline __m256d portable_fused_256(__m256d a, __m256d b, __m256d c, double sign) {
  return portable_fused(a, b, c, sign);
}
inline __m512d portable_fused_512(__m512d a, __m512d b, __m512d c, double sign) {
  return portable_fused(a, b, c, sign);
}
#undef _mm256_fmadd_pd
#undef _mm256_fmsub_pd
#undef _mm512_fmadd_pd
#undef _mm512_fmsub_pd
#define _mm256_fmadd_pd(a, b, c) portable_fused_256(a, b, c, 1.0)
#define _mm256_fmsub_pd(a, b, c) portable_fused_256(a, b, c, -1.0)
#define _mm512_fmadd_pd(a, b, c) portable_fused_512(a, b, c, 1.0)
#define _mm512_fmsub_pd(a, b, c) portable_fused_512(a, b, c, -1.0)

// Conversions this version of SIMDe lacks, lane by lane as the CPU converts: every 32-bit
// integer exactly, and every double to the nearest float.
#if !defined(_mm512_cvtepi32_pd)
inline __m512d _mm512_cvtepi32_pd(__m256i a) {
  int32_t x[8];
  std::memcpy(x, &a, sizeof a);
  portable_lanes::Doubles v;
  for (int l = 0; l < 8; ++l) v.d[l] = x[l];
  return simde_mm512_load_pd(v.d);
}
#endif
#if !defined(_mm512_cvtpd_ps)
inline __m256 _mm512_cvtpd_ps(__m512d a) {
  const portable_lanes::Doubles v = portable_lanes::doubles(a);
  alignas(32) float f[8];
  for (int l = 0; l < 8; ++l) f[l] = static_cast<float>(v.d[l]);
  return simde_mm256_load_ps(f);
}
#endif
