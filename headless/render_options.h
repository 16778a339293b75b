#pragma once
// The command line of camview-render. Parsing reads no file and writes nothing (it looks
// only whether a record named is a folder): the caller reads the key-script file and
// reports the errors.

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
  std::string bars_h5;           // the bars of every record, as HDF5
  std::string codes;
  std::optional<int> scale;
  std::vector<std::string> faults;
  std::optional<int32_t> wait_limit_ms;
  // Record files: one shown at start, where "s" saves, where every readout is kept, and
  // how many records continuous acquisition ("c") takes.
  std::string record, save_dir = ".", keep_dir;
  int64_t record_bound = 0;
  // Records after the first, for tables of many records; and how those tables are made:
  // on how many threads (none given: every CPU the program may use), and whether a record
  // that cannot be read is left out rather than stopping the run.
  std::vector<std::string> more_records;
  // --record: one record of a run, K (from 1), or the records A to B, "A:B" (either end
  // may be left out).
  std::optional<int64_t> record_first, record_last;
  bool record_range = false;
  std::optional<int> jobs;
  bool skip_bad = false;
  bool help = false;
  bool version = false;
};

// The options, or nothing with *error saying what is wrong.
std::optional<RenderOptions> parse_render_options(int argc, const char* const* argv,
                                                  std::string* error);

extern const char* const render_usage;

// Whether the options ask for the tables of many records (several records, a folder, a
// run file with no one record picked, or an option only those tables take) rather than one
// record's picture and tables.
bool tables_a_run(const RenderOptions& options);

}  // namespace headless
