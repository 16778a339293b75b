/*
 * Tabulates many records in one pass, with a figure of the whole run when one is asked for. The
 * records are settled before the outputs are opened, so refused input creates no temporary file.
 * One call of table_run then fills the tables, the figure is drawn from the amplitudes kept during
 * it, and the outputs are committed last. A return before that point destroys the uncommitted
 * outputs, which leaves their targets as they were.
 */
#include "headless/render_run.h"

#include <csignal>
#include <cstdio>

#include "cli/command_line.h"
#include "headless/render_outputs.h"
#include "reading/table_records.h"
#include "report/run_figure.h"
#include "run_table/run_table.h"
#include "state/exit_status.h"

namespace headless {

namespace {

int stopped(const std::string& name, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
  return status;
}

}  // namespace

int render_run(const std::string& name, const cli::Options& options, const cli::Request& request) {
  std::string error;
  const auto records = reading::tabled_records(options, request, &error);
  if (!records) return cli::refuse_input(name, error);

  // With the signal ignored, a write past the file size limit fails with an error that can be
  // reported; the default action would end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  RenderOutputs outputs;
  if (!outputs.open(options, &error)) return stopped(name, error, kExitOutputFailed);
  run_table::TableOutputs tables;
  tables.bars_csv = outputs.file(&cli::Options::bars_csv);
  tables.samples_csv = outputs.file(&cli::Options::csv);
  tables.bars_h5 = outputs.file(&cli::Options::bars_h5);
  // An open output with no temporary path is taken as something other than a regular file and
  // refused before the tables are begun.
  if (tables.bars_h5 != nullptr && tables.bars_h5->temporary_path().empty()) {
    return stopped(name, "cannot write " + options.bars_h5 + ": HDF5 needs a regular file",
                   kExitOutputFailed);
  }
  files::OutputFile* figure = outputs.file(&cli::Options::report);
  run_table::KeptAmplitudes kept;
  // Amplitudes are collected only for the figure, the one place below that reads them.
  if (figure != nullptr) tables.kept = &kept;
  run_table::TableSettings settings;
  settings.jobs = options.jobs.value_or(reading::default_jobs());
  settings.skip_bad = options.skip_bad;
  settings.progress = ::isatty(STDERR_FILENO) == 1;
  settings.source = reading::source_name(options, *records);
  const run_table::TableEnd end =
      run_table::table_run(*records, tables, settings, [&name, &settings](const std::string& why) {
        // On a terminal the progress bar's line is cleared first; the bar comes back next time.
        std::fprintf(stderr, "%s%s: %s; left out\n", settings.progress ? "\r\033[K" : "",
                     name.c_str(), why.c_str());
      });
  // The exit status tells a refused record from an output that failed.
  if (!end.error.empty()) {
    return stopped(name, end.error, end.record_refused ? kExitBadArguments : kExitOutputFailed);
  }
  if (figure != nullptr) {
    const report::RunAmplitudes run = kept.figure(settings.source);
    if (!report::write_run_figure(*figure, *options.report_format, run, options.run_figure,
                                  &error)) {
      // An empty error means the reason lies with the output file, so its own message is given.
      return stopped(name, error.empty() ? figure->error() : error, kExitOutputFailed);
    }
  }
  if (!outputs.finish_as_written(&error)) return stopped(name, error, kExitOutputFailed);
  return kExitOk;
}

}  // namespace headless
