#include "headless/render_run.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/command_line.h"
#include "cli/option_table.h"
#include "headless/render_outputs.h"
#include "report/run_figure.h"
#include "run_table/run_table.h"
#include "state/exit_status.h"

namespace headless {

namespace {

// Every CPU the program may run on (taskset narrows it).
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

// A run file and the range asked of it, or record files and folders.
std::unique_ptr<run_table::RecordSequence> run_records(const cli::Options& options,
                                                       std::string* error) {
  if (run_table::is_run_file(options.record)) {
    if (!options.more_records.empty()) {
      *error = "one run file at a time: " + options.more_records.front() + " is one too many";
      return nullptr;
    }
    return run_table::run_records(options.record, {options.record_first, options.record_last},
                                  error);
  }
  if (options.record_first || options.record_last) {
    *error = "--record picks records of a run file, and " + options.record + " is none";
    return nullptr;
  }
  std::vector<std::string> inputs{options.record};
  inputs.insert(inputs.end(), options.more_records.begin(), options.more_records.end());
  return run_table::record_files(inputs, error);
}

int stopped(const std::string& name, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
  return status;
}

}  // namespace

bool tables_a_run(const cli::Options& options) {
  std::error_code failure;
  // A run file is tabled whole when only tables or a figure are asked of it; with a picture
  // asked for, or nothing, it shows one of its records.
  const bool picture = !options.png.empty() || !options.svg.empty() || !options.trace.empty() ||
                       !options.port_log.empty() || !options.keys.empty() ||
                       !options.keys_file.empty();
  const bool tables = !options.bars_csv.empty() || !options.csv.empty() || !options.report.empty();
  return cli::asks_for_tables(options) ||
         (!options.record.empty() && std::filesystem::is_directory(options.record, failure)) ||
         (!options.record.empty() && !options.record_first && tables && !picture &&
          run_table::is_run_file(options.record));
}

int render_run(const std::string& name, const cli::Options& options) {
  std::string error;
  if (!cli::tables_agree(options, &error)) return cli::refuse(name, error);
  const auto records = run_records(options, &error);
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
    const std::string title = std::to_string(kept.read_at.size()) + " records of " +
                              (options.more_records.empty() ? options.record : "record files");
    const report::RunAmplitudes run{title, bar_layout(), kept.volts, kept.read_at};
    if (!report::write_run_figure(*figure, *options.report_format, run,
                                  report::RunTime::kSecondsFromStart, &error)) {
      return stopped(name, error.empty() ? figure->error() : error, kExitOutputFailed);
    }
  }
  if (!outputs.finish_as_written(&error)) return stopped(name, error, kExitOutputFailed);
  return kExitOk;
}

}  // namespace headless
