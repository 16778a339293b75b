/*
 * Turns the argument list into a filled options struct or one error message, driven by a table
 * that gives each option its name, its value rule and a setter. The parser builds getopt_long's
 * own tables from it, maps each code that comes back to its row, refuses repeats and doubtful
 * values, then calls the setter, which checks the value and stores it. Record names are taken
 * after the loop, and the rules between options run last because they need the whole command line.
 * The first error ends the parse and no options are returned.
 */
#include "headless/render_options.h"

#include <getopt.h>

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>
#include <iterator>
#include <string_view>

#include "cli/option_text.h"
#include "headless/key_script.h"
#include "raster/png_writer.h"
#include "report/figure.h"
#include "run_table/record_sequence.h"
#include "sim_crate/bench.h"

namespace headless {

// Kept in step by hand with the option table and the setters, whose names and ranges it repeats.
// The extern declaration in the header gives this const external linkage, which a const at
// namespace scope would otherwise lack.
const char* const render_usage =
    "Usage: camview-render [OPTION]... [RECORD]\n"
    "  or:  camview-render [--bars-csv FILE] [--csv FILE] [--bars-h5 FILE] [-j N]\n"
    "                      [--skip-bad] RECORD|FOLDER...\n"
    "Runs camview headless on the simulated crate with scripted keys and writes the picture\n"
    "when the keys run out or the program quits. Given several records or a folder of them,\n"
    "it writes instead the tables of every record, in the order they were read.\n"
    "\n"
    "  --keys STRING       key bytes: each character is one key, and < starts a token:\n"
    "                      <up> <down> <left> <right> <f1>..<f10> <esc> <enter> <0xNN>,\n"
    "                      <lt> for a literal < (case-insensitive)\n"
    "  --keys-file FILE    the key script from a file (- for standard input, at most 1 MiB;\n"
    "                      its line breaks, LF or CR LF, are not keys)\n"
    "  --png FILE          the screen as PNG\n"
    "  --scale N           PNG enlargement, nearest-neighbour (1 to 16, default 1)\n"
    "  --svg FILE          the screen as SVG lines and text\n"
    "  --trace FILE        every drawing call, one per line\n"
    "  --csv FILE          the samples as CSV: index, code, volts\n"
    "  --bars-csv FILE     the 64 bars as CSV: row, harmonic, first and last sample,\n"
    "                      amplitude in volts, height in pixels\n"
    "  --report FILE       the chart as a figure for a report: FILE.svg or FILE.pdf\n"
    "  --port-log FILE     every port access of the crate interface, one per line\n"
    "  --bars-h5 FILE      the bars of every record as HDF5: amplitude (records x 64, volts),\n"
    "                      record, read_at and the bars' row, harmonic, first and last sample\n"
    "  --record K|A:B      of a run file, record K or records A to B (from 1; A: and :B\n"
    "                      run to the end); a run's tables hold every record without it\n"
    "  -j, --jobs N        tables of many records on N threads (default: every CPU)\n"
    "  --skip-bad          a record that cannot be read is named and left out of the\n"
    "                      tables; without it the run stops and writes nothing\n"
    "  --codes FILE        the 4096 codes the recorder holds (integers 0 to 65535)\n"
    "  --fault NAME        wrong-limits, no-trigger, no-lam or no-ready (repeatable)\n"
    "  --wait-limit MS     time limit of each of the readout's waits, in milliseconds (1 or more)\n"
    "  RECORD              a record file (.rec) shown at start instead of the test signal\n"
    "  --save-dir DIR      where the key s saves the record and the picture (default: .)\n"
    "  --keep-records DIR  every completed readout saved at once as a record file in DIR\n"
    "  --records N         the key c (continuous acquisition) takes N records, then stops;\n"
    "                      without it c stops at the script's next key\n"
    "  -h, --help          this text\n"
    "      --version       the version\n"
    "\n"
    "An output FILE of - is standard output; the program's own messages then go to standard\n"
    "error. Outputs are written only when all of them can be: a failure leaves every file as\n"
    "it was. The keys count as typed before the readout starts: an <esc> anywhere after an r\n"
    "abandons that readout's wait. A wait with no <esc> left is shown on standard error;\n"
    "Ctrl+C ends it.\n"
    "\n"
    "Exit status:\n"
    "  0  the keys ran out or q was pressed, and every output was written\n"
    "  2  a bad command line, or a codes or key-script file refused\n"
    "  3  the program stopped at an access outside a record (a fault of the program)\n"
    "  6  an output could not be written (nothing was replaced), or a save of s or\n"
    "     --keep-records failed (each said why)\n";

namespace {

// What an option does with its value (empty for an option without one).
using Apply = bool (*)(std::string_view value, RenderOptions& options, std::string* error);

// One row of the option table. The name is written without its dashes, a short_name of 0 means
// there is no one-letter form, and repeatable lifts the given-twice check.
struct OptionEntry {
  const char* name;
  bool takes_value;
  bool repeatable;
  Apply apply;
  char short_name = 0;
};

// Accepts the text only if the whole of it is a decimal number from low to high, both included.
// "12x" fails because the scan stops before the end; empty text and numbers too big for 64 bits
// fail through ec. *value may have been written even when the result is false, so callers use it
// only after true.
bool parse_int(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  if (text.starts_with('+')) return false;  // from_chars takes no sign but '-' anyway
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc{} && end == text.data() + text.size() && *value >= low && *value <= high;
}

// Serves the options that just store a path. The template argument picks the field, so each row of
// the table still gets a plain function pointer.
template <std::string RenderOptions::*field>
bool set_file(std::string_view value, RenderOptions& options, std::string* error) {
  // An empty field stands for an output or input not asked for, so --png= would otherwise be
  // dropped without a word.
  if (value.empty()) {
    *error = "no file name (an empty one)";
    return false;
  }
  options.*field = value;
  return true;
}

// The format is worked out here just to refuse a bad ending while parsing; the path alone is kept.
bool set_report(std::string_view value, RenderOptions& options, std::string* error) {
  if (!report::figure_format_of(std::string(value))) {
    *error = std::string(value) + " does not end in .svg or .pdf";
    return false;
  }
  options.report = value;
  return true;
}

bool set_keys(std::string_view value, RenderOptions& options, std::string* error) {
  // The script is parsed at once, so a bad token is refused with the rest of the command line;
  // parse_key_script is handed *error to say why.
  auto keys = parse_key_script(value, error);
  if (!keys) return false;
  options.keys = std::move(*keys);
  return true;
}

bool set_scale(std::string_view value, RenderOptions& options, std::string* error) {
  int64_t number = 0;
  // The bounds are the PNG writer's constants, but the message spells out 1 to 16, so they must
  // change together. They also make the narrowing to int below lossless.
  if (!parse_int(value, raster::kMinPngScale, raster::kMaxPngScale, &number)) {
    *error = std::string(value) + " is not a whole number from 1 to 16";
    return false;
  }
  options.scale = static_cast<int>(number);
  return true;
}

bool set_wait_limit(std::string_view value, RenderOptions& options, std::string* error) {
  int64_t number = 0;
  // A limit of 0 would end every wait before its first poll.
  if (!parse_int(value, 1, INT32_MAX, &number)) {
    *error = std::string(value) + " is not a number of milliseconds from 1 to " +
             std::to_string(INT32_MAX);
    return false;
  }
  // The upper bound of INT32_MAX makes this narrowing lossless.
  options.wait_limit_ms = static_cast<int32_t>(number);
  return true;
}

// Tries the name on a throwaway set of faults to learn whether it exists, then stores the name
// itself. The option may be repeated, so names add up in the order given.
bool add_fault(std::string_view value, RenderOptions& options, std::string* error) {
  sim::BenchFaults faults;
  if (!sim::add_fault(value, &faults)) {
    *error = "no fault " + std::string(value) + " (wrong-limits, no-trigger, no-lam or no-ready)";
    return false;
  }
  options.faults.emplace_back(value);
  return true;
}

bool set_record_bound(std::string_view value, RenderOptions& options, std::string* error) {
  int64_t number = 0;
  // Starting at 1 keeps 0 free to mean that no bound was given, which is how consistent_run tests
  // this field.
  if (!parse_int(value, 1, INT64_MAX, &number)) {
    *error = std::string(value) + " is not a whole number of records, 1 or more";
    return false;
  }
  options.record_bound = number;
  return true;
}

bool set_jobs(std::string_view value, RenderOptions& options, std::string* error) {
  int64_t number = 0;
  // Zero is refused rather than taken as every CPU: that choice is made by leaving the option out.
  if (!parse_int(value, 1, 1024, &number)) {
    *error = std::string(value) + " is not a whole number of threads from 1 to 1024";
    return false;
  }
  options.jobs = static_cast<int>(number);
  return true;
}

// Reads K as one record and A:B as a range with either end optional. 5 gives first and last 5, 3:7
// gives 3 and 7, 3: gives first 3 and no last, and a lone colon leaves both ends unset but still
// counts as a range.
bool set_record_choice(std::string_view value, RenderOptions& options, std::string* error) {
  const size_t colon = value.find(':');
  // Reads one end. Empty text leaves the number unset and is accepted only when there was a colon;
  // without that test an empty value would pass as a choice of nothing.
  const auto end = [&](std::string_view text, std::optional<int64_t>* number) {
    int64_t parsed = 0;
    if (text.empty() && colon != std::string_view::npos) return true;
    if (!parse_int(text, 1, INT64_MAX, &parsed)) return false;
    *number = parsed;
    return true;
  };
  // Set before the ends are read, because the second is looked at only in a range. tables_a_run
  // relies on it too: 4:4 asks for tables, while 4 alone does not.
  options.record_range = colon != std::string_view::npos;
  // Without a colon the position is npos, and substr then gives the whole value.
  if (!end(value.substr(0, colon), &options.record_first) ||
      (options.record_range && !end(value.substr(colon + 1), &options.record_last))) {
    *error = std::string(value) + " is neither a record K nor records A:B, counted from 1";
    return false;
  }
  if (!options.record_range) options.record_last = options.record_first;
  // Needs both ends; an open range has nothing to compare, and equal ends pass.
  if (options.record_first && options.record_last && *options.record_first > *options.record_last) {
    *error = std::string(value) + ": the first record comes after the last";
    return false;
  }
  return true;
}

// The flag setters ignore the value, which is empty for them, and cannot fail; their shape lets
// the table treat flags like options with values.
bool set_skip_bad(std::string_view, RenderOptions& options, std::string*) {
  options.skip_bad = true;
  return true;
}

bool set_help(std::string_view, RenderOptions& options, std::string*) {
  options.help = true;
  return true;
}

bool set_version(std::string_view, RenderOptions& options, std::string*) {
  options.version = true;
  return true;
}

// Every option, in the order --help lists them. A new option is one line here (and one in
// the usage text).
constexpr OptionEntry kOptions[] = {
    {"keys", true, false, set_keys},
    {"keys-file", true, false, set_file<&RenderOptions::keys_file>},
    {"png", true, false, set_file<&RenderOptions::png>},
    {"scale", true, false, set_scale},
    {"svg", true, false, set_file<&RenderOptions::svg>},
    {"trace", true, false, set_file<&RenderOptions::trace>},
    {"csv", true, false, set_file<&RenderOptions::csv>},
    {"bars-csv", true, false, set_file<&RenderOptions::bars_csv>},
    {"report", true, false, set_report},
    {"port-log", true, false, set_file<&RenderOptions::port_log>},
    {"bars-h5", true, false, set_file<&RenderOptions::bars_h5>},
    {"record", true, false, set_record_choice},
    {"jobs", true, false, set_jobs, 'j'},
    {"skip-bad", false, false, set_skip_bad},
    {"codes", true, false, set_file<&RenderOptions::codes>},
    {"fault", true, true, add_fault},
    {"wait-limit", true, false, set_wait_limit},
    {"save-dir", true, false, set_file<&RenderOptions::save_dir>},
    {"keep-records", true, false, set_file<&RenderOptions::keep_dir>},
    {"records", true, false, set_record_bound},
    {"help", false, false, set_help, 'h'},
    {"version", false, false, set_version},
};

// The table's entry for a code getopt_long returned.
size_t index_of(int code) {
  // A short letter comes back as itself and a long name as kFirstLongCode plus its row, so letters
  // are tried first. The jobs row is number 12: both 'j' and kFirstLongCode + 12 give 12, which
  // makes -j and --jobs count as the same option.
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    if (kOptions[i].short_name != 0 && kOptions[i].short_name == code) return i;
  }
  return static_cast<size_t>(code - cli::kFirstLongCode);
}

// The tables of many records take the table outputs and their own options only.
bool consistent_run(const RenderOptions& options, std::string* error) {
  // --csv and --bars-csv also serve a single record, so they do not by themselves ask for a run;
  // here they show that there is something to write.
  const bool tables = !options.bars_csv.empty() || !options.csv.empty() || !options.bars_h5.empty();
  // A second record where one record's outputs are asked for is a stray argument.
  if (!tables && !options.more_records.empty()) {
    *error = cli::unexpected_argument(options.more_records.front());
    return false;
  }
  // Pairs each option with whether its field has left its unset state. --scale needs no entry:
  // consistent has already refused it without --png, and --png is refused here.
  const std::pair<const char*, bool> for_one_record[] = {
      {"--keys", !options.keys.empty()},         {"--keys-file", !options.keys_file.empty()},
      {"--png", !options.png.empty()},           {"--svg", !options.svg.empty()},
      {"--trace", !options.trace.empty()},       {"--port-log", !options.port_log.empty()},
      {"--report", !options.report.empty()},     {"--codes", !options.codes.empty()},
      {"--fault", !options.faults.empty()},      {"--wait-limit", options.wait_limit_ms.has_value()},
      {"--keep-records", !options.keep_dir.empty()}, {"--records", options.record_bound != 0},
  };
  for (const auto& [name, given] : for_one_record) {
    if (given) {
      *error = std::string(name) + " is for one record, and the tables of many are asked for";
      return false;
    }
  }
  // Reached, for example, by --bars-h5 or --skip-bad with no record named.
  if (options.record.empty()) {
    *error = "the tables of many records need the records: files or folders";
    return false;
  }
  // Further records were refused above, so this catches a folder, a run file or an option such as
  // --skip-bad given without a table to write.
  if (!tables) {
    *error = "the tables of many records are --bars-csv, --csv and --bars-h5: none is given";
    return false;
  }
  if (options.bars_h5 == "-") {
    *error = "--bars-h5 writes a file, not standard output";
    return false;
  }
  return true;
}

// Cross-option rules, once every option is known.
bool consistent(const RenderOptions& options, bool keys_given, std::string* error) {
  // The field is empty unless --scale was given, so even --scale 1 is refused without --png.
  if (options.scale && options.png.empty()) {
    *error = "--scale enlarges the PNG, and there is no --png";
    return false;
  }
  // An empty key string cannot tell a script of no keys from an absent option, so the caller
  // passes whether --keys was given.
  if (keys_given && !options.keys_file.empty()) {
    *error = "--keys and --keys-file both give the key script: use one";
    return false;
  }
  if (tables_a_run(options)) return consistent_run(options, error);
  return true;
}

}  // namespace

