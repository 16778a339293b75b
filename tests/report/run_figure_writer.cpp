// Writes a run's figure from a synthetic run, for the figure checks: FILE.svg or FILE.pdf,
// and the time axis as seconds, utc or records.
//
// The run: 1200 records a second apart, with a gap of a minute after record 700; each bar's
// amplitude rises with its record in its own way, so that every heat map has structure.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "chart/bars.h"
#include "report/run_figure.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: run_figure_writer FILE.svg|FILE.pdf seconds|utc|records\n");
    return 2;
  }
  const std::string mode = argv[2];
  const report::RunTime time = mode == "utc"       ? report::RunTime::kUtc
                               : mode == "records" ? report::RunTime::kRecordNumber
                                                   : report::RunTime::kSecondsFromStart;
  const std::vector<ChartBar>& layout = bar_layout();
  constexpr int kRecords = 1200;
  std::vector<double> volts;
  std::vector<std::chrono::system_clock::time_point> read_at;
  const std::chrono::system_clock::time_point start{std::chrono::seconds(1798000000)};
  for (int r = 0; r < kRecords; ++r) {
    read_at.push_back(start + std::chrono::seconds(r + (r > 700 ? 60 : 0)));
    for (const ChartBar& bar : layout) {
      const double drift = 0.5 + 0.5 * std::sin(2 * M_PI * (r / 400.0 + bar.N1 / 4096.0));
      volts.push_back(bar.row == 0 ? 0.01 * r / kRecords : drift / (1 + bar.row));
    }
  }
  const report::RunAmplitudes run{"Synthetic run of 1200 records", layout, volts, read_at};
  files::OutputFile out;
  std::string error;
  if (!out.open(argv[1]) ||
      !report::write_run_figure(out, *report::figure_format_of(argv[1]), run, time, &error) ||
      !out.commit()) {
    std::fprintf(stderr, "%s\n", error.empty() ? out.error().c_str() : error.c_str());
    return 1;
  }
  return 0;
}
