#include "cli/option_table.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "cli/key_script.h"
#include "cli/option_text.h"
#include "raster/png_writer.h"
#include "records/record_header.h"
#include "sim_crate/bench.h"

namespace cli {

namespace {

bool parse_int(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  if (text.starts_with('+')) return false;  // from_chars takes no sign but '-' anyway
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc{} && end == text.data() + text.size() && *value >= low && *value <= high;
}

template <bool Options::*field>
bool flag(std::string_view, Options& options, std::string*) {
  options.*field = true;
  return true;
}

// A file or folder: any name but an empty one, which is more likely a variable unset in a
// script than a name meant.
template <std::string Options::*field>
bool file(std::string_view value, Options& options, std::string* why) {
  if (value.empty()) {
    *why = kNoFileName;
    return false;
  }
  options.*field = value;
  return true;
}

template <std::string Options::*field>
bool folder(std::string_view value, Options& options, std::string* why) {
  if (value.empty()) {
    *why = "no folder name (an empty one)";
    return false;
  }
  options.*field = value;
  return true;
}

bool keys(std::string_view value, Options& options, std::string* why) {
  auto bytes = parse_key_script(value, why);
  if (!bytes) return false;
  options.keys = std::move(*bytes);
  return true;
}

bool scale(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, raster::kMinPngScale, raster::kMaxPngScale, &number)) {
    *why = std::string(value) + " is not a whole number from " +
           std::to_string(raster::kMinPngScale) + " to " + std::to_string(raster::kMaxPngScale);
    return false;
  }
  options.scale = static_cast<int>(number);
  return true;
}

bool report_format(std::string_view value, Options& options, std::string* why) {
  if (value == "svg") {
    options.report_format = report::FigureFormat::kSvg;
  } else if (value == "pdf") {
    options.report_format = report::FigureFormat::kPdf;
  } else {
    *why = "no format " + std::string(value) + " (svg or pdf)";
    return false;
  }
  return true;
}

bool fault(std::string_view value, Options& options, std::string* why) {
  sim::BenchFaults faults;
  if (!sim::add_fault(value, &faults)) {
    *why = "no fault " + std::string(value) + " (wrong-limits, no-trigger, no-lam or no-ready)";
    return false;
  }
  options.faults.emplace_back(value);
  return true;
}

bool sim_signal(std::string_view value, Options& options, std::string* why) {
  const auto shape = sim::signal_shape_named(value);
  if (!shape) {
    *why = "no signal " + std::string(value) + " (" + sim::signal_shape_names() + ")";
    return false;
  }
  options.sim_signal = *shape;
  return true;
}

bool sim_seed(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, 0, UINT32_MAX, &number)) {
    *why = std::string(value) + " is not a whole number from 0 to " + std::to_string(UINT32_MAX);
    return false;
  }
  options.sim_seed = static_cast<uint32_t>(number);
  return true;
}

bool wait_limit(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  // A limit of 0 would end every wait before its first poll.
  if (!parse_int(value, 1, INT32_MAX, &number)) {
    *why = std::string(value) + " is not a number of milliseconds from 1 to " +
           std::to_string(INT32_MAX);
    return false;
  }
  options.wait_limit_ms = static_cast<int32_t>(number);
  return true;
}

bool record_bound(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, 1, INT64_MAX, &number)) {
    *why = std::string(value) + " is not a whole number of records, 1 or more";
    return false;
  }
  options.record_bound = number;
  return true;
}

bool record_choice(std::string_view value, Options& options, std::string* why) {
  const size_t colon = value.find(':');
  options.record_range = colon != std::string_view::npos;
  const auto end = [&](std::string_view text, std::optional<int64_t>* number) {
    int64_t parsed = 0;
    if (text.empty() && options.record_range) return true;
    if (!parse_int(text, 1, INT64_MAX, &parsed)) return false;
    *number = parsed;
    return true;
  };
  if (!end(value.substr(0, colon), &options.record_first) ||
      (options.record_range && !end(value.substr(colon + 1), &options.record_last))) {
    *why = std::string(value) + (options.record_range
                                     ? " is not a range of records A:B, counted from 1"
                                     : " is not a record number, 1 or more");
    return false;
  }
  if (!options.record_range) {
    options.record_last = options.record_first;
    options.run_record = *options.record_first;
  }
  if (options.record_first && options.record_last && *options.record_first > *options.record_last) {
    *why = std::string(value) + ": the first record comes after the last";
    return false;
  }
  return true;
}

