#include "app/session_runs.h"

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/session.h"
#include "app/shown_record.h"
#include "chart/redraw.h"
#include "files/output_file.h"
#include "records/record_header.h"
#include "runs/run_file.h"
#include "screen/graphics.h"
#include "state/key_bytes.h"
#include "state/state.h"

namespace {

// The second bytes of the extended keys that step through a run.
using key::kEnd;
using key::kHome;
using key::kPageDown;
using key::kPageUp;

std::unique_ptr<runs::RunFile> written;  // readouts go here
std::unique_ptr<runs::RunFile> opened;   // a run opened to show, when not the one written
// The record of the stepped run shown, from 0; none when the record shown is not one of it.
std::optional<std::int64_t> position;

runs::RunFile* stepped() {
  return opened ? opened.get() : written.get();
}

void say(const std::string& line) {
  console_write(("\n" + line).c_str());
}

}  // namespace

std::string open_session_runs(SessionOptions* options) {
  close_session_runs();
  std::string error;
  if (!options->run_file.empty()) {
    // A file size limit then fails the write, which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    written = std::make_unique<runs::RunFile>();
    const runs::Existing existing =
        options->append_run ? runs::Existing::kAppend : runs::Existing::kRefuse;
    runs::RunNotes notes{options->note, {}, {}};
    if (readout_source == RecordSource::kSimulatedBench) {
      notes.sim_signal = options->sim_signal;
      notes.sim_seed = options->sim_seed;
    }
    if (!written->create(options->run_file, readout_source, readout_sample_interval_s, existing,
                         &error, notes)) {
      written.reset();
      return error;
    }
  }
  if (!options->step_file.empty() &&
      !(written && files::same_output(options->step_file, options->run_file))) {
    opened = std::make_unique<runs::RunFile>();
    if (!opened->open(options->step_file, &error)) {
      close_session_runs();
      return error;
    }
  }
  runs::RunFile* run = stepped();
  if (!run || options->step_file.empty()) return "";
  const std::int64_t count = run->count();
  if (options->step_record > count || (options->step_record < 0)) {
    const std::string why = run->path() + " has " + std::to_string(count) +
                            " records: there is no record " + std::to_string(options->step_record);
    close_session_runs();
    return why;
  }
  if (count == 0) return "";
  const std::int64_t k = options->step_record > 0 ? options->step_record - 1 : count - 1;
  records::Record record;
  if (!run->read(k, &record, &error)) {
    close_session_runs();
    return error;
  }
  options->start_record = std::move(record);
  position = k;
  return "";
}

std::string close_session_runs() {
  std::string error;
  position.reset();
  opened.reset();
  if (written && !written->close(&error)) note_failed_save();
  written.reset();
  return error;
}

void leave_run_position() {
  position.reset();
}

bool add_readout_to_run(bool announce) {
  // The record shown is the readout's now: one of the stepped run only once added to it.
  position.reset();
  if (!written || !written->writing()) return true;
  const std::optional<records::Record> record = records::shown_record();
  if (!record) return true;
  std::string error;
  if (!written->append(*record, &error)) {
    say(error);
    note_failed_save();
    return false;
  }
  if (stepped() == written.get()) position = written->count() - 1;
  // The record shown is now one of the run's, and a save of it says so.
  record_info.run_file = std::filesystem::path(written->path()).filename().string();
  record_info.run_record = written->count();
  if (announce) {
    say("Added to " + written->path() + " as record " + std::to_string(written->count()) +
        ", read " + records::read_time(record_info));
  }
  return true;
}

bool step_through_run(uint8_t key) {
  runs::RunFile* run = stepped();
  if (!run || !run->is_open()) return false;
  if (key != kHome && key != kPageUp && key != kEnd && key != kPageDown) return false;
  const std::int64_t count = run->count();
  if (count == 0) return true;
  // From a record that is not one of the run, a step back goes to the last.
  const std::int64_t from = position.value_or(count);
  std::int64_t k = from;
  if (key == kHome) k = 0;
  if (key == kEnd) k = count - 1;
  if (key == kPageUp) k = from - 1;
  if (key == kPageDown) k = from + 1;
  if (k < 0) k = 0;
  if (k > count - 1) k = count - 1;
  records::Record record;
  std::string error;
  if (!run->read(k, &record, &error)) {
    say(error);
    return true;
  }
  records::show_record(record);
  position = k;
  redraw();
  say(run_position());
  return true;
}

std::string run_position() {
  runs::RunFile* run = stepped();
  if (!run || !position) return "";
  return "Record " + std::to_string(*position + 1) + " of " + std::to_string(run->count()) +
         ", read " + records::read_time(record_info);
}
