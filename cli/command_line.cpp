/*
 * Takes a program from its raw arguments to a checked session, in steps that each return an empty
 * optional when the program should stop. parse_command_line builds getopt_long's tables from the
 * option rows, lets each row's function check and store its value, then sorts out the remaining
 * arguments and the rules between options. take_command_line wraps it with the help and version
 * output, and session_of checks folders and reads the record before it opens run files. Inner
 * functions report through an error string; the take_ functions turn that into a message and an
 * exit status.
 */
#include "cli/command_line.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/session_runs.h"
#include "cli/bench_choice.h"
#include "cli/option_table.h"
#include "cli/option_text.h"
#include "cli/usage.h"
#include "records/record_file.h"
#include "sim_crate/signal.h"
#include "state/exit_status.h"

namespace cli {

namespace {

// stat follows links, so a link to a folder counts as one; a path that cannot be looked up counts
// as none.
bool is_folder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// getopt_long's code for a row's long option: above every character, so that optopt tells
// a refused long option (--help=1) from a short one. A short option comes back as its
// character.
int long_code(size_t row) {
  // The row is its index in the whole table, not in the shorter list built for one program, so
  // row_of gets it back by subtraction alone.
  return kFirstLongCode + static_cast<int>(row);
}

// The row of a code getopt_long returned for `program`: two programs may give one short
// option two meanings.
size_t row_of(int code, Program program) {
  if (code >= kFirstLongCode) return static_cast<size_t>(code - kFirstLongCode);
  const auto rows = option_rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].short_name == code && (rows[row].programs & program) != 0) return row;
  }
  // Not reached for a letter getopt_long accepted, since the parser builds its short options from
  // the same rows with the same program test.
  return rows.size();
}

}  // namespace

std::optional<Options> parse_command_line(Program program, int argc, const char* const* argv,
                                          std::string* error) {
  // getopt_long reorders the arguments it is given: it works on a copy.
  std::vector<std::string> copies(argv, argv + argc);
  // These pointers lead into the strings of copies, which must therefore neither grow nor be
  // changed while args is in use.
  std::vector<char*> args;
  for (std::string& copy : copies) args.push_back(copy.data());
  args.push_back(nullptr);

  const auto rows = option_rows();
  std::vector<option> long_options;
  std::string short_options = ":";  // a missing value is told apart from an unknown option
  for (size_t row = 0; row < rows.size(); ++row) {
    // A row for another program is left out altogether, so its option is refused as unknown. This
    // also lets two programs have rows of the same long name, as with listen.
    if ((rows[row].programs & program) == 0) continue;
    long_options.push_back({rows[row].name, rows[row].value != nullptr ? required_argument
                                                                       : no_argument,
                            nullptr, long_code(row)});
    if (rows[row].short_name != 0) {
      // A colon after the letter tells getopt_long that a value follows: the jobs row adds "j:",
      // the help row just "h".
      short_options += rows[row].short_name;
      if (rows[row].value != nullptr) short_options += ':';
    }
  }
  // getopt_long finds the end of the list by an all-zero entry.
  long_options.push_back({});
  // Counted by table row: the loop uses it to find repeats, was_given to tell a given option from
  // a default.
  std::vector<int> given(rows.size(), 0);

  Options options;
  optind = 0;  // starts getopt afresh, so that a second parse in one process works too
  opterr = 0;  // the caller reports errors, from *error
  for (;;) {
    const int code =
        getopt_long(argc, args.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const std::string_view arg = args[optind - 1] != nullptr ? args[optind - 1] : "";
    if (code == '?') {
      *error = refused(optopt, arg, long_options.data());
      return std::nullopt;
    }
    if (code == ':') {
      *error = std::string(arg.substr(0, arg.find('='))) + " needs a value";
      return std::nullopt;
    }
    const size_t row = row_of(code, program);
    const OptionRow& entry = rows[row];
    const std::string name = std::string("--") + entry.name;
    // The count rises before the test, so the first --png passes with 1 and a second is refused
    // with 2, while --fault may go on.
    if (++given[row] > 1 && !entry.repeatable) {
      *error = name + " is given twice";
      return std::nullopt;
    }
    const bool takes_value = entry.value != nullptr;
    // optarg is null for an option without a value, and a string_view must not be made from null.
    const std::string_view value = takes_value ? optarg : "";
    // "--png --svg": the value was meant to be an option. "--png=-x" says it is a value.
    if (takes_value && optarg == args[optind - 1] && looks_like_an_option(value)) {
      *error = option_like_value(name, value);
      return std::nullopt;
    }
    std::string why;
    // take both checks and stores. Its reason leaves out the option's name, which is put in front
    // here, as in "--jobs: 0 is not a whole number of threads from 1 to 1024".
    if (!entry.take(value, options, &why)) {
      *error = name + ": " + why;
      return std::nullopt;
    }
  }
  // The crate's server shows no record.
  if (optind < argc && program == kCrated) {
    *error = unexpected_argument(args[optind]);
    return std::nullopt;
  }
  // Refused here because an empty options.record means, from here on, that no record was named.
  if (optind < argc && *args[optind] == '\0') {
    *error = std::string("RECORD: ") + kNoFileName;
    return std::nullopt;
  }
  if (optind < argc) options.record = args[optind++];
  if (program == kServe) {
    // --help and --version need nothing to serve, so they pass without a name.
    if (options.record.empty() && !options.help && !options.version) {
      *error = "name a run file or a folder to serve";
      return std::nullopt;
    }
    if (optind < argc) {
      *error = std::string("one run or folder at a time: ") + args[optind] + " is one too many";
      return std::nullopt;
    }
  }
  // Only the render tool takes more records, for its tables of many.
  if (optind < argc && program != kRender) {
    *error = unexpected_argument(args[optind]);
    return std::nullopt;
  }
  while (optind < argc) options.more_records.emplace_back(args[optind++]);
  // record_choice does not know which program it parses for, so it accepts A:B everywhere and the
  // range is turned down here.
  if (options.record_range && program != kRender) {
    *error = "--record: a range of records is for camview-render's tables; give one record K";
    return std::nullopt;
  }
  // Looks an option up by its long name, and the first row of that name answers. The names
  // options_agree asks about have one row each.
  const Given was_given = [&](std::string_view name) {
    for (size_t row = 0; row < rows.size(); ++row) {
      if (rows[row].name == name) return given[row] > 0;
    }
    return false;
  };
  if (!options_agree(options, was_given, error)) return std::nullopt;
  return options;
}

int refuse(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), reason.c_str(), name.c_str());
  return kExitBadArguments;
}