bool jobs(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, 1, 1024, &number)) {
    *why = std::string(value) + " is not a whole number of threads from 1 to 1024";
    return false;
  }
  options.jobs = static_cast<int>(number);
  return true;
}

bool sample_interval(std::string_view value, Options& options, std::string* why) {
  const std::optional<double> seconds = records::parse_sample_interval(value);
  if (!seconds) {
    *why = std::string(value) + " is not a time such as 1us or 250ns (s, ms, us, ns or ps)";
    return false;
  }
  options.sample_interval_s = *seconds;
  return true;
}

// A new option is one row here and one field in Options (cli/options.h): its long name,
// what --help calls its value (null when it takes none), the programs that take it, the
// function that checks its value and sets the field (file, folder and flag serve most),
// and its line of --help. A rule between options goes in options_agree below.
constexpr OptionRow kRows[] = {
    {"keys", "STRING", kRender, keys,
     "key bytes: each character is one key, and < starts a token: <up> <down> <left> "
     "<right> <pgup> <pgdn> <home> <end> <f1>..<f10> <esc> <enter> <0xNN>, <lt> for a "
     "literal < (case-insensitive)"},
    {"keys-file", "FILE", kRender, file<&Options::keys_file>,
     "the key script from a file (- for standard input, at most 1 MiB; its line breaks, LF "
     "or CR LF, are not keys)"},
    {"png", "FILE", kRender, file<&Options::png>, "the screen as PNG"},
    {"scale", "N", kRender, scale, "PNG enlargement, nearest-neighbour (1 to 16, default 1)"},
    {"svg", "FILE", kRender, file<&Options::svg>, "the screen as SVG lines and text"},
    {"trace", "FILE", kRender, file<&Options::trace>, "every drawing call, one per line"},
    {"csv", "FILE", kRender, file<&Options::csv>, "the samples as CSV: index, code, volts"},
    {"bars-csv", "FILE", kRender, file<&Options::bars_csv>,
     "the 64 bars as CSV: row, harmonic, first and last sample, amplitude in volts, height "
     "in pixels"},
    {"report", "FILE", kRender, file<&Options::report>,
     "the record as a figure for a report (over many records, the run's figure): FILE.svg "
     "or FILE.pdf, or any name with --report-format"},
    {"report-format", "svg|pdf", kRender, report_format,
     "the figure's format, whatever --report's name ends in (for --report -)"},
    {"port-log", "FILE", kRender, file<&Options::port_log>,
     "every port access of the crate interface, one per line"},
    {"bars-h5", "FILE", kRender, file<&Options::bars_h5>,
     "the bars of every record as HDF5: amplitude (records x 64, volts), record, read_at, "
     "and the bars' row, harmonic, first and last sample"},
    {"jobs", "N", kRender, jobs,
     "the tables of many records on N threads (default: the CPUs the program may use, at most "
     "8)",
     'j'},
    {"skip-bad", nullptr, kRender, flag<&Options::skip_bad>,
     "a record that cannot be read is named and left out of the tables of many records; "
     "without it the run stops and writes nothing"},
    {"codes", "FILE", kRender, file<&Options::codes>,
     "the 4096 codes the recorder holds (integers 0 to 65535)"},
    {"sim-signal", "NAME", kCamview | kRender, sim_signal,
     "the simulated recorder's input: bursts (the default), drift, moving-burst or chirp"},
    {"sim-seed", "N", kCamview | kRender, sim_seed,
     "seeds the simulated recorder's noise and where its signal's course begins, so that a "
     "run can be repeated (0 to 4294967295; without it camview-render takes 583 and camview "
     "new noise every run)"},
    {"fault", "NAME", kRender, fault, "wrong-limits, no-trigger, no-lam or no-ready (repeatable)",
     0, true},
    {"wait-limit", "MS", kRender, wait_limit,
     "time limit of each of the readout's waits, in milliseconds (1 or more)"},
    {"save-dir", "DIR", kAllPrograms, folder<&Options::save_dir>,
     "where the key s saves the record and the picture (default: the working folder)"},
    {"keep-records", "DIR", kAllPrograms, folder<&Options::keep_dir>,
     "every completed readout saved at once as a record file in DIR"},
    {"records", "N", kRender, record_bound,
     "the key c (continuous acquisition) takes N records, then stops; without it c stops at "
     "the script's next key"},
    {"run", "FILE.h5", kAllPrograms, file<&Options::run>,
     "every completed readout of r and c added to the run file FILE.h5 before it is drawn; "
     "a file that exists is refused unless --append"},
    {"append", nullptr, kAllPrograms, flag<&Options::append>,
     "add to the --run file that exists, when its source and sample interval match"},
    {"record", "K|A:B", kAllPrograms, record_choice,
     "the record K (from 1) of the run given as RECORD shown at start (default: the last); "
     "for camview-render's tables, the records A to B (A: and :B run to the run's ends; "
     "without --record the tables hold every record)"},
    {"sample-interval", "T", kAllPrograms, sample_interval,
     "the recorder's sample interval as set on its front panel (1us, 250ns ...), kept with "
     "each record; the tables then give times in seconds and frequencies in Hz"},
    {"help", nullptr, kAllPrograms, flag<&Options::help>, "this text", 'h'},
    {"version", nullptr, kAllPrograms, flag<&Options::version>, "the version"},
};

}  // namespace

