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

#include "app/program_state.h"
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

runs::RunFile* stepped(const ProgramState& s) {
  return s.runs.opened ? s.runs.opened.get() : s.runs.written.get();
}

// Watches the run named `path` (the one opened, or one awaited) for its writes and for what
// becomes of its name.
bool watch_name(ProgramState& s, const std::string& path, std::string* error) {
  auto watch = std::make_unique<runs::RunWatch>();
  if (!watch->watch(path, error)) return false;
  s.runs.follow.watch = std::move(watch);
  s.runs.follow.name = path;
  s.runs.follow.told.clear();
  return true;
}

// Follows the stepped run from now on. A run another program writes is watched for its
// writes; false, with *error, when it cannot be (the run written here needs no watch: its
// readouts show themselves).
bool start_following(ProgramState& s, std::string* error) {
  s.runs.follow.on = true;
  s.runs.follow.pending = false;
  if (s.runs.opened && !s.runs.follow.watch) return watch_name(s, s.runs.opened->path(), error);
  return true;
}

void say(ProgramState& s, const std::string& line) {
  console_write(s, ("\n" + line).c_str());
}

// Why a run cannot be made at `path` later, when its folder is missing or may not be
// written; empty when it may be.
std::string why_not_writable(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0) return "";
  return "cannot write " + path + ": " + std::strerror(errno);
}

bool begin_run(ProgramState& s, std::string* error) {
  const SessionRuns::RunToBegin run = std::move(*s.runs.to_begin);
  s.runs.to_begin.reset();
  s.runs.written = std::make_unique<runs::RunFile>();
  if (s.runs.written->create(run.path, s.readout_source, run.sample_interval_s, run.existing, error,
                      run.notes)) {
    return true;
  }
  s.runs.written.reset();
  return false;
}

}  // namespace

std::string open_session_runs(ProgramState& s, SessionOptions* options) {
  close_session_runs(s);
  std::string error;
  if (!options->run_file.empty()) {
    // A file size limit then fails the write, which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    s.runs.to_begin = SessionRuns::RunToBegin{options->run_file,
                          options->append_run ? runs::Existing::kAppend : runs::Existing::kRefuse,
                          options->sample_interval_s,
                          {options->note, {}, {}}};
    if (s.readout_source == RecordSource::kSimulatedBench) {
      s.runs.to_begin->notes.sim_signal = options->sim_signal;
      s.runs.to_begin->notes.sim_seed = options->sim_seed;
    }
    // A run that exists is checked, and held, now: the user hears at once that it may not be
    // added to. A new one is made at its first record.
    struct stat status {};
    if (::lstat(options->run_file.c_str(), &status) == 0) {
      if (!begin_run(s, &error)) return error;
    } else if (error = why_not_writable(options->run_file); !error.empty()) {
      s.runs.to_begin.reset();
      return error;
    }
  }
  // A run to follow that is not there yet is awaited: its name is watched until it is made.
  if (struct stat status{}; options->follow && !options->step_file.empty() &&
                            ::lstat(options->step_file.c_str(), &status) != 0 && errno == ENOENT &&
                            !files::same_output(options->step_file, options->run_file)) {
    if (!watch_name(s, options->step_file, &error)) {
      close_session_runs(s);
      return error;
    }
    s.runs.follow.on = true;
    return "";
  }
  if (!options->step_file.empty() &&
      !(!options->run_file.empty() && files::same_output(options->step_file, options->run_file))) {
    s.runs.opened = std::make_unique<runs::RunFile>();
    if (!s.runs.opened->open(options->step_file, &error)) {
      close_session_runs(s);
      return error;
    }
  }
  runs::RunFile* run = stepped(s);
  if (!run || options->step_file.empty()) return "";
  const std::int64_t count = run->count();
  if (options->step_record > count || (options->step_record < 0)) {
    const std::string why = run->path() + " has " + std::to_string(count) +
                            " records: there is no record " + std::to_string(options->step_record);
    close_session_runs(s);
    return why;
  }
  // An empty run followed shows its first record as it lands.
  if (options->follow && !start_following(s, &error)) {
    close_session_runs(s);
    return error;
  }
  if (count == 0) return "";
  const std::int64_t k = options->step_record > 0 ? options->step_record - 1 : count - 1;
  records::Record record;
  if (!run->read(k, &record, &error)) {
    close_session_runs(s);
    return error;
  }
  options->start_record = std::move(record);
  s.runs.position = k;
  return "";
}

