/*
 * Turns parsed options into one Request: a picture, or the tables of many records. The record's
 * name is classified first, since a folder or a run file can ask for tables without an option that
 * only they take. When tables are chosen, their rules are checked before the request is returned,
 * so a refused line yields no request and fills *error. The file system is looked at here, but no
 * record is read into the result.
 */
#include "cli/request.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "runs/run_file.h"

namespace cli {

namespace {

// --csv, --bars-csv and --report do not count here, as they do not settle the matter alone. jobs
// counts by being given, whatever its number.
bool asks_for_tables(const Options& options) {
  return !options.more_records.empty() || !options.bars_h5.empty() || options.jobs ||
         options.skip_bad || options.record_range;
}

bool asks_for_a_picture(const Options& options) {
  return !options.png.empty() || !options.svg.empty() || !options.trace.empty() ||
         !options.port_log.empty() || !options.keys.empty() || !options.keys_file.empty();
}

// The rules of those tables: their outputs and their own options alone, and some records.
bool tables_agree(const Options& options, std::string* error) {
  // The first option given in this order is the one named: --png with --trace reports --png. A
  // bound or duration of 0 counts as not given.
  const std::pair<const char*, bool> for_one_record[] = {
      {"--keys", !options.keys.empty()},
      {"--keys-file", !options.keys_file.empty()},
      {"--png", !options.png.empty()},
      {"--svg", !options.svg.empty()},
      {"--trace", !options.trace.empty()},
      {"--port-log", !options.port_log.empty()},
      {"--codes", !options.codes.empty()},
      {"--fault", !options.faults.empty()},
      {"--wait-limit", options.wait_limit_ms.has_value()},
      {"--keep-records", !options.keep_dir.empty()},
      {"--records", options.record_bound != 0},
      {"--duration", options.duration_ns != 0},
  };
  for (const auto& [name, given] : for_one_record) {
    if (given) {
      *error = std::string(name) + " is for one record, and the tables of many are asked for";
      return false;
    }
  }
  if (options.record.empty()) {
    *error = "the tables of many records need the records: files, folders or a run file";
    return false;
  }
  // A folder alone, or --jobs alone with a record, gets this far and is refused here.
  if (!asks_for_a_table(options)) {
    *error =
        "the tables of many records are --bars-csv, --csv and --bars-h5, and their figure "
        "--report: none is given";
    return false;
  }
  if (!options.report.empty() && options.figure_panels_given && options.figure_parts.chart) {
    *error =
        "--figure-panels c is a record's 3-D chart, and the figure of many records has panels a "
        "(the heat maps) and b (the mean amplitudes)";
    return false;
  }
  if (options.bars_h5 == "-") {
    *error = "--bars-h5 writes a file, not standard output";
    return false;
  }
  return true;
}

}  // namespace

bool asks_for_a_table(const Options& options) {
  // The tables of many records, and their figure.
  for (std::string Options::*output :
       {&Options::bars_csv, &Options::csv, &Options::bars_h5, &Options::report}) {
    if (!(options.*output).empty()) return true;
  }
  return false;
}

Input look_at_input(const std::string& record) {
  if (record.empty()) return Input::kNone;
  if (record == "-") return Input::kStandardInput;
  struct stat status {};
  if (::stat(record.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return Input::kFolder;
  // A run is told from a record file by its signature; one that cannot be read, by its name,
  // so that its reader says why.
  if (runs::looks_like_hdf5(record)) return Input::kRunFile;
  // A missing file fails this test too: an absent name that is_run_name accepts becomes kRunFile,
  // while a readable file without the signature stays kRecordFile whatever its name.
  const bool unreadable = ::access(record.c_str(), R_OK) != 0;
  return unreadable && runs::is_run_name(record) ? Input::kRunFile : Input::kRecordFile;
}

std::optional<Request> request_of(Program program, const Options& options, std::string* error) {
  Request request;
  request.input = look_at_input(options.record);
  if (program != kRender) return request;  // the windows show one record at a time
  // A run file with --csv gives tables; adding --png makes it a picture; adding --jobs 2 as well
  // makes it tables again, and tables_agree then refuses --png.
  const bool tables = asks_for_tables(options) || request.input == Input::kFolder ||
                      (request.input == Input::kRunFile && !options.record_first &&
                       asks_for_a_table(options) && !asks_for_a_picture(options));
  if (!tables) return request;
  if (!tables_agree(options, error)) return std::nullopt;
  request.work = Work::kTables;
  return request;
}

}  // namespace cli
