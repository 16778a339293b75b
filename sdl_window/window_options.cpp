/*
 * Turns a window program's argv into a session in two stages. take_command_line parses the
 * options, prints help, version or a refusal, and hands back options only when the program should
 * go on. take_session then checks those options against the disk, reads a plain record file and
 * has the runs opened. The inner functions print nothing: they return nothing and leave the reason
 * in *error, which the two take_ functions write to stderr with an exit status. Parsing uses
 * getopt's global variables, so two parses must not run at the same time.
 */
#include "sdl_window/window_options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cstdio>

#include "app/session_runs.h"
#include "cli/option_text.h"
#include "records/record_file.h"
#include "records/record_header.h"
#include "runs/run_file.h"
#include "state/exit_status.h"
#include "state/state.h"

namespace sdl_window {

namespace {

// -h is a short option; the long ones have codes above any character, so that optopt tells
// them apart.
enum Option {
  kShortHelp = 'h',
  kHelp = cli::kFirstLongCode,
  kVersion,
  kSaveDir,
  kKeepRecords,
  kRun,
  kAppend,
  kRecord,
  kSampleInterval,
};

// With a null flag pointer getopt_long returns the last member, the code the switch tests. The
// all-zero entry ends the table and must stay last. An option added here also needs its case in
// the switch and its lines in window_usage, which is written by hand.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"save-dir", required_argument, nullptr, kSaveDir},
    {"keep-records", required_argument, nullptr, kKeepRecords},
    {"run", required_argument, nullptr, kRun},
    {"append", no_argument, nullptr, kAppend},
    {"record", required_argument, nullptr, kRecord},
    {"sample-interval", required_argument, nullptr, kSampleInterval},
    {nullptr, 0, nullptr, 0},
};

// stat follows symbolic links, so a link to a folder passes. A path that is missing or cannot be
// examined counts as no folder.
bool is_folder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A value once only: a second --save-dir is more likely a slip than a change of mind.
// `separate`: the value was the next argument, not after "=".
bool set_once(const char* name, const char* value, bool separate, bool* seen, std::string* target,
              std::string* error) {
  // getopt takes the next argument as the value whatever it looks like, so "--save-dir --append"
  // would otherwise name a folder "--append" and lose the option. Written as "--save-dir=--append"
  // the value is meant, and passes.
  if (separate && cli::looks_like_an_option(value)) {
    *error = cli::option_like_value(std::string("--") + name, value);
    return false;
  }
  // A flag of its own, because the target cannot tell: save_dir already holds "." before any
  // option is read.
  if (*seen) {
    *error = std::string("--") + name + " given twice";
    return false;
  }
  // "--run=" arrives here as an empty value. In run and keep_dir an empty string means "not
  // given", so accepting it would silently drop the option.
  if (*value == '\0') {
    *error = std::string("--") + name +
             (std::string_view(name) == "run" ? " needs a file" : " needs a folder");
    return false;
  }
  *seen = true;
  *target = value;
  return true;
}

}  // namespace

std::optional<WindowOptions> parse_window_options(int argc, char* const* argv, std::string* error) {
  WindowOptions options;
  bool save_dir_seen = false;
  bool keep_dir_seen = false;
  bool run_seen = false;
  std::string record_text, interval_text;
  bool record_seen = false, interval_seen = false;
  // Silences getopt's own messages; the reason goes into *error instead.
  opterr = 0;
  optind = 0;  // a fresh scan, also when called again
  for (;;) {
    int index = 0;
    // The leading colon makes a missing value come back as ':' rather than '?', which gives it a
    // message of its own below.
    const int c = getopt_long(argc, argv, ":h", kLongOptions, &index);
    if (c == -1) break;
    // Compares pointers, not text: for "--run a.h5" optarg is the argument just passed, while for
    // "--run=a.h5" it points into the middle of that argument. Options without a value leave
    // optarg null.
    const bool separate = optarg != nullptr && optarg == argv[optind - 1];
    switch (c) {
      case kShortHelp:
      case kHelp:
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case kSaveDir:
        if (!set_once("save-dir", optarg, separate, &save_dir_seen, &options.save_dir, error)) {
          return std::nullopt;
        }
        break;
      case kKeepRecords:
        if (!set_once("keep-records", optarg, separate, &keep_dir_seen, &options.keep_dir, error)) {
          return std::nullopt;
        }
        break;
      case kRun:
        if (!set_once("run", optarg, separate, &run_seen, &options.run, error)) return std::nullopt;
        break;
      case kAppend:
        options.append = true;
        break;
      case kRecord:
        if (!set_once("record", optarg, separate, &record_seen, &record_text, error)) {
          return std::nullopt;
        }
        // Starting the range at 1 keeps 0 free to mean that --record was not given, which the
        // checks after the loop rely on.
        if (!cli::whole_number(record_text, 1, INT64_MAX, &options.run_record)) {
          *error = "--record: " + record_text + " is not a record number, 1 or more";
          return std::nullopt;
        }
        break;
      case kSampleInterval: {
        if (!set_once("sample-interval", optarg, separate, &interval_seen, &interval_text, error)) {
          return std::nullopt;
        }
        const std::optional<double> seconds = records::parse_sample_interval(interval_text);
        if (!seconds) {
          *error = "--sample-interval: " + interval_text +
                   " is not a time such as 1us or 250ns (s, ms, us, ns, ps)";
          return std::nullopt;
        }
        options.sample_interval_s = *seconds;
        break;
      }
      case ':':
        *error = std::string(argv[optind - 1]) + " needs a value";
        return std::nullopt;
      // getopt's '?' ends here: an unknown option, an ambiguous abbreviation, or a value given to
      // an option that takes none, as in "--append=x".
      default:
        *error = cli::refused(optopt, argv[optind - 1], kLongOptions);
        return std::nullopt;
    }
  }
  // GNU getopt by default moves operands behind the options, so "a.rec --save-dir out" also leaves
  // a.rec at optind. One operand is taken; a second is refused.
  if (optind < argc) options.record = argv[optind++];
  if (optind < argc) {
    *error = cli::unexpected_argument(argv[optind]);
    return std::nullopt;
  }
  // Checks between options wait until the scan is over, since "--append --run a.h5" is as good as
  // the other order.
  if (options.append && options.run.empty()) {
    *error = "--append adds to the --run file, and there is no --run";
    return std::nullopt;
  }
  if (options.run_record > 0 && options.record.empty()) {
    *error = "--record picks a record of a run, and there is no RUN.h5";
    return std::nullopt;
  }
  return options;
}

