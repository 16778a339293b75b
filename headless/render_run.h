#pragma once
// camview-render over many records: the tables of every record, in place of a picture.

#include <string>

#include "cli/options.h"

namespace headless {

// Whether the options ask for the tables of many records: by an option only those take, or
// by naming a folder, or a run file with no one record picked and tables or a figure asked
// of it, but no picture.
bool tables_a_run(const cli::Options& options);

// Writes the tables the options ask for and returns the exit status; `name` is the
// program's name in its messages.
int render_run(const std::string& name, const cli::Options& options);

}  // namespace headless
