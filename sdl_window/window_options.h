#pragma once
// The command line of the window programs, camview and camview-hw: where "s" saves, which
// folder keeps every readout, and a record file to show at start.

#include <cstdint>
#include <optional>
#include <string>

#include "app/session.h"

namespace sdl_window {

struct WindowOptions {
  bool help = false;
  bool version = false;
  std::string save_dir = ".";  // the working folder unless --save-dir
  std::string keep_dir;
  std::string record;  // a record file or run shown at start; empty: the test signal
  // Every completed readout added to this run file; an existing one only with --append.
  std::string run;
  bool append = false;
  std::int64_t run_record = 0;   // --record: of the run shown, from 1; 0: the last
  double sample_interval_s = 0;  // --sample-interval, in seconds; 0: not given
};

// The options, or nothing with *error saying what is wrong (exit status 2).
std::optional<WindowOptions> parse_window_options(int argc, char* const* argv, std::string* error);

// The session the options ask for, the record file read and the runs opened: nothing, with
// *error, when a folder is not one or the record file or a run is refused (exit status 2).
std::optional<SessionOptions> session_options(const WindowOptions& options, std::string* error);

// --help for `program`; camview-hw adds the exit statuses of its own.
std::string window_usage(const std::string& program, bool real_card);
std::string window_version(const std::string& program);

// The whole of a window program's command line before the screen opens: --help and
// --version printed, a refusal written as "program: reason" with a hint. Nothing when the
// program should end with *status; otherwise the parsed options.
std::optional<WindowOptions> take_command_line(const std::string& program, bool real_card, int argc,
                                               char* const* argv, int* status);

// session_options, a refusal written as "program: reason" with *status set.
std::optional<SessionOptions> take_session(const std::string& program, const WindowOptions& options,
                                           int* status);

}  // namespace sdl_window
