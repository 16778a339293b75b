#include "app/session_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/run_monitor.h"
#include "app/session.h"
#include "app/shown_record.h"
#include "chart/redraw.h"
#include "files/output_file.h"
#include "records/record_header.h"
#include "runs/run_file.h"
#include "runs/run_watch.h"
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
// The run asked for, while it has no record: its file is made with the first, so that a
// session that takes none leaves nothing behind.
struct RunToBegin {
  std::string path;
  runs::Existing existing = runs::Existing::kRefuse;
  double sample_interval_s = 0;
  runs::RunNotes notes;
};
std::optional<RunToBegin> to_begin;
std::unique_ptr<runs::RunFile> opened;   // a run opened to show, when not the one written
// The record of the stepped run shown, from 0; none when the record shown is not one of it.
std::optional<std::int64_t> position;

// Following the stepped run: its writes, when another program makes them, and whether one
// was seen that has not been looked at yet, held back since a picture was shown lately.
struct Follow {
  bool on = false;
  std::unique_ptr<runs::RunWatch> watch;
  bool pending = false;
  std::chrono::steady_clock::time_point shown{};
};
Follow follow;

runs::RunFile* stepped() {
  return opened ? opened.get() : written.get();
}

// Follows the stepped run from now on. A run another program writes is watched for its
// writes; false, with *error, when it cannot be (the run written here needs no watch: its
// readouts show themselves).
bool start_following(std::string* error) {
  follow.on = true;
  follow.pending = false;
  if (opened && !follow.watch) {
    auto watch = std::make_unique<runs::RunWatch>();
    if (!watch->watch(opened->path(), error)) return false;
    follow.watch = std::move(watch);
  }
  return true;
}

void say(const std::string& line) {
  console_write(("\n" + line).c_str());
}

// Why a run cannot be made at `path` later, when its folder is missing or may not be
// written; empty when it may be.
std::string why_not_writable(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0) return "";
  return "cannot write " + path + ": " + std::strerror(errno);
}

bool begin_run(std::string* error) {
  const RunToBegin run = std::move(*to_begin);
  to_begin.reset();
  written = std::make_unique<runs::RunFile>();
  if (written->create(run.path, readout_source, run.sample_interval_s, run.existing, error,
                      run.notes)) {
    return true;
  }
  written.reset();
  return false;
}

}  // namespace