std::string close_session_runs(ProgramState& s) {
  std::string error;
  s.runs.position.reset();
  s.runs.follow = {};
  s.runs.opened.reset();
  s.runs.to_begin.reset();
  if (s.runs.written && !s.runs.written->close(&error)) note_failed_save(s);
  s.runs.written.reset();
  return error;
}

void leave_run_position(ProgramState& s) {
  s.runs.position.reset();
  s.runs.follow.on = false;
}

bool add_readout_to_run(ProgramState& s, bool announce) {
  // The record shown is the readout's now: one of the stepped run only once added to it.
  s.runs.position.reset();
  s.runs.follow.on = false;
  const std::optional<records::Record> record = records::shown_record(s);
  if (!record) return true;
  std::string error;
  if ((s.runs.to_begin && !begin_run(s, &error)) ||
      (s.runs.written && s.runs.written->writing() && !s.runs.written->append(*record, &error))) {
    monitor_failure_said(s.monitor, error);
    say(s, error);
    note_failed_save(s);
    return false;
  }
  if (!s.runs.written || !s.runs.written->writing()) return true;
  if (stepped(s) == s.runs.written.get()) s.runs.position = s.runs.written->count() - 1;
  // The record shown is now one of the run's, and a save of it says so.
  s.record_info.run_file = std::filesystem::path(s.runs.written->path()).filename().string();
  s.record_info.run_record = s.runs.written->count();
  if (announce) {
    say(s, "Added to " + s.runs.written->path() + " as record " +
               std::to_string(s.runs.written->count()) + ", read " +
               records::read_time(s.record_info));
  }
  return true;
}

namespace {

// Shows record k of the run, cut to its records; says which it is when `announce` is set.
void show_run_record(ProgramState& s, runs::RunFile* run, std::int64_t k, bool announce) {
  const std::int64_t count = run->count();
  if (count == 0) return;
  if (k < 0) k = 0;
  if (k > count - 1) k = count - 1;
  records::Record record;
  std::string error;
  if (!run->read(k, &record, &error)) {
    say(s, error);
    return;
  }
  records::show_record(s, record);
  s.runs.position = k;
  redraw(s);
  monitor_run_shown(s.monitor, run_place(s), *run);
  if (announce) say(s, run_position(s));
}

runs::RunFile* open_run(const ProgramState& s) {
  runs::RunFile* run = stepped(s);
  return run && run->is_open() ? run : nullptr;
}

}  // namespace

bool step_through_run(ProgramState& s, uint8_t key) {
  runs::RunFile* run = open_run(s);
  if (!run) return false;
  if (key != kHome && key != kPageUp && key != kEnd && key != kPageDown) return false;
  s.runs.follow.on = false;
  const std::int64_t count = run->count();
  // From a record that is not one of the run, a step back goes to the last.
  const std::int64_t from = s.runs.position.value_or(count);
  std::int64_t k = from;
  if (key == kHome) k = 0;
  if (key == kEnd) k = count - 1;
  if (key == kPageUp) k = from - 1;
  if (key == kPageDown) k = from + 1;
  show_run_record(s, run, k, true);
  return true;
}

bool step_to_run_record(ProgramState& s, std::int64_t k) {
  runs::RunFile* run = open_run(s);
  if (!run) return false;
  s.runs.follow.on = false;
  show_run_record(s, run, k, true);
  return true;
}

bool step_run_by(ProgramState& s, std::int64_t delta) {
  runs::RunFile* run = open_run(s);
  if (!run) return false;
  s.runs.follow.on = false;
  const std::int64_t count = run->count();
  const std::int64_t from = s.runs.position.value_or(count);
  show_run_record(s, run, from + delta, true);
  return true;
}

bool follow_run(ProgramState& s) {
  runs::RunFile* run = open_run(s);
  if (!run) return false;
  // Without the notification the newest record is still shown now, as End shows it.
  if (std::string error; !start_following(s, &error)) say(s, error);
  s.runs.follow.shown = std::chrono::steady_clock::now();
  show_run_record(s, run, run->count() - 1, false);
  monitor_run_shown(s.monitor, run_place(s), *run);
  return true;
}

