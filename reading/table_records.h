#pragma once
// The records a table is made of, as the render tool and the Python module take them from
// the command line's inputs, the name the tables give their source, and the threads the
// tables are computed on.

#include <memory>
#include <string>

#include "cli/options.h"
#include "cli/request.h"
#include "run_table/record_sequence.h"

namespace reading {

// The records the tables are made of: the run file the request names, within the range the
// options ask of it, the runs and folders of runs they name one after another, or the record
// files and folders of them. Nothing, with *error, when these cannot be tabled; then
// *unopened, where given, names a run that could not be opened.
std::unique_ptr<run_table::RecordSequence> tabled_records(
    const cli::Options& options, const cli::Request& request, std::string* error,
    run_table::Unopened* unopened = nullptr);

// The run's or the folder's own name, for the figure's title and the tables' facts.
std::string source_name(const cli::Options& options, const run_table::RecordSequence& records);

// Every CPU the program may run on (taskset narrows it).
int usable_cpus();
// The tables' threads when none are asked for: those CPUs, at most 8.
int default_jobs();

}  // namespace reading
