#pragma once
// camview-render over many records: the tables of every record, in place of a picture.

#include <memory>
#include <string>

#include "cli/options.h"
#include "run_table/record_sequence.h"

namespace headless {

// Whether the options ask for the tables of many records: by an option only those take, or
// by naming a folder, or a run file with no one record picked and tables or a figure asked
// of it, but no picture.
bool tables_a_run(const cli::Options& options);

// The records the tables are made of: the run file the options name, within the range they
// ask of it, or the record files and folders they name. Nothing, with *error, when these
// cannot be tabled.
std::unique_ptr<run_table::RecordSequence> tabled_records(const cli::Options& options,
                                                          std::string* error);

// Every CPU the program may run on (taskset narrows it): the tables' threads by default.
int usable_cpus();

// Writes the tables the options ask for and returns the exit status; `name` is the
// program's name in its messages.
int render_run(const std::string& name, const cli::Options& options);

}  // namespace headless
