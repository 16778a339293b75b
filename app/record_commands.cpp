#include "app/record_commands.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "acquire/read_data.h"
#include "app/ending_signals.h"
#include "app/program_state.h"
#include "app/run_monitor.h"
#include "app/save.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "app/shown_record.h"
#include "chart/redraw.h"
#include "screen/graphics.h"
#include "state/ending_signal.h"
#include "state/key_mode.h"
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
    monitor_failure_said(s.monitor, "The record was not kept: " + kept.error);
    say(s, "The record was not kept: " + kept.error);
    note_failed_save(s);
    return Kept::kNo;
  }
  if (!kept.error.empty()) {
    monitor_failure_said(s.monitor, "Kept " + kept.path + "; but " + kept.error);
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
  if (!result.complete) {
    note_failed_save(s);
    monitor_failure_said(s.monitor, result.message);
  }
  say(s, result.message);
}

namespace {

// How "c" ended.
enum class CEnd { kKey, kEscape, kRecords, kDuration, kReadoutFailed, kNotKept, kRunStopped,
                  kSignal, kKeysRanOut };

// Why "c" ended, as the strip tells it.
std::string end_text(const ProgramState& s, CEnd end, std::int64_t bound,
                     std::chrono::nanoseconds duration) {
  switch (end) {
    case CEnd::kKey:
      return "a key stopped it";
    case CEnd::kEscape:
      return "Esc stopped it";
    case CEnd::kRecords:
      return "--records " + std::to_string(bound) + " reached";
    case CEnd::kDuration:
      return "--duration " + monitor_duration_text(std::chrono::duration<double>(duration).count()) +
             " reached";
    case CEnd::kReadoutFailed:
      return std::string(last_readout_failure(s));
    case CEnd::kNotKept:
    case CEnd::kRunStopped:
      return monitor_failure(s.monitor);
    case CEnd::kSignal:
      return std::string(ending_signal_name(ending_signal()));
    case CEnd::kKeysRanOut:
      return "the key script ended";
  }
  return "";
}

}  // namespace

void continuous_acquisition(ProgramState& s) {
  const std::int64_t bound = s.session.record_bound;
  const std::chrono::nanoseconds duration(s.session.duration_bound_ns);
  const auto started = std::chrono::steady_clock::now();
  EndingSignalsNoted signals;
  s.key_mode = KeyMode::kTakingRecords;
  monitor_continuous_begin(s.monitor, s.readout_sample_interval_s, s.session.run_file);
  std::int64_t count = 0;
  std::int64_t lost = 0;  // read but not kept: the last, when keeping it failed
  CEnd end = CEnd::kKeysRanOut;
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
    const CEnd& end;
    ~SaidWhenCutShort() {
      if (std::uncaught_exceptions() == 0) return;
      monitor_continuous_end(program.monitor, end_text(program, end, 0, {}), program.session);
      say(program, said());
    }
  } cut_short{s, stopped, end};
  for (;;) {
    // A readout that gives up has said why; the picture shows what it left. One that a
    // signal abandoned is no failure.
    if (read_data(s) == 0) {
      leave_run_position(s);
      redraw(s);
      end = ending_signal() != 0 ? CEnd::kSignal : CEnd::kReadoutFailed;
      break;
    }
    ++count;
    const Kept kept = keep_readout(s, false);
    // A record the run could not take is not kept, whatever the folder did with it.
    if (kept == Kept::kNo || kept == Kept::kRunStopped) lost = 1;
    monitor_continuous_record(s.monitor, std::chrono::steady_clock::now());
    redraw(s);
    // A disk that cannot sync a folder may lose the next record too.
    if (kept != Kept::kYes) {
      end = kept == Kept::kRunStopped ? CEnd::kRunStopped : CEnd::kNotKept;
      break;
    }
    if (ending_signal() != 0) {
      end = CEnd::kSignal;
      break;
    }
    if (take_escape(s)) {
      end = CEnd::kEscape;
      break;
    }
    if (bound > 0 && count >= bound) {
      end = CEnd::kRecords;
      break;
    }
    if (duration.count() > 0 && std::chrono::steady_clock::now() - started >= duration) {
      end = CEnd::kDuration;
      break;
    }
    // A scripted run ends by its bound: there is nobody to tell how to stop it.
    if ((bound > 0 || duration.count() > 0) && !s.session.keys_stop_bounded_run) continue;
    if (kbhit(s)) {
      take_stopping_key(s);
      end = CEnd::kKey;
      break;
    }
    wait_notice(s, 
        ("Continuous acquisition: " + records_counted(count) + " - a key stops it, Esc at once")
            .c_str());
  }
  wait_notice(s, "");
  s.key_mode = KeyMode::kCommandLoop;
  monitor_continuous_end(s.monitor, end_text(s, end, bound, duration), s.session);
  say(s, stopped());
  if (end != CEnd::kSignal) return;
  // The run is closed as the end of the program closes it, and then the signal does what it
  // would have done.
  const int signal_number = ending_signal();
  const WrittenRun run = written_run(s);
  if (const std::string error = close_session_runs(s); !error.empty()) {
    say(s, error);
  } else if (!run.path.empty()) {
    say(s, run.path + " is closed with its " + records_counted(run.count));
  }
  signals.pass_on(signal_number);
}