std::span<const OptionRow> option_rows() {
  return kRows;
}

bool asks_for_tables(const Options& options) {
  return !options.more_records.empty() || !options.bars_h5.empty() || options.jobs ||
         options.skip_bad || options.record_range;
}

bool tables_agree(const Options& options, std::string* error) {
  const std::pair<const char*, bool> for_one_record[] = {
      {"--keys", !options.keys.empty()},
      {"--keys-file", !options.keys_file.empty()},
      {"--png", !options.png.empty()},
      {"--svg", !options.svg.empty()},
      {"--trace", !options.trace.empty()},
      {"--port-log", !options.port_log.empty()},
      {"--codes", !options.codes.empty()},
      {"--fault", !options.faults.empty()},
      {"--wait-limit", options.wait_limit_ms.has_value()},
      {"--keep-records", !options.keep_dir.empty()},
      {"--records", options.record_bound != 0},
  };
  for (const auto& [name, given] : for_one_record) {
    if (given) {
      *error = std::string(name) + " is for one record, and the tables of many are asked for";
      return false;
    }
  }
  if (options.record.empty()) {
    *error = "the tables of many records need the records: files, folders or a run file";
    return false;
  }
  if (options.bars_csv.empty() && options.csv.empty() && options.bars_h5.empty() &&
      options.report.empty()) {
    *error =
        "the tables of many records are --bars-csv, --csv and --bars-h5, and their figure "
        "--report: none is given";
    return false;
  }
  if (options.bars_h5 == "-") {
    *error = "--bars-h5 writes a file, not standard output";
    return false;
  }
  return true;
}

bool options_agree(Options& options, const Given& given, std::string* error) {
  // A second record where no table of many is asked for is a stray argument.
  if (!options.more_records.empty() && options.bars_csv.empty() && options.csv.empty() &&
      options.bars_h5.empty() && options.report.empty()) {
    *error = unexpected_argument(options.more_records.front());
    return false;
  }
  if (asks_for_tables(options) && !tables_agree(options, error)) return false;
  if (options.scale && options.png.empty()) {
    *error = "--scale enlarges the PNG, and there is no --png";
    return false;
  }
  if (given("keys") && given("keys-file")) {
    *error = "--keys and --keys-file both give the key script: use one";
    return false;
  }
  for (const char* signal : {"sim-signal", "sim-seed"}) {
    if (given("codes") && given(signal)) {
      *error = std::string("--codes replaces the simulated recorder's signal, which --") + signal +
               " would set: use one";
      return false;
    }
  }
  if (options.append && options.run.empty()) {
    *error = "--append adds to the --run file, and there is no --run";
    return false;
  }
  if (given("record") && options.record.empty()) {
    *error = "--record picks a record of a run, and there is no RUN.h5";
    return false;
  }
  if (options.report_format && options.report.empty()) {
    *error = "--report-format gives the figure's format, and there is no --report";
    return false;
  }
  if (!options.report.empty()) {
    const auto by_name = report::figure_format_of(options.report);
    if (!options.report_format && !by_name) {
      *error = "--report: " + options.report +
               " does not end in .svg or .pdf (--report-format svg|pdf gives the format of "
               "any other name, - among them)";
      return false;
    }
    if (options.report_format && by_name && *by_name != *options.report_format) {
      *error = "--report " + options.report + " and --report-format name two formats";
      return false;
    }
    if (!options.report_format) options.report_format = by_name;
  }
  return true;
}

}  // namespace cli