int refuse_input(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), reason.c_str());
  return kExitBadArguments;
}

std::optional<Options> take_command_line(Program program, const std::string& name, int argc,
                                         const char* const* argv, int* status) {
  std::string error;
  std::optional<Options> options = parse_command_line(program, argc, argv, &error);
  if (!options) {
    *status = refuse(name, error);
    return std::nullopt;
  }
  // The whole line has been parsed and checked by now, so a mistake elsewhere in it is reported
  // even with --help. When both are given, help wins.
  if (options->help || options->version) {
    std::fputs((options->help ? usage(program, name) : version(name)).c_str(), stdout);
    *status = kExitOk;
    return std::nullopt;
  }
  // The render tool's runs are the same everywhere unless a seed is given.
  if (program == kRender && !options->sim_seed && options->codes.empty()) {
    // With --codes the seed stays empty, since the codes replace the signal that it would set.
    options->sim_seed = sim::kDefaultSeed;
  }
  return options;
}

std::optional<Request> take_request(Program program, const std::string& name,
                                    const Options& options, int* status) {
  std::string error;
  std::optional<Request> request = request_of(program, options, &error);
  if (!request) *status = refuse(name, error);
  return request;
}

std::optional<SessionOptions> session_of(::ProgramState& s, const Options& options,
                                         const Request& request, std::string* error,
                                         const SimSettings* served) {
  SessionOptions session;
  // Checked even when --save-dir was not given, so the default must name a folder too. An empty
  // keep_dir, by contrast, means that no records are kept.
  if (!is_folder(options.save_dir)) {
    *error = "--save-dir " + options.save_dir + ": not a folder";
    return std::nullopt;
  }
  session.save_dir = options.save_dir;
  if (!options.keep_dir.empty() && !is_folder(options.keep_dir)) {
    *error = "--keep-records " + options.keep_dir + ": not a folder";
    return std::nullopt;
  }
  session.keep_dir = options.keep_dir;
  session.record_bound = options.record_bound;
  session.duration_bound_ns = options.duration_ns;
  session.run_file = options.run;
  session.append_run = options.append;
  session.sample_interval_s = options.sample_interval_s;
  session.note = options.note;
  // Settings passed in as served replace those of the options as a whole, signal and seed
  // together.
  const SimSettings sim = served != nullptr ? *served : sim_settings_of(options);
  session.sim_signal = sim.signal;
  session.sim_seed = sim.seed;
  // A run to follow that is not made yet is awaited, whatever its name.
  struct stat status {};
  // Only ENOENT counts as not made yet; another failure, such as a forbidden folder, does not.
  // lstat looks at the link itself, so a link whose target is gone counts as existing. errno is
  // read straight after the call that sets it.
  if (request.input == Input::kRunFile ||
      (options.follow && ::lstat(options.record.c_str(), &status) != 0 && errno == ENOENT)) {
    session.step_file = options.record;
    session.step_record = options.run_record;
    session.follow = options.follow;
  } else if (options.follow) {
    *error = "--follow follows a run, and " + options.record + " is not one";
    return std::nullopt;
  } else if (!options.record.empty() && options.run_record > 0) {
    *error = "--record picks a record of a run, and " + options.record + " is not one";
    return std::nullopt;
  } else if (!options.record.empty()) {
    std::string why;
    // Read now, so that a bad file is refused before the session starts and the session owns the
    // record's contents.
    session.start_record = records::read_record_file(options.record, &why);
    session.start_file = options.record;
    if (!session.start_record) {
      *error = options.record + ": " + why;
      return std::nullopt;
    }
  }
  // Last: a run begun here is the one file made before the run.
  *error = open_session_runs(s, &session);
  // An empty string from open_session_runs means that it succeeded.
  if (!error->empty()) return std::nullopt;
  return session;
}

std::optional<SessionOptions> take_session(::ProgramState& s, const std::string& name,
                                           const Options& options, const Request& request,
                                           int* status, const SimSettings* served) {
  std::string error;
  std::optional<SessionOptions> session = session_of(s, options, request, &error, served);
  if (!session) *status = refuse_input(name, error);
  return session;
}

std::optional<SessionOptions> take_session(::ProgramState& s, const std::string& name,
                                           const Options& options, int* status,
                                           const SimSettings* served) {
  // look_at_input says what kind of file the record is, and session_of chooses between run and
  // single record by that.
  return take_session(s, name, options, Request{Work::kPicture, look_at_input(options.record)},
                      status, served);
}

}  // namespace cli
