#include "chart/integral.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "chart/exact_sums.h"
#include "chart/fast_paths.h"
#include "state/crate_modules.h"
#include "state/state.h"

namespace {

// The angle of sample i for harmonic k, as the 32-bit float the sums take the cosine and
// sine of; it depends on nothing but k and i, so every table of them is made once.
double angle(int16_t k, int16_t i) {
  return static_cast<double>(static_cast<float>(k * 2.0L * pi * i / N_max));
}

// One term of a sum, stored as a double after every term exactly as the sum's own pass
// would: the product and the sum are formed in x87 extended precision.
inline void add_term(double& sum, long double u, double factor) {
  sum = static_cast<double>(sum + u * factor);
}

// The coefficients from the two sums, and their magnitude.
double amplitude(double I_cos, double I_sin, int16_t length) {
  I_cos = static_cast<double>(2.0L * I_cos / length);
  I_sin = static_cast<double>(2.0L * I_sin / length);
  return std::sqrt(static_cast<double>(static_cast<long double>(I_cos) * I_cos +
                                       static_cast<long double>(I_sin) * I_sin));
}

// For every sample the cosine and sine of each row's angle, side by side: the sums of all
// rows then run together through one sweep of the record, their chains of roundings
// independent of each other.
struct RowTable {
  std::vector<int16_t> ks;
  std::vector<double> factors;  // [i][2 * row]: cosine, sine
};

// One table for each set of rows asked for: the chart asks for two, with and without the
// mean, as its records allow the mean to be summed apart or not. Each thread keeps its own,
// so that threads tabling a run at once share nothing that changes, and the redraw's one
// thread finds its tables as it always did, without a lock.
const RowTable& table_for(const Row* rows, int count) {
  thread_local std::vector<RowTable> tables;
  std::vector<int16_t> ks;
  for (int r = 0; r < count; ++r) ks.push_back(rows[r].k);
  for (const RowTable& table : tables) {
    if (table.ks == ks) return table;
  }
  // Any other caller's sets are made again when asked for; only a few are kept.
  if (tables.size() == 4) tables.erase(tables.begin());
  RowTable& table = tables.emplace_back(RowTable{ks, {}});
  table.factors.resize(static_cast<size_t>(N_max) * 2 * count);
  for (int16_t i = 0; i < N_max; ++i) {
    for (int r = 0; r < count; ++r) {
      const double x = angle(rows[r].k, i);
      table.factors[(i * count + r) * 2] = std::cos(x);
      table.factors[(i * count + r) * 2 + 1] = std::sin(x);
    }
  }
  return table;
}

// The sums of samples from to to - 1, every row's current window at once.
template <int R>
void sweep(const float* u, const double* factors, int from, int to, double* sums) {
  // A copy of its own, which nothing else can point at, stays put between terms.
  double own[2 * R];
  for (int s = 0; s < 2 * R; ++s) own[s] = sums[s];
  for (int i = from; i < to; ++i) {
    const long double sample = u[i];
    const double* f = factors + i * 2 * R;
    for (int s = 0; s < 2 * R; ++s) add_term(own[s], sample, f[s]);
  }
  for (int s = 0; s < 2 * R; ++s) sums[s] = own[s];
}

using Sweep = void (*)(const float*, const double*, int, int, double*);

template <int... R>
constexpr Sweep sweep_for(int count, std::integer_sequence<int, R...>) {
  Sweep found = nullptr;
  ((count == R + 1 ? (found = sweep<R + 1>, 0) : 0), ...);
  return found;
}

// The windows of every row summed in one sweep of the record, in vector lanes where the CPU
// has them (exact_sums.h).
void sweep_rows(const float* u, const Row* rows, int count, double* out) {
  const RowTable& table = table_for(rows, count);
  const Sweep run = sweep_for(count, std::make_integer_sequence<int, kMaxRows>{});
  const int lanes = kFastPaths ? widest_exact_lanes() : 0;
  double* first_out[kMaxRows];
  int written = 0;
  for (int r = 0; r < count; ++r) {
    first_out[r] = out + written;
    written += N_max / rows[r].length;
  }
  double sums[2 * kMaxRows] = {};
  int from = 0;
  while (from < N_max) {
    // Up to the next end of a window in any row.
    int to = N_max;
    for (int r = 0; r < count; ++r) {
      to = std::min(to, (from / rows[r].length + 1) * rows[r].length);
    }
    if (lanes != 0) {
      add_terms_in_lanes(lanes, u, table.factors.data(), 2 * count, from, to, sums);
    } else {
      run(u, table.factors.data(), from, to, sums);
    }
    for (int r = 0; r < count; ++r) {
      if (to % rows[r].length != 0) continue;
      first_out[r][to / rows[r].length - 1] =
          amplitude(sums[2 * r], sums[2 * r + 1], rows[r].length);
      sums[2 * r] = sums[2 * r + 1] = 0;
    }
    from = to;
  }
}

}  // namespace