// argv[0] is the program's name, which getopt skips. The scan keeps its state in getopt's globals
// (optind, optarg, optopt), so two parses must not run at the same time.
std::optional<RenderOptions> parse_render_options(int argc, const char* const* argv,
                                                  std::string* error) {
  // getopt_long reorders the arguments it is given: it works on a copy.
  std::vector<std::string> copies(argv, argv + argc);
  // These pointers lead into the strings of copies, which must not be resized or changed while
  // optarg and the values below are in use.
  std::vector<char*> args;
  for (std::string& copy : copies) args.push_back(copy.data());
  args.push_back(nullptr);

  std::vector<option> long_options;
  std::string short_options = ":";  // a missing value is told apart from an unknown option
  for (const OptionEntry& entry : kOptions) {
    // kFirstLongCode must lie clear of the short letters and of getopt's '?' and ':', or index_of
    // could not undo this sum.
    const int code = cli::kFirstLongCode + static_cast<int>(&entry - kOptions);
    long_options.push_back(
        {entry.name, entry.takes_value ? required_argument : no_argument, nullptr, code});
    if (entry.short_name != 0) {
      // A colon after a letter says it needs a value; the table as it stands gives ":j:h".
      short_options += entry.short_name;
      if (entry.takes_value) short_options += ':';
    }
  }
  // getopt_long finds the end of the list by an all-zero entry.
  long_options.push_back({});
  // Counts per table row, for the given-twice check and afterwards for was_given.
  int given[std::size(kOptions)] = {};

  RenderOptions options;
  optind = 0;  // starts getopt afresh, so a second parse in one process works too
  opterr = 0;  // errors are reported by the caller, from *error
  for (;;) {
    const int code =
        getopt_long(argc, args.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    // getopt_long has already moved optind on, so the argument it has just dealt with is the one
    // before.
    const std::string_view arg = args[optind - 1] != nullptr ? args[optind - 1] : "";
    if (code == '?') {
      *error = cli::refused(optopt, arg, long_options.data());
      return std::nullopt;
    }
    if (code == ':') {
      *error = std::string(arg.substr(0, arg.find('='))) + " needs a value";
      return std::nullopt;
    }
    const size_t index = index_of(code);
    const OptionEntry& entry = kOptions[index];
    const std::string name = std::string("--") + entry.name;
    // Counted by row, so -j 2 --jobs 3 is refused as --jobs given twice; of the table's options,
    // --fault alone may repeat.
    if (++given[index] > 1 && !entry.repeatable) {
      *error = name + " is given twice";
      return std::nullopt;
    }
    // optarg is null for an option without a value, and a string_view must not be made from null.
    // The view points into copies, so a setter has to store its own copy. A separate value starts
    // exactly at its argument, while the value in --png=-x starts after the =, which is what the
    // pointer comparison below tells apart.
    const std::string_view value = entry.takes_value ? optarg : "";
    // "--png --svg": the value was meant to be an option. "--png=-x" says it is a value.
    if (entry.takes_value && optarg == args[optind - 1] && cli::looks_like_an_option(value)) {
      *error = cli::option_like_value(name, value);
      return std::nullopt;
    }
    // The reason is gathered apart so that the option's name can go in front, as in "--scale: 20
    // is not a whole number from 1 to 16".
    std::string why;
    if (!entry.apply(value, options, &why)) {
      *error = name + ": " + why;
      return std::nullopt;
    }
  }
  // getopt_long has moved the options to the front, so what is left from optind on is record
  // names: the first becomes the record, the rest more_records.
  if (optind < argc) options.record = args[optind++];
  while (optind < argc) options.more_records.emplace_back(args[optind++]);
  // Looks the count up by name, so it holds however the table is ordered; a name not in the table
  // counts as not given.
  const auto was_given = [&given](std::string_view name) {
    for (size_t i = 0; i < std::size(kOptions); ++i) {
      if (kOptions[i].name == name) return given[i] > 0;
    }
    return false;
  };
  if (!consistent(options, was_given("keys"), error)) return std::nullopt;
  return options;
}

// Used both while parsing, to pick the rules that apply, and by main, to pick the kind of run. The
// tests that look at the record itself come last, so they run only when the options alone have not
// settled it.
bool tables_a_run(const RenderOptions& options) {
  std::error_code failure;
  // With an error code, is_directory answers false for a path it cannot look up instead of
  // throwing. --record 5 sets record_first and so keeps a run file from asking for tables; 2:5 has
  // already answered true through record_range.
  return !options.more_records.empty() || !options.bars_h5.empty() || options.jobs ||
         options.skip_bad || options.record_range ||
         (!options.record.empty() && std::filesystem::is_directory(options.record, failure)) ||
         (!options.record.empty() && !options.record_first && run_table::is_run_file(options.record));
}

}  // namespace headless
