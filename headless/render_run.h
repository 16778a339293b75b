#pragma once
// camview-render over many records: the tables of every record, in place of a picture.

#include <memory>
#include <string>

#include "cli/options.h"
#include "cli/request.h"

namespace headless {

// Writes the tables the options ask for (a request for tables) and returns the exit status;
// `name` is the program's name in its messages.
int render_run(const std::string& name, const cli::Options& options, const cli::Request& request);

}  // namespace headless
