#pragma once
// The command line of the window programs, camview and camview-hw: where "s" saves, which
// folder keeps every readout, and a record file to show at start.

#include <optional>
#include <string>

#include "app/session.h"

namespace sdl_window {

struct WindowOptions {
  bool help = false;
  bool version = false;
  std::string save_dir = ".";  // the working folder unless --save-dir
  std::string keep_dir;
  std::string record;  // a record file shown at start; empty: the test signal
};

// The options, or nothing with *error saying what is wrong (exit status 2).
std::optional<WindowOptions> parse_window_options(int argc, char* const* argv, std::string* error);

// The session the options ask for, the record file read: nothing, with *error, when a
// folder is not one or the record file is refused (exit status 2).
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
