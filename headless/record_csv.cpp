/*
 * Builds the CSV text in memory from the program's global record state: header lines, a table of
 * samples, then a table of bars. The record's source decides both the header wording and whether
 * codes are printed.
 */
#include "headless/record_csv.h"

#include <cstdio>

#include "acquire/crate_modules.h"
#include "app/state.h"
#include "chart/bars.h"

namespace headless {

namespace {

constexpr float volts_per_code = acquire::recorder::kVoltsPerCode;
constexpr int code_offset = acquire::recorder::kZeroVoltCode;

const char* source_name(RecordSource source) {
  switch (source) {
    case RecordSource::kSimulatedBench:
    case RecordSource::kRealCard:
      return "readout";
    case RecordSource::kNone:
      return "none (the last readout gave up)";
    case RecordSource::kTestSignal:
      break;
  }
  return "start-up test signal (no codes)";
}

// Formats into a fixed buffer, so a piece longer than 159 characters is cut there.
void append(std::string& out, const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  out += line;
}

}  // namespace

std::string record_csv(const std::string& made_at) {
  const RecordSource source = record_info.source;
  std::string out;
  out += "# camview record\n";
  append(out, "# samples,%d\n", N_max);
  // Nine significant digits are enough to read a float back unchanged.
  append(out, "# volts per code,%.9g\n", static_cast<double>(volts_per_code));
  append(out, "# code offset,%d\n", code_offset);
  append(out, "# bar scale,%.9g\n", static_cast<double>(E_masshtab));
  append(out, "# source,%s\n", source_name(source));
  append(out, "# made,%s\n", made_at.c_str());
  out += "\nindex,code,volts\n";
  for (int16_t i = 0; i < N_max; ++i) {
    // The test signal has no codes: the field stays empty, so the volts keep their column.
    if (source == RecordSource::kTestSignal) {
      append(out, "%d,,%.9g\n", i, static_cast<double>(U[i]));
    } else {
      append(out, "%d,%u,%.9g\n", i, unsigned{datas[i]}, static_cast<double>(U[i]));
    }
  }
  out += "\nrow,harmonic,first sample,last sample,amplitude,height\n";
  for_each_bar([&](const ChartBar& bar) {
    // N2 is one past the bar's last sample: 64 and 128 are written as 64,127.
    append(out, "%d,%d,%d,%d,%.9g,%d\n", bar.row, bar.k, bar.N1, bar.N2 - 1, bar.I, bar.hight);
  });
  return out;
}

}  // namespace headless
