#include "reading/table_records.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/request.h"
#include "run_table/record_sequence.h"

namespace reading {

int usable_cpus() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

// The threads when none are asked for: the CPUs the program may use, at most
// kMostDefaultJobs. The rows are taken in order, so a thread that the system sets aside
// for other work holds up all the others: on a machine that others keep busy, every CPU
// (15 here) took about twice the time of 8, and more threads only add memory.
constexpr int kMostDefaultJobs = 8;

int default_jobs() {
  return std::min(usable_cpus(), kMostDefaultJobs);
}

namespace {

// The runs among the inputs, folders of runs opened up; the first input that is neither a
// run nor a folder of them (none: every input is) into *other. False, with *error, when a
// folder cannot be listed.
bool runs_among(const std::vector<std::string>& inputs, std::vector<std::string>* runs,
                std::string* other, std::string* error) {
  for (const std::string& input : inputs) {
    const cli::Input kind = cli::look_at_input(input);
    if (kind == cli::Input::kRunFile) {
      runs->push_back(input);
      continue;
    }
    const size_t before = runs->size();
    if (kind == cli::Input::kFolder && !run_table::runs_in_folder(input, runs, error)) return false;
    if (runs->size() == before && other->empty()) *other = input;
  }
  return true;
}

}  // namespace

std::unique_ptr<run_table::RecordSequence> tabled_records(const cli::Options& options,
                                                          const cli::Request& request,
                                                          std::string* error,
                                                          run_table::Unopened* unopened) {
  const bool ranged = options.record_first || options.record_last;
  if (request.input == cli::Input::kRunFile && options.more_records.empty()) {
    return run_table::run_records(options.record, {options.record_first, options.record_last},
                                  error, unopened);
  }
  std::vector<std::string> inputs{options.record};
  inputs.insert(inputs.end(), options.more_records.begin(), options.more_records.end());
  std::vector<std::string> runs;
  std::string other;
  if (!runs_among(inputs, &runs, &other, error)) return nullptr;
  if (!runs.empty() && !other.empty()) {
    *error = "runs and record files are tabled apart: " + other + " holds no run, and " +
             runs.front() + " is one";
    return nullptr;
  }
  if (ranged) {
    *error = runs.empty() ? "--record picks records of a run file, and " + options.record +
                                " is none"
                          : "--record picks records of one run file, and " +
                                std::to_string(runs.size()) + " runs are given";
    return nullptr;
  }
  if (!runs.empty()) return run_table::run_series(runs, error, unopened);
  return run_table::record_files(inputs, error);
}

std::string source_name(const cli::Options& options, const run_table::RecordSequence& records) {
  if (!options.more_records.empty()) {
    return records.names_runs() ? "the runs given" : "the record files given";
  }
  std::filesystem::path named(options.record);
  if (named.filename().empty()) named = named.parent_path();
  const std::string name = named.filename().string();
  return name.empty() ? options.record : name;
}

}  // namespace reading
