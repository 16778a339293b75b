#pragma once
// The command line of camview, camview-hw, camview-render and camview-serve: one parser over getopt_long
// and the option table (cli/option_table.h), and what a program does with what it finds
// before it runs. Parsing reads no file and writes nothing.

#include <optional>
#include <string>

#include "app/program_state.h"
#include "app/session.h"
#include "cli/bench_choice.h"
#include "cli/options.h"
#include "cli/request.h"

namespace cli {

// The options `program` takes from its arguments, or nothing with *error saying what is
// wrong (exit status 2). The arguments stay in their order.
std::optional<Options> parse_command_line(Program program, int argc, const char* const* argv,
                                          std::string* error);

// The whole of a command line before anything runs: --help and --version written on
// standard output, a refusal as "NAME: reason" and a pointer to --help on standard error.
// Nothing when the program should end with *status; otherwise the options. `name` is the
// program's name in what it writes.
std::optional<Options> take_command_line(Program program, const std::string& name, int argc,
                                         const char* const* argv, int* status);

// request_of, a refusal written as "NAME: reason" and a pointer to --help with *status set.
std::optional<Request> take_request(Program program, const std::string& name,
                                    const Options& options, int* status);

// The session the options ask for when they ask for a picture, checked before the run: the
// folders are folders, the record file is read, and the runs are opened or begun (see
// app/session_runs.h) in `s`. Nothing, with *error, when one is not (exit status 2). A run
// keeps the simulated crate's settings of the options, or `served` (those of the crate's
// server) when given.
std::optional<SessionOptions> session_of(::ProgramState& s, const Options& options,
                                         const Request& request, std::string* error,
                                         const SimSettings* served = nullptr);

// session_of, a refusal written as "NAME: reason" with *status set. Without a request, that
// of a window, which always shows a picture.
std::optional<SessionOptions> take_session(::ProgramState& s, const std::string& name,
                                           const Options& options, const Request& request,
                                           int* status, const SimSettings* served = nullptr);
std::optional<SessionOptions> take_session(::ProgramState& s, const std::string& name,
                                           const Options& options, int* status,
                                           const SimSettings* served = nullptr);

// A refusal before the run, on standard error, and the bad-arguments status: of the
// command line as "NAME: reason" and a pointer to --help; of an input file it names (a
// record, codes, a key script) or a folder as "NAME: reason" alone.
int refuse(const std::string& name, const std::string& reason);
int refuse_input(const std::string& name, const std::string& reason);

}  // namespace cli
