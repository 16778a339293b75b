#include "app/run_monitor.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "runs/run_facts.h"
#include "state/key_mode.h"
#include "state/state.h"

namespace {

using std::chrono::steady_clock;

using Facts = RunMonitor::Facts;

constexpr std::int64_t kSecondNs = 1'000'000'000;
// Times kept before the older ones are let go.
constexpr std::size_t kKeptTimes = 4096;

// Takes the read times of more records into the gaps measured so far.
void add_times(RunMonitor& monitor, std::span<const std::int64_t> more) {
  if (more.empty()) return;
  const std::int64_t last = monitor.times.empty() ? 0 : monitor.times.back();
  monitor.gaps = runs::more_gaps(monitor.gaps, last, more, monitor.record_ns);
  monitor.times.insert(monitor.times.end(), more.begin(), more.end());
  if (monitor.times.size() <= kKeptTimes) return;
  const std::int64_t newest = monitor.times.back();
  std::size_t first = monitor.times.size() - 1;
  while (first > 0 && monitor.times[first - 1] > newest - kSecondNs) --first;
  if (first > 1)
    monitor.times.erase(monitor.times.begin(), monitor.times.begin() + long(first - 1));
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string printed(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// Ms below a second, s below a minute, then minutes and seconds, then hours and minutes.
std::string monitor_duration_text(double seconds) {
  if (seconds < 1) return printed("%.3g ms", seconds * 1e3);
  if (seconds < 60) return printed("%.3g s", seconds);
  const auto whole = static_cast<std::int64_t>(seconds);
  char text[48];
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%d min %02d s", int(whole / 60), int(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld h %02d min", static_cast<long long>(whole / 3600),
                  int(whole % 3600 / 60));
  }
  return text;
}

namespace {

// Nothing of what "c" reads lasts beyond the picture.
bool nothing_kept(const SessionOptions& session) {
  return session.run_file.empty() && session.keep_dir.empty();
}

}  // namespace

void monitor_continuous_begin(RunMonitor& monitor, double sample_interval_s,
                              const std::string& run_file) {
  monitor.facts = Facts::kContinuous;
  monitor.times.clear();
  monitor.gaps = {};
  monitor.record_ns = runs::record_span_ns(sample_interval_s, N_max);
  monitor.run_path = run_file;
  monitor.began = monitor.last = steady_clock::now();
}

void monitor_continuous_record(RunMonitor& monitor, steady_clock::time_point completed) {
  const std::int64_t time =
        std::chrono::duration_cast<std::chrono::nanoseconds>(completed.time_since_epoch()).count();
  add_times(monitor, std::span(&time, 1));
  monitor.last = steady_clock::now();
}

void monitor_continuous_end(RunMonitor& monitor, const std::string& why,
                            const SessionOptions& session) {
  monitor.last = steady_clock::now();
  monitor.outcome.line = "c ended: " + why;
  if (nothing_kept(session)) monitor.outcome.line += "; nothing was kept (no --run)";
}

void monitor_failure_said(RunMonitor& monitor, const std::string& words) {
  monitor.outcome.failure = words;
  monitor.outcome.line = words;
}

const std::string& monitor_failure(const RunMonitor& monitor) {
  return monitor.outcome.failure;
}

void monitor_next_command(RunMonitor& monitor) {
  monitor.outcome = {};
}

void monitor_show_until_next_command(RunMonitor& monitor, const std::string& words) {
  monitor.outcome.line = words;
}

std::string monitor_outcome_line(const RunMonitor& monitor) {
  return monitor.outcome.line;
}

void monitor_run_shown(RunMonitor& monitor, const RunPlace& place, runs::RunFile& run) {
  if (place.path.empty()) return;
  // Another run, or one that has become shorter (replaced): measured afresh.
  if (monitor.facts != Facts::kRun || monitor.run_path != place.path ||
      monitor.gaps.records > place.count) {
    monitor = {Facts::kRun, {}, {}, runs::record_span_ns(place.sample_interval_s, N_max),
               place.path,  {}, {}, monitor.outcome};
  }
  // A long run a block of times at a time, so that opening it costs little memory.
  constexpr std::int64_t kBlock = 1 << 16;
  std::vector<std::int64_t> more;
  while (monitor.gaps.records < place.count) {
    more.clear();
    std::string error;
    if (!run.read_times(monitor.gaps.records, kBlock, &more, &error) || more.empty()) break;
    add_times(monitor, more);
  }
}

std::string monitor_place_line(KeyMode mode, const RunPlace& place, bool following,
                               const SessionOptions& session, const RecordInfo& shown,
                               const std::string& typed) {
  std::string line = key_mode_name(mode);
  if (!place.path.empty()) {
    line.append("   ").append(base_name(place.path));
    if (place.record > 0) {
      line.append("   record ")
          .append(std::to_string(place.record))
          .append(" of ")
          .append(std::to_string(place.count));
    } else {
      line.append("   ").append(std::to_string(place.count)).append(" records");
    }
    if (following) line.append("   following");
  } else if (!place.awaited.empty()) {
    line.append("   ").append(base_name(place.awaited)).append("   waiting for it to be made");
  } else if (!session.run_file.empty()) {
    line.append("   ").append(base_name(session.run_file));
  }
  if (mode == KeyMode::kTakingRecords && nothing_kept(session)) {
    line.append("   nothing is kept (no --run)");
  }
  // The record file opened at start, while its record is on show (a readout has a time of
  // its own).
  if (!session.start_file.empty() && session.start_record &&
      session.start_record->info.read_at == shown.read_at &&
      session.start_record->info.source == shown.source) {
    line.append("   ").append(session.start_file == "-" ? "standard input"
                                                        : base_name(session.start_file));
  }
  if (!typed.empty()) line.append("   go to record ").append(typed).append("_");
  return line;
}

std::string monitor_facts_line(const RunMonitor& monitor) {
  if (monitor.facts == Facts::kNone) return "";
  const runs::Gaps& g = monitor.gaps;
  std::string line = monitor.facts == Facts::kContinuous ? "c: " : "run: ";
  line.append(std::to_string(g.records)).append(g.records == 1 ? " record" : " records");
  // A continuous acquisition's time is its own clock's, from the key to the last record; a
  // run's, that of its records.
  const double elapsed_s = monitor.facts == Facts::kContinuous
                               ? std::chrono::duration<double>(monitor.last - monitor.began).count()
                               : double(g.elapsed_ns) * 1e-9;
  line.append(" in ").append(monitor_duration_text(elapsed_s));
  if (const auto rate = runs::rate_over_last_second(monitor.times)) {
    line.append("   ").append(runs::rate_text(*rate));
  }
  if (g.records < 2) return line;
  if (monitor.record_ns > 0) {
    if (const auto dead = runs::dead_fraction(g)) {
      line.append("   dead ").append(runs::dead_text(*dead)).append(",");
    }
    line.append(" largest gap ").append(monitor_duration_text(double(g.largest_gap_ns) * 1e-9));
  } else {
    // Without the sample interval a record's own length is not known: the gaps are the whole
    // intervals between readings.
    line.append("   largest gap ").append(monitor_duration_text(double(g.largest_gap_ns) * 1e-9));
    line.append(" (no sample interval)");
  }
  return line;
}

