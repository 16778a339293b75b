#pragma once
// The command line of camview-render. Parsing reads no file and writes nothing: the
// caller reads the key-script file and reports the errors.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct RenderOptions {
  std::string keys;       // key bytes from --keys, tokens already resolved
  std::string keys_file;  // --keys-file: a script the caller reads ("-": standard input)
  // Outputs: empty when not asked for, "-" for standard output.
  std::string png, svg, trace, csv, port_log;
  std::string bars_csv, report;  // report: a .svg or .pdf figure
  std::string codes;
  std::optional<int> scale;
  std::vector<std::string> faults;
  std::optional<int32_t> wait_limit_ms;
  // Record files: one shown at start, where "s" saves, where every readout is kept, and
  // how many records continuous acquisition ("c") takes.
  std::string record, save_dir = ".", keep_dir;
  int64_t record_bound = 0;
  // Runs: every completed readout added to `run` (an existing one only with --append);
  // the record of a RUN.h5 given as RECORD shown at start (from 1; 0: the last).
  std::string run;
  bool append = false;
  int64_t run_record = 0;
  // The recorder's sample interval, in seconds; 0 when not given.
  double sample_interval_s = 0;
  bool help = false;
  bool version = false;
};

// The options, or nothing with *error saying what is wrong.
std::optional<RenderOptions> parse_render_options(int argc, const char* const* argv,
                                                  std::string* error);

extern const char* const render_usage;

}  // namespace headless
