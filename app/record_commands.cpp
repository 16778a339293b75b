#include "app/record_commands.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "app/run_monitor.h"
#include "app/save.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "app/shown_record.h"
#include "chart/redraw.h"
#include "screen/graphics.h"
#include "state/state.h"

namespace {

void say(ProgramState& s, const std::string& line) {
  console_line(s, line.c_str());
}

std::string records_counted(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

// Takes the key that stops the run, the whole of an extended key, so that it acts no
// further.
void take_stopping_key(ProgramState& s) {
  if (getch(s) == 0 && kbhit(s)) getch(s);
}

Kept keep_in_folder(ProgramState& s, bool announce) {
  const std::string& folder = s.session.keep_dir;
  if (folder.empty()) return Kept::kYes;
  const std::optional<records::Record> record = records::shown_record(s);
  if (!record) return Kept::kYes;
  const records::KeepResult kept = records::keep_record(folder, *record);
  if (kept.path.empty()) {
    say(s, "The record was not kept: " + kept.error);
    note_failed_save(s);
    return Kept::kNo;
  }
  if (!kept.error.empty()) {
    say(s, "Kept " + kept.path + "; but " + kept.error);
    note_failed_save(s);
    return Kept::kNotSynced;
  }
  if (announce) say(s, "Kept " + kept.path);
  return Kept::kYes;
}

}  // namespace

Kept keep_readout(ProgramState& s, bool announce) {
  // The run takes the record even when the folder could not.
  const Kept kept = keep_in_folder(s, announce);
  if (!add_readout_to_run(s, announce) && kept == Kept::kYes) return Kept::kRunStopped;
  return kept;
}

void save_shown_command(ProgramState& s) {
  if (s.session.save_dir.empty()) {
    say(s, "Nothing saved: no folder to save in");
    return;
  }
  const records::SaveResult result =
      records::save_shown(s, s.session.save_dir, std::chrono::system_clock::now());
  if (!result.complete) note_failed_save(s);
  say(s, result.message);
}

void continuous_acquisition(ProgramState& s) {
  const std::int64_t bound = s.session.record_bound;
  const std::chrono::nanoseconds duration(s.session.duration_bound_ns);
  const auto started = std::chrono::steady_clock::now();
  monitor_continuous_begin(s.monitor, s.readout_sample_interval_s, s.session.run_file);
  std::int64_t count = 0;
  std::int64_t lost = 0;  // read but not kept: the last, when keeping it failed
  const auto stopped = [&count, &lost]() {
    std::string text = "Continuous acquisition stopped after " + records_counted(count);
    if (lost > 0) text += ", " + std::to_string(count - lost) + " of them kept";
    return text;
  };
  // A run the keyboard ends by running out of keys (the render tool's script, with no
  // bound) says how many records it took all the same.
  struct SaidWhenCutShort {
    ProgramState& program;
    const decltype(stopped)& said;
    ~SaidWhenCutShort() {
      if (std::uncaught_exceptions() > 0) say(program, said());
    }
  } cut_short{s, stopped};
  for (;;) {
    // A readout that gives up has said why; the picture shows what it left.
    if (read_data(s) == 0) {
      leave_run_position(s);
      redraw(s);
      break;
    }
    ++count;
    const Kept kept = keep_readout(s, false);
    if (kept == Kept::kNo) lost = 1;
    monitor_continuous_record(s.monitor, s.record_info.read_at);
    redraw(s);
    // A disk that cannot sync a folder may lose the next record too.
    if (kept != Kept::kYes || take_escape(s)) break;
    if (bound > 0 && count >= bound) break;
    if (duration.count() > 0 && std::chrono::steady_clock::now() - started >= duration) break;
    // A scripted run ends by its bound: there is nobody to tell how to stop it.
    if ((bound > 0 || duration.count() > 0) && !s.session.keys_stop_bounded_run) continue;
    if (kbhit(s)) {
      take_stopping_key(s);
      break;
    }
    wait_notice(
        s, ("Continuous acquisition: " + records_counted(count) + " - a key stops it, Esc at once")
               .c_str());
  }
  wait_notice(s, "");
  monitor_continuous_end(s.monitor);
  say(s, stopped());
}
