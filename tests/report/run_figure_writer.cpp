// Writes a run's figure from a synthetic run, for the figure checks.
//
//   run_figure_writer FILE seconds|utc|records
// 1200 records a second apart, with a gap of a minute after record 700; each bar's
// amplitude rises with its record in its own way, so that every heat map has structure.
//
//   run_figure_writer FILE known N seconds|utc|record mean|largest|last [WIDTH_MM]
// N records of amplitudes a reader can work out: a second apart give or take a tenth (as
// a real bench reads them), the full-record bar 0.1 V times record number for N up to 5
// and otherwise 0.2, 0.3, 0.1 V over and over (a mean of 0.2, a largest of 0.3, a last of
// 0.1 for every three records in a row), every other row 0.02 V times its row.
//
//   run_figure_writer FILE stepped seconds|utc|record
// The known run of 5 records with its clock set back 2 h before the third record and put
// right before the fifth: the third and fourth read at times outside first to last.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/bars.h"
#include "report/run_figure.h"

namespace {

using Clock = std::chrono::system_clock;

report::RunTime time_named(const std::string& name) {
  return name == "utc"                          ? report::RunTime::kUtc
         : name == "records" || name == "record" ? report::RunTime::kRecordNumber
                                                 : report::RunTime::kSecondsFromStart;
}

report::Reduction reduction_named(const std::string& name) {
  return name == "largest" ? report::Reduction::kLargest
         : name == "last"  ? report::Reduction::kLast
                           : report::Reduction::kMean;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stepped = argc == 4 && std::string(argv[2]) == "stepped";
  const bool known = ((argc == 6 || argc == 7) && std::string(argv[2]) == "known") || stepped;
  if (argc != 3 && !known) {
    std::fprintf(stderr,
                 "usage: run_figure_writer FILE.svg|FILE.pdf seconds|utc|records\n"
                 "       run_figure_writer FILE.svg|FILE.pdf known N seconds|utc|record "
                 "mean|largest|last [WIDTH_MM]\n"
                 "       run_figure_writer FILE.svg|FILE.pdf stepped seconds|utc|record\n");
    return 2;
  }
  const std::vector<ChartBar>& layout = bar_layout();
  std::vector<double> volts;
  std::vector<Clock::time_point> read_at;
  const Clock::time_point start{std::chrono::seconds(1798000000)};
  report::RunFigureChoice choice{time_named(argv[stepped ? 3 : known ? 4 : 2])};
  std::string source = "synthetic.h5";
  if (known) {
    const int records = stepped ? 5 : std::atoi(argv[3]);
    if (!stepped) choice.reduction = reduction_named(argv[5]);
    if (argc == 7) choice.width_pt = std::atof(argv[6]) / 25.4 * 72;
    source = "known.h5";
    for (int r = 0; r < records; ++r) {
      const int jitter_ms = (r * 37 % 7 - 3) * 33;  // within a tenth of a second
      const int set_back_h = stepped && (r == 2 || r == 3) ? 2 : 0;
      read_at.push_back(start + std::chrono::milliseconds(1000 * r + jitter_ms) -
                        std::chrono::hours(set_back_h));
      const double full = records <= 5 ? 0.1 * (r + 1) : 0.1 * ((r + 1) % 3 + 1);
      for (const ChartBar& bar : layout) volts.push_back(bar.row == 0 ? full : 0.02 * bar.row);
    }
  } else {
    constexpr int kRecords = 1200;
    for (int r = 0; r < kRecords; ++r) {
      read_at.push_back(start + std::chrono::seconds(r + (r > 700 ? 60 : 0)));
      for (const ChartBar& bar : layout) {
        const double drift = 0.5 + 0.5 * std::sin(2 * M_PI * (r / 400.0 + bar.N1 / 4096.0));
        volts.push_back(bar.row == 0 ? 0.01 * r / kRecords : drift / (1 + bar.row));
      }
    }
  }
  const report::RunAmplitudes run{.source = source,
                                  .layout = layout,
                                  .volts = volts,
                                  .read_at = read_at,
                                  .sample_interval_s = known ? 0 : 250e-9,
                                  .note = known ? "" : "bench A, cable 3"};
  files::OutputFile out;
  std::string error;
  if (!out.open(argv[1]) ||
      !report::write_run_figure(out, *report::figure_format_of(argv[1]), run, choice, &error) ||
      !out.commit()) {
    std::fprintf(stderr, "%s\n", error.empty() ? out.error().c_str() : error.c_str());
    return 1;
  }
  return 0;
}
