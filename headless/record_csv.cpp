#include "headless/record_csv.h"

#include <cstdio>

#include "app/state.h"
#include "chart/bars.h"

namespace headless {

namespace {

constexpr float volts_per_code = 0.005f;
constexpr int code_offset = 2048;

enum class Source { kTestSignal, kReadout, kEmpty };

// The record came from the recorder when every sample is its code converted; a readout
// that gave up leaves both all zero.
Source record_source() {
  bool all_zero = true;
  bool converted = true;
  for (int16_t i = 0; i < N_max; ++i) {
    all_zero = all_zero && U[i] == 0.0f && datas[i] == 0;
    converted =
        converted && U[i] == static_cast<float>((datas[i] - static_cast<long double>(code_offset)) *
                                                volts_per_code);
  }
  if (all_zero) return Source::kEmpty;
  return converted ? Source::kReadout : Source::kTestSignal;
}

const char* source_name(Source source) {
  switch (source) {
    case Source::kReadout:
      return "readout";
    case Source::kEmpty:
      return "none (the last readout gave up)";
    default:
      return "start-up test signal (no codes)";
  }
}

void append(std::string& out, const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  out += line;
}

}  // namespace

std::string record_csv(const std::string& made_at) {
  const Source source = record_source();
  std::string out;
  out += "# camview record\n";
  append(out, "# samples,%d\n", N_max);
  append(out, "# volts per code,%.9g\n", static_cast<double>(volts_per_code));
  append(out, "# code offset,%d\n", code_offset);
  append(out, "# bar scale,%.9g\n", static_cast<double>(E_masshtab));
  append(out, "# source,%s\n", source_name(source));
  append(out, "# made,%s\n", made_at.c_str());
  out += "\nindex,code,volts\n";
  for (int16_t i = 0; i < N_max; ++i) {
    if (source == Source::kTestSignal) {
      append(out, "%d,,%.9g\n", i, static_cast<double>(U[i]));
    } else {
      append(out, "%d,%u,%.9g\n", i, unsigned{datas[i]}, static_cast<double>(U[i]));
    }
  }
  out += "\nrow,harmonic,first sample,last sample,amplitude,height\n";
  for_each_bar([&](const ChartBar& bar) {
    append(out, "%d,%d,%d,%d,%.9g,%d\n", bar.row, bar.k, bar.N1, bar.N2 - 1, bar.I, bar.hight);
  });
  return out;
}

}  // namespace headless