// The runs are opened last, so a bad folder or an unreadable record is refused before any run is
// touched.
std::optional<SessionOptions> session_options(const WindowOptions& options, std::string* error) {
  SessionOptions session;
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
  session.run_file = options.run;
  session.append_run = options.append;
  // Kept outside the session, and set before the runs are opened. The value stays even when a
  // later step refuses; without the option it becomes 0.
  readout_sample_interval_s = options.sample_interval_s;
  // A run is only noted here, by path and record number (0 for the last), whereas a plain record
  // file is read at once. A record number with a plain file is refused.
  if (!options.record.empty() && runs::looks_like_hdf5(options.record)) {
    session.step_file = options.record;
    session.step_record = options.run_record;
  } else if (!options.record.empty() && options.run_record > 0) {
    *error = "--record picks a record of a run, and " + options.record + " is not one";
    return std::nullopt;
  } else if (!options.record.empty()) {
    std::string why;
    session.start_record = records::read_record_file(options.record, &why);
    if (!session.start_record) {
      *error = options.record + ": " + why;
      return std::nullopt;
    }
  }
  bool cannot_write = false;
  *error = open_session_runs(&session, &cannot_write);
  // An empty text means success, so *error is also empty whenever a session is returned.
  if (!error->empty()) return std::nullopt;
  return session;
}

std::string window_usage(const std::string& program, bool real_card) {
  std::string usage = "Usage: " + program + " [options] [RECORD]\n";
  usage += real_card ? "Shows the transient recorder's record as a 3-D time-frequency chart,\n"
                       "read from the real interface card.\n"
                     : "Shows the transient recorder's record as a 3-D time-frequency chart,\n"
                       "read from the simulated crate.\n";
  usage +=
      "\n"
      "  RECORD               a record file (.rec) shown at start instead of the test signal,\n"
      "                       or a run file (RUN.h5) whose last record is shown: Page Up,\n"
      "                       Page Down, Home and End step through it\n"
      "  --record K           the run's record K (from 1) shown at start\n"
      "  --save-dir DIR       where \"s\" saves the record and the picture (default: the\n"
      "                       working folder)\n"
      "  --keep-records DIR   every completed readout saved at once as a record file in DIR\n"
      "  --run FILE.h5        every completed readout added to the run file FILE.h5 before\n"
      "                       it is drawn; an existing file is refused unless --append\n"
      "  --append             add to an existing run, when its source and interval match\n"
      "  --sample-interval T  the recorder's sample interval (1us, 250ns ...), kept with\n"
      "                       each record\n"
      "  -h, --help           this text\n"
      "  --version            the version\n"
      "\n"
      "Keys of the command loop: r read a record, c read records continuously (a key stops\n"
      "after the record being read, Esc at once), s save the record and the picture, p draw\n"
      "the chart, x y z rotate, m pan, up/down scale, q quit; with a run open, Page Up,\n"
      "Page Down, Home and End step through it.\n"
      "\n"
      "Exit statuses:\n"
      "  0  after q\n"
      "  1  the graphics screen could not be opened\n"
      "  2  a bad command line, or a record file or a run refused\n"
      "  3  an index outside a record (the program's own fault)\n";
  // These lines continue the list of exit statuses, so that list has to stay at the end of the
  // common text.
  if (real_card) {
    usage +=
        "  4  the card's ports were refused\n"
        "  5  the privilege could not be given up\n";
  }
  return usage;
}

std::string window_version(const std::string& program) {
  return program + " " + CAMVIEW_VERSION + "\n";
}

// *status is written only when nothing is returned. A refusal comes before help: "--help --run"
// reports the missing value and prints no usage.
std::optional<WindowOptions> take_command_line(const std::string& program, bool real_card, int argc,
                                               char* const* argv, int* status) {
  std::string error;
  std::optional<WindowOptions> options = parse_window_options(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), error.c_str(),
                 program.c_str());
    *status = kExitBadArguments;
    return std::nullopt;
  }
  // With both given, help is printed and the version is not.
  if (options->help || options->version) {
    // The chosen string is a temporary that lives until fputs returns, so its c_str() must not be
    // kept in a variable.
    std::fputs((options->help ? window_usage(program, real_card) : window_version(program)).c_str(),
               stdout);
    *status = kExitOk;
    return std::nullopt;
  }
  return options;
}

// Expects options that take_command_line returned. No hint at --help here, because the command
// line itself was well formed. *status is left alone on success.
std::optional<SessionOptions> take_session(const std::string& program, const WindowOptions& options,
                                           int* status) {
  std::string error;
  std::optional<SessionOptions> session = session_options(options, &error);
  if (!session) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    *status = kExitBadArguments;
  }
  return session;
}

}  // namespace sdl_window
