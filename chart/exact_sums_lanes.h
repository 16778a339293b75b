#pragma once
// The exact sums of exact_sums.h in lanes of any width, written once: the class L gives the
// vector of doubles, its mask and their operations, from the file that builds them for its
// CPU. Only those files include this, after every other header and inside their region
// for that CPU, so that nothing here is built for a CPU it was not meant for.

namespace exact_lanes {

// The test of exact_sums.h for one vector of terms, r = fma(u, f, s): the lanes it finds near
// a boundary are formed again in extended precision. u_bound is kNearBoundary |u|: no
// factor exceeds 1, so |u| bounds |u f|. Out of line: add_term comes here only for the lanes
// it cannot clear itself.
// (Its vectors by reference: a function out of line that took or gave them by value would
// have another calling convention where the lanes are built for no particular CPU.)
template <class L>
[[gnu::noinline]] void check_term(const typename L::V& u, const typename L::V& u_bound,
                                  const typename L::V& f, const typename L::V& s,
                                  typename L::V& r, int& redone) {
  using V = typename L::V;
  // The product in two exact parts, ph + pl, and ph + s in two, a + b.
  const V ph = L::mul(u, f);
  const V pl = L::fms(u, f, ph);
  const V a = L::add(s, ph);
  const V z = L::sub(a, s);
  const V b = L::add(L::sub(s, L::sub(a, z)), L::sub(ph, z));
  // Where the test passes, a lies within a factor of 2 of r, so a - r is exact.
  const V e = L::add(L::add(L::sub(a, r), b), pl);
  const V bound = L::fma(L::binade(r), L::broadcast(kNearBoundary), u_bound);
  const V scaled = L::fma(L::abs(e), L::broadcast(0x1p53), bound);
  const auto near = L::not_less(scaled, L::half_gap_times_2_53(r));
  if (!L::any(near)) return;
  redone += L::count(near);
  r = L::redo(near, s, u, f, r);
}

// The terms of one vector of chains: r = fma(u, f, s), cleared by the cheaper test of
// exact_sums.h where s and r lie close enough for s - r to be exact, and by check_term in
// the lanes it cannot clear. cheap_bound is (1 + 2^-9) u_bound.
template <class L>
[[gnu::always_inline]] inline typename L::V add_term(typename L::V u, typename L::V u_bound,
                                                     typename L::V cheap_bound, typename L::V f,
                                                     typename L::V s, int& redone) {
  using V = typename L::V;
  V r = L::fma(u, f, s);
  const V d = L::sub(s, r);
  // Where 2 |d| < |r|, d is s - r exactly and e = fma(u, f, d) the error u f + s - r,
  // rounded once.
  const V e = L::fma(u, f, d);
  const auto unsure = L::either(
      L::not_less(L::add(L::abs(d), L::abs(d)), L::abs(r)),
      L::not_less(L::fma(L::abs(e), L::broadcast(kCheapScale), cheap_bound),
                  L::half_gap_times_2_53(r)));
  if (!L::any(unsure)) [[likely]]
    return r;
  check_term<L>(u, u_bound, f, s, r, redone);
  return r;
}

template <class L, int Vectors>
int add_terms(const float* u, const double* factors, int chains, int from, int to, double* sums) {
  using V = typename L::V;
  constexpr int W = L::kWidth;
  // The last vector holds the chains left over; lanes beyond them take factors of 0 and
  // keep a sum of 1, which the cheaper test clears (a sum of 0 it would send on every time),
  // and are never stored.
  const auto last = L::first_lanes(chains - (Vectors - 1) * W);
  V s[Vectors];
  int redone = 0;
  for (int j = 0; j < Vectors; ++j) {
    s[j] = j + 1 < Vectors ? L::load(sums + j * W) : L::load(sums + j * W, last, 1.0);
  }
  for (int i = from; i < to; ++i) {
    const double sample = u[i];
    const V uv = L::broadcast(sample);
    const V u_bound = L::mul(L::broadcast(kNearBoundary), L::abs(uv));
    const V cheap_bound = L::mul(u_bound, L::broadcast(kCheapWiden));
    const double* f = factors + static_cast<long>(i) * chains;
    // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 4
    for (int j = 0; j < Vectors; ++j) {
      const V fj = j + 1 < Vectors ? L::load(f + j * W) : L::load(f + j * W, last);
      s[j] = add_term<L>(uv, u_bound, cheap_bound, fj, s[j], redone);
    }
  }
  for (int j = 0; j < Vectors; ++j) {
    if (j + 1 < Vectors) {
      L::store(sums + j * W, s[j]);
    } else {
      L::store(sums + j * W, s[j], last);
    }
  }
  return redone;
}

// Any count of chains from 1 to kMaxChains, in as few vectors as hold them; the count of
// terms formed again in extended precision.
template <class L>
int add_terms_any(const float* u, const double* factors, int chains, int from, int to,
                  double* sums) {
  constexpr int W = L::kWidth;
  const int vectors = (chains + W - 1) / W;
  if (vectors == 1) return add_terms<L, 1>(u, factors, chains, from, to, sums);
  if (vectors == 2) return add_terms<L, 2>(u, factors, chains, from, to, sums);
  if constexpr (W < 8) {
    if (vectors == 3) return add_terms<L, 3>(u, factors, chains, from, to, sums);
    if (vectors == 4) return add_terms<L, 4>(u, factors, chains, from, to, sums);
  }
  return 0;
}

// Records side by side, one in each lane: sample i of record l at u[i * W + l], one factor
// for all lanes, and chain c's sums at sums[c * W ...]. Chains first to first + G - 1.
template <class L, int G>
int add_terms_across(const float* u, const double* factors, int chains, int first, int from, int to,
                     double* sums) {
  using V = typename L::V;
  constexpr int W = L::kWidth;
  V s[G];
  int redone = 0;
  for (int g = 0; g < G; ++g) s[g] = L::load(sums + (first + g) * W);
  for (int i = from; i < to; ++i) {
    const V uv = L::load_floats(u + static_cast<long>(i) * W);
    const V u_bound = L::mul(L::broadcast(kNearBoundary), L::abs(uv));
    const V cheap_bound = L::mul(u_bound, L::broadcast(kCheapWiden));
    const double* f = factors + static_cast<long>(i) * chains + first;
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      s[g] = add_term<L>(uv, u_bound, cheap_bound, L::broadcast(f[g]), s[g], redone);
    }
  }
  for (int g = 0; g < G; ++g) L::store(sums + (first + g) * W, s[g]);
  return redone;
}

// Any count of chains, in groups of L::kGroup, which keep their sums in registers.
template <class L>
int add_terms_across_any(const float* u, const double* factors, int chains, int from, int to,
                         double* sums) {
  constexpr int G = L::kGroup;
  int redone = 0, first = 0;
  for (; first + G <= chains; first += G) {
    redone += add_terms_across<L, G>(u, factors, chains, first, from, to, sums);
  }
  const auto rest = [&]<int... N>(std::integer_sequence<int, N...>) {
    ((chains - first == N + 1
          ? (redone += add_terms_across<L, N + 1>(u, factors, chains, first, from, to, sums))
          : 0),
     ...);
  };
  rest(std::make_integer_sequence<int, G - 1>{});
  return redone;
}

}  // namespace exact_lanes