// For the mean (k = 0) every cosine is 1 and every sine 0: the terms are the samples
// themselves, and the sine sum of finite samples stays +0. When the nonzero samples span
// fewer than 17 binades, every one is a whole multiple of the last place of the smallest,
// and no sum of 4096 of them reaches 2^53 of those places: every partial sum is exact, in
// any order, and equals the one the rounded sums would reach.
bool mean_is_exact(const float* u) {
  // The binades from the exponent fields: 255 is an infinity or NaN, and a subnormal's 0
  // stands below its true binade, which only makes the test stricter.
  uint32_t lowest = 255, highest = 0;
  for (int i = 0; i < N_max; ++i) {
    const auto bits = std::bit_cast<uint32_t>(u[i]);
    const uint32_t field = bits >> 23 & 0xFF;
    highest = std::max(highest, field);
    lowest = std::min(lowest, (bits & 0x7FFFFFFF) != 0 ? field : 255u);
  }
  return highest < 255 && (lowest == 255 || highest - lowest < 17);
}

namespace {

// The exact sum of a mean's window, in independent parts side by side.
double exact_window_sum(const float* u, int length) {
  using Pair = double __attribute__((vector_size(16)));
  Pair low = {}, high = {};
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    low += Pair{u[i], u[i + 1]};
    high += Pair{u[i + 2], u[i + 3]};
  }
  const Pair parts = low + high;
  double sum = parts[0] + parts[1];
  for (; i < length; ++i) sum += u[i];
  return sum;
}

}  // namespace

void row_amplitudes(const float* u, const Row* rows, int count, double* out) {
  // The mean, when it needs no rounding, is summed apart: the sweep of the other rows then
  // carries two chains of roundings fewer.
  if (kFastPaths && count > 1 && rows[0].k == 0 && mean_is_exact(u)) {
    const int16_t length = rows[0].length;
    for (int from = 0; from < N_max; from += length) {
      *out++ = amplitude(exact_window_sum(u + from, length), 0.0, length);
    }
    sweep_rows(u, rows + 1, count - 1, out);
    return;
  }
  row_amplitudes_plain(u, rows, count, out);
}

void row_amplitudes_plain(const float* u, const Row* rows, int count, double* out) {
  sweep_rows(u, rows, count, out);
}

namespace {

// The windows of every row for records side by side, one in each of `lanes` lanes (u
// interleaved, as add_terms_across_records takes it): each of the first `here` records'
// amplitudes go to its own out[l], from out_from on.
void sweep_rows_across(const float* u, int lanes, int here, const Row* rows, int count,
                       double* const* out, int out_from) {
  const RowTable& table = table_for(rows, count);
  int first_out[kMaxRows];
  int written = out_from;
  for (int r = 0; r < count; ++r) {
    first_out[r] = written;
    written += N_max / rows[r].length;
  }
  std::vector<double> sums(static_cast<size_t>(2 * count * lanes), 0.0);
  int from = 0;
  while (from < N_max) {
    int to = N_max;
    for (int r = 0; r < count; ++r) {
      to = std::min(to, (from / rows[r].length + 1) * rows[r].length);
    }
    add_terms_across_records(lanes, u, table.factors.data(), 2 * count, from, to, sums.data());
    for (int r = 0; r < count; ++r) {
      if (to % rows[r].length != 0) continue;
      double* cos_sums = &sums[static_cast<size_t>(2 * r * lanes)];
      double* sin_sums = cos_sums + lanes;
      for (int l = 0; l < here; ++l) {
        out[l][first_out[r] + to / rows[r].length - 1] =
            amplitude(cos_sums[l], sin_sums[l], rows[r].length);
      }
      for (int l = 0; l < lanes; ++l) cos_sums[l] = sin_sums[l] = 0;
    }
    from = to;
  }
}

}  // namespace