std::string open_session_runs(SessionOptions* options) {
  close_session_runs();
  std::string error;
  if (!options->run_file.empty()) {
    // A file size limit then fails the write, which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    to_begin = RunToBegin{options->run_file,
                          options->append_run ? runs::Existing::kAppend : runs::Existing::kRefuse,
                          options->sample_interval_s,
                          {options->note, {}, {}}};
    if (readout_source == RecordSource::kSimulatedBench) {
      to_begin->notes.sim_signal = options->sim_signal;
      to_begin->notes.sim_seed = options->sim_seed;
    }
    // A run that exists is checked, and held, now: the user hears at once that it may not be
    // added to. A new one is made at its first record.
    struct stat status {};
    if (::lstat(options->run_file.c_str(), &status) == 0) {
      if (!begin_run(&error)) return error;
    } else if (error = why_not_writable(options->run_file); !error.empty()) {
      to_begin.reset();
      return error;
    }
  }
  if (!options->step_file.empty() &&
      !(!options->run_file.empty() && files::same_output(options->step_file, options->run_file))) {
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
  // An empty run followed shows its first record as it lands.
  if (options->follow && !start_following(&error)) {
    close_session_runs();
    return error;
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
  follow = {};
  opened.reset();
  to_begin.reset();
  if (written && !written->close(&error)) note_failed_save();
  written.reset();
  return error;
}

void leave_run_position() {
  position.reset();
  follow.on = false;
}

bool add_readout_to_run(bool announce) {
  // The record shown is the readout's now: one of the stepped run only once added to it.
  position.reset();
  follow.on = false;
  const std::optional<records::Record> record = records::shown_record();
  if (!record) return true;
  std::string error;
  if ((to_begin && !begin_run(&error)) ||
      (written && written->writing() && !written->append(*record, &error))) {
    monitor_failure_said(error);
    say(error);
    note_failed_save();
    return false;
  }
  if (!written || !written->writing()) return true;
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

namespace {

// Shows record k of the run, cut to its records; says which it is when `announce` is set.
void show_run_record(runs::RunFile* run, std::int64_t k, bool announce) {
  const std::int64_t count = run->count();
  if (count == 0) return;
  if (k < 0) k = 0;
  if (k > count - 1) k = count - 1;
  records::Record record;
  std::string error;
  if (!run->read(k, &record, &error)) {
    say(error);
    return;
  }
  records::show_record(record);
  position = k;
  redraw();
  monitor_run_shown();
  if (announce) say(run_position());
}

runs::RunFile* open_run() {
  runs::RunFile* run = stepped();
  return run && run->is_open() ? run : nullptr;
}

}  // namespace

bool step_through_run(uint8_t key) {
  runs::RunFile* run = open_run();
  if (!run) return false;
  if (key != kHome && key != kPageUp && key != kEnd && key != kPageDown) return false;
  follow.on = false;
  const std::int64_t count = run->count();
  // From a record that is not one of the run, a step back goes to the last.
  const std::int64_t from = position.value_or(count);
  std::int64_t k = from;
  if (key == kHome) k = 0;
  if (key == kEnd) k = count - 1;
  if (key == kPageUp) k = from - 1;
  if (key == kPageDown) k = from + 1;
  show_run_record(run, k, true);
  return true;
}

bool step_to_run_record(std::int64_t k) {
  runs::RunFile* run = open_run();
  if (!run) return false;
  follow.on = false;
  show_run_record(run, k, true);
  return true;
}

bool step_run_by(std::int64_t delta) {
  runs::RunFile* run = open_run();
  if (!run) return false;
  follow.on = false;
  const std::int64_t count = run->count();
  const std::int64_t from = position.value_or(count);
  show_run_record(run, from + delta, true);
  return true;
}

bool follow_run() {
  runs::RunFile* run = open_run();
  if (!run) return false;
  // Without the notification the newest record is still shown now, as End shows it.
  if (std::string error; !start_following(&error)) say(error);
  follow.shown = std::chrono::steady_clock::now();
  show_run_record(run, run->count() - 1, false);
  monitor_run_shown();
  return true;
}

bool following_run() {
  return follow.on;
}

void stop_following() {
  follow.on = false;
}

int follow_descriptor() {
  return follow.on && follow.watch ? follow.watch->fd() : -1;
}

namespace {

std::chrono::steady_clock::duration picture_interval(int pictures_per_second) {
  return std::chrono::microseconds(1'000'000 /
                                   (pictures_per_second > 0 ? pictures_per_second : 60));
}

}  // namespace

int follow_wait_ms(int pictures_per_second) {
  if (!follow.on || !follow.pending) return -1;
  const auto left =
      follow.shown + picture_interval(pictures_per_second) - std::chrono::steady_clock::now();
  // Rounded up, so that the wait does not end just before the picture may be shown.
  return std::max<int>(0, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

bool follow_step(int pictures_per_second) {
  runs::RunFile* run = open_run();
  if (!follow.on || !run) return false;
  if (follow.watch && follow.watch->take_changes()) follow.pending = true;
  if (!follow.pending) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < follow.shown + picture_interval(pictures_per_second)) return false;
  follow.pending = false;
  const std::int64_t count = run->count();
  if (count == 0 || position == count - 1) return false;
  follow.shown = now;
  show_run_record(run, count - 1, false);
  return true;
}

WrittenRun written_run() {
  if (written) return {written->path(), written->count(), written->writing()};
  if (to_begin) return {to_begin->path, 0, true};
  return {};
}

RunPlace run_place() {
  runs::RunFile* run = open_run();
  if (!run) return {};
  return {run->path(), position ? *position + 1 : 0, run->count(), run->facts().sample_interval_s};
}

bool read_run_times(std::int64_t first, std::int64_t most, std::vector<std::int64_t>* times) {
  runs::RunFile* run = open_run();
  if (!run) return false;
  std::string error;
  return run->read_times(first, most, times, &error);
}

std::string run_position() {
  runs::RunFile* run = stepped();
  if (!run || !position) return "";
  return "Record " + std::to_string(*position + 1) + " of " + std::to_string(run->count()) +
         ", read " + records::read_time(record_info);
}
