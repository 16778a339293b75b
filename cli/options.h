#pragma once
// What the command lines of camview, camview-hw, camview-render and camview-serve can ask for. Each field
// is set by one row of the option table (cli/option_table.cpp); a program leaves the fields
// of the options it does not take as they are here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/figure_choice.h"
#include "sim_crate/signal.h"

namespace cli {

// The programs, as bits of a set: each row of the option table names the programs that
// take its option.
enum Program : unsigned { kCamview = 1, kCamviewHw = 2, kRender = 4, kCrated = 8, kServe = 16 };
inline constexpr unsigned kWindows = kCamview | kCamviewHw;
// The programs of a record: the windows and the render tool.
inline constexpr unsigned kAllPrograms = kWindows | kRender;
// The programs that read the crate through camview-crated, and the server itself.
inline constexpr unsigned kCrateClients = kCamview | kRender;
inline constexpr unsigned kEveryProgram = kAllPrograms | kCrated | kServe;

struct Options {
  bool help = false;
  bool version = false;
  // A record file shown at start instead of the test signal; empty: the test signal.
  std::string record;
  // Where "s" saves, and where every completed readout is kept (empty: none is).
  std::string save_dir = ".";
  std::string keep_dir;
  // Continuous acquisition ("c") stops after this many records, or once it has run this
  // long (in ns); 0: no such bound, it stops at the next key.
  int64_t record_bound = 0;
  int64_t duration_ns = 0;
  // The window follows the run given as `record` from the start: each record as it lands.
  bool follow = false;
  // Every completed readout is added to this run file; an existing one only with append.
  std::string run;
  bool append = false;
  // The record of a run given as `record` shown at start, from 1; 0: the last.
  int64_t run_record = 0;
  // The recorder's sample interval in seconds, kept with each record; 0: not given.
  double sample_interval_s = 0;
  // What the user says of this session's readouts and its run, kept with each (--note).
  std::string note;

  // The render tool's key script: the bytes of --keys, tokens already resolved, or the
  // file --keys-file names ("-": standard input), which the caller reads.
  std::string keys;
  std::string keys_file;
  // The render tool's outputs: empty when not asked for, "-" for standard output.
  std::string png, svg, trace, csv, bars_csv, report, port_log;
  // The figure's format: --report-format, or else the ending of --report's name.
  std::optional<report::FigureFormat> report_format;
  // The run's figure: what runs along its horizontal axis, and how a column of many records
  // is made (--report-axis, --report-columns).
  report::RunFigureChoice run_figure;
  // The figures' page width in points (--figure-width, given in millimetres); 0: their own.
  double figure_width_pt = 0;
  // The record figure's panels, both figures' title and subtitle and their tallest page
  // (--figure-panels, --no-figure-title, --figure-height); a run's panels are in run_figure.
  report::FigureParts figure_parts;
  bool figure_panels_given = false;  // a run's figure has no panel c
  bool run_figure_given = false;
  std::optional<int> scale;
  // The render tool's tables of many records: the records after the first (the first is
  // `record`), the bars as HDF5, the records picked of a run file (--record K, counted from
  // 1, or A:B, either end open), the threads (none given: the CPUs the program may use, at most 8),
  // and whether a record that cannot be read is left out rather than stopping the run.
  std::vector<std::string> more_records;
  std::string bars_h5;
  std::optional<int64_t> record_first, record_last;
  bool record_range = false;
  std::optional<int> jobs;
  bool skip_bad = false;
  // The simulated recorder: its codes, its signal and the signal's seed (none: the
  // program's own choice), its faults, and the readout's waits.
  std::string codes;
  sim::SignalShape sim_signal = sim::SignalShape::kBursts;
  std::optional<uint32_t> sim_seed;
  std::vector<std::string> faults;
  std::optional<int32_t> wait_limit_ms;

  // The crate served by camview-crated (HOST:PORT; empty: the crate beside the program), the
  // CA its certificate is checked against, and the token every call carries.
  std::string crate;
  std::string crate_ca;
  std::string token_file;
  // camview-crated: where it listens ([ADDR:]PORT), the real card rather than the simulated
  // crate, and its certificate and key.
  std::string listen;
  bool card = false;
  std::string tls_cert, tls_key;
  // camview-crated: the seconds a silent controlling client keeps the crate.
  int let_go_s = 10;
  // camview-serve's: the seconds a request's headers may take; it listens at `listen` (as
  // given, [ADDR:]PORT, which it reads itself; empty: its own default), asks for the token of
  // `token_file`, and serves `record`.
  int request_time_s = 10;
};

}  // namespace cli