void row_amplitudes_of(const float* const* records, int n, const Row* rows, int count,
                       double* const* out) {
  row_amplitudes_in_lanes(kFastPaths ? widest_exact_lanes() : 0, records, n, rows, count, out);
}

namespace {

// The amplitudes of a group of `here` records (at most `lanes`), their samples records[l]
// and laid side by side in `across`, to out[l].
void group_amplitudes(int lanes, const float* const* records, int here, const float* across,
                      const Row* rows, int count, double* const* out) {
  // The mean apart only where it is exact for every record of the group; summed with the
  // other rows its sums round to the same where it is.
  bool apart = count > 1 && rows[0].k == 0;
  for (int l = 0; apart && l < here; ++l) apart = mean_is_exact_in_lanes(lanes, records[l]);
  int out_from = 0;
  if (apart) {
    const int16_t length = rows[0].length;
    for (int l = 0; l < here; ++l) {
      double* mean = out[l];
      for (int from = 0; from < N_max; from += length) {
        *mean++ = amplitude(exact_sum_in_lanes(lanes, records[l] + from, length), 0.0, length);
      }
    }
    out_from = N_max / length;
  }
  sweep_rows_across(across, lanes, here, rows + apart, count - apart, out, out_from);
}

}  // namespace

void row_amplitudes_in_lanes(int lanes, const float* const* records, int n, const Row* rows,
                             int count, double* const* out) {
  if (lanes == 0) {
    for (int r = 0; r < n; ++r) row_amplitudes(records[r], rows, count, out[r]);
    return;
  }
  thread_local std::vector<float> across;
  across.resize(static_cast<size_t>(N_max) * lanes);
  // Lanes with no record sum zeros.
  static const std::vector<float> zeros(N_max, 0.0f);
  for (int first = 0; first < n; first += lanes) {
    const int here = std::min(lanes, n - first);
    const float* group[kWidestLanes];
    for (int l = 0; l < lanes; ++l) group[l] = l < here ? records[first + l] : zeros.data();
    interleave_records(lanes, group, across.data());
    group_amplitudes(lanes, group, here, across.data(), rows, count, out + first);
  }
}

void row_amplitudes_of_codes(const RecordCodes* codes, int n, const Row* rows, int count,
                             float* const* volts, double* const* out) {
  row_amplitudes_of_codes_in_lanes(kFastPaths ? widest_exact_lanes() : 0, codes, n, rows, count,
                                   volts, out);
}

void row_amplitudes_of_codes_in_lanes(int lanes, const RecordCodes* codes, int n,
                                      const Row* rows, int count, float* const* volts,
                                      double* const* out) {
  if (lanes == 0) {
    for (int r = 0; r < n; ++r) {
      for (int i = 0; i < N_max; ++i) volts[r][i] = acquire::recorder::volts_of(code_at(codes[r], i));
      row_amplitudes(volts[r], rows, count, out[r]);
    }
    return;
  }
  thread_local std::vector<float> across, unused;
  across.resize(static_cast<size_t>(N_max) * lanes);
  unused.resize(static_cast<size_t>(N_max) * lanes);
  // Lanes with no record hold the code of 0 V, and their volts go to a buffer of their own.
  static const std::vector<uint16_t> zero_volts(N_max, acquire::recorder::kZeroVoltCode);
  static const RecordCodes empty{zero_volts.data()};
  for (int first = 0; first < n; first += lanes) {
    const int here = std::min(lanes, n - first);
    RecordCodes group[kWidestLanes];
    float* group_volts[kWidestLanes];
    for (int l = 0; l < lanes; ++l) {
      group[l] = l < here ? codes[first + l] : empty;
      group_volts[l] = l < here ? volts[first + l] : unused.data() + static_cast<size_t>(N_max) * l;
    }
    interleave_volts_of_codes(lanes, group, group_volts, across.data());
    group_amplitudes(lanes, group_volts, here, across.data(), rows, count, out + first);
  }
}

long double integral(const State& s, int16_t N1, int16_t N2, int16_t k) {
  double I_cos = 0, I_sin = 0;
  for (int16_t i = N1; i < N2; ++i) add_term(I_cos, s.U[i], std::cos(angle(k, i)));
  for (int16_t i = N1; i < N2; ++i) add_term(I_sin, s.U[i], std::sin(angle(k, i)));
  return s.E_masshtab *
         static_cast<long double>(amplitude(I_cos, I_sin, static_cast<int16_t>(N2 - N1)));
}
