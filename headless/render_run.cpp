#include "headless/render_run.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "cli/command_line.h"
#include "headless/render_outputs.h"
#include "report/run_figure.h"
#include "run_table/run_table.h"
#include "state/exit_status.h"

namespace headless {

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

namespace {

int stopped(const std::string& name, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
  return status;
}

}  // namespace

int render_run(const std::string& name, const cli::Options& options, const cli::Request& request) {
  std::string error;
  const auto records = tabled_records(options, request, &error);
  if (!records) return cli::refuse_input(name, error);

  std::signal(SIGXFSZ, SIG_IGN);
  RenderOutputs outputs;
  if (!outputs.open(options, &error)) return stopped(name, error, kExitOutputFailed);
  run_table::TableOutputs tables;
  tables.bars_csv = outputs.file(&cli::Options::bars_csv);
  tables.samples_csv = outputs.file(&cli::Options::csv);
  tables.bars_h5 = outputs.file(&cli::Options::bars_h5);
  if (tables.bars_h5 != nullptr && tables.bars_h5->temporary_path().empty()) {
    return stopped(name, "cannot write " + options.bars_h5 + ": HDF5 needs a regular file",
                   kExitOutputFailed);
  }
  files::OutputFile* figure = outputs.file(&cli::Options::report);
  run_table::RunAmplitudes kept;
  if (figure != nullptr) tables.kept = &kept;
  run_table::TableSettings settings;
  settings.jobs = options.jobs.value_or(default_jobs());
  settings.skip_bad = options.skip_bad;
  settings.progress = ::isatty(STDERR_FILENO) == 1;
  settings.source = source_name(options, *records);
  const run_table::TableEnd end =
      run_table::table_run(*records, tables, settings, [&name, &settings](const std::string& why) {
        // On a terminal the progress bar's line is cleared first; the bar comes back next time.
        std::fprintf(stderr, "%s%s: %s; left out\n", settings.progress ? "\r\033[K" : "",
                     name.c_str(), why.c_str());
      });
  if (!end.error.empty()) {
    return stopped(name, end.error, end.record_refused ? kExitBadArguments : kExitOutputFailed);
  }
  if (figure != nullptr) {
    const report::RunAmplitudes run{.source = settings.source,
                                    .layout = bar_layout(),
                                    .volts = kept.volts,
                                    .read_at = kept.read_at,
                                    .numbers = kept.numbers,
                                    .sample_interval_s = kept.sample_interval_s,
                                    .note = kept.note};
    if (!report::write_run_figure(*figure, *options.report_format, run, options.run_figure,
                                  &error)) {
      return stopped(name, error.empty() ? figure->error() : error, kExitOutputFailed);
    }
  }
  if (!outputs.finish_as_written(&error)) return stopped(name, error, kExitOutputFailed);
  return kExitOk;
}

}  // namespace headless