bool following_run(const ProgramState& s) {
  return s.runs.follow.on;
}

void stop_following(ProgramState& s) {
  s.runs.follow.on = false;
}

int follow_descriptor(const ProgramState& s) {
  return s.runs.follow.on && s.runs.follow.watch ? s.runs.follow.watch->fd() : -1;
}

namespace {

std::chrono::steady_clock::duration picture_interval(int pictures_per_second) {
  return std::chrono::microseconds(1'000'000 /
                                   (pictures_per_second > 0 ? pictures_per_second : 60));
}

}  // namespace

int follow_wait_ms(const ProgramState& s, int pictures_per_second) {
  if (!s.runs.follow.on || !s.runs.follow.pending) return -1;
  const auto left = s.runs.follow.shown + picture_interval(pictures_per_second) -
                    std::chrono::steady_clock::now();
  // Rounded up, so that the wait does not end just before the picture may be shown.
  return std::max<int>(0, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

namespace {

// What the name followed leads to now: still the run opened; nowhere (the run renamed or
// removed) or to a file that is no run (yet), while the run opened is followed on; or to a
// run begun under it, which is followed from then on. Says so once for each change.
void look_at_name(ProgramState& s) {
  SessionRuns::Follow& follow = s.runs.follow;
  if (!follow.watch) return;
  const std::string name = std::filesystem::path(follow.name).filename().string();
  std::string told;
  switch (follow.watch->leads()) {
    case runs::RunWatch::Leads::kFollowed:
      break;
    case runs::RunWatch::Leads::kNowhere:
      if (!s.runs.opened) return;
      told = name + (follow.watch->followed_removed() ? " was removed" : " was renamed") +
             ": still following the run it named";
      break;
    case runs::RunWatch::Leads::kElsewhere: {
      auto run = std::make_unique<runs::RunFile>();
      // A file just made under the name may not be a run yet: looked at again as it grows.
      if (std::string error; !run->open(follow.name, &error)) {
        if (!s.runs.opened) return;
        told = name + " now names another file: still following the run it named";
        break;
      }
      told =
          name + (s.runs.opened ? " is a new run: following it" : " has been made: following it");
      s.runs.opened = std::move(run);
      s.runs.position.reset();
      s.monitor.facts = RunMonitor::Facts::kNone;  // measured afresh
      follow.watch->follow_named();
      break;
    }
  }
  if (told == follow.told) return;
  follow.told = told;
  if (told.empty()) return;
  monitor_show_until_next_command(s.monitor, told);
  say(s, told);
}

}  // namespace

bool follow_step(ProgramState& s, int pictures_per_second) {
  if (!s.runs.follow.on) return false;
  if (s.runs.follow.watch && s.runs.follow.watch->take_changes()) s.runs.follow.pending = true;
  if (!s.runs.follow.pending) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < s.runs.follow.shown + picture_interval(pictures_per_second)) return false;
  s.runs.follow.pending = false;
  look_at_name(s);
  runs::RunFile* run = open_run(s);
  if (!run) return false;
  const std::int64_t count = run->count();
  if (count == 0 || s.runs.position == count - 1) return false;
  s.runs.follow.shown = now;
  show_run_record(s, run, count - 1, false);
  return true;
}

WrittenRun written_run(const ProgramState& s) {
  if (s.runs.written)
    return {s.runs.written->path(), s.runs.written->count(), s.runs.written->writing()};
  if (s.runs.to_begin) return {s.runs.to_begin->path, 0, true};
  return {};
}

RunPlace run_place(const ProgramState& s) {
  runs::RunFile* run = open_run(s);
  if (!run) {
    RunPlace awaited;
    if (s.runs.follow.on && s.runs.follow.watch) awaited.awaited = s.runs.follow.name;
    return awaited;
  }
  return {run->path(),
          s.runs.position ? *s.runs.position + 1 : 0,
          run->count(),
          run->facts().sample_interval_s,
          {}};
}

runs::RunFile* stepped_run(const ProgramState& s) {
  return open_run(s);
}

std::string run_position(const ProgramState& s) {
  runs::RunFile* run = stepped(s);
  if (!run || !s.runs.position) return "";
  return "Record " + std::to_string(*s.runs.position + 1) + " of " + std::to_string(run->count()) +
         ", read " + records::read_time(s.record_info);
}
