#include "runs/run_attribute_list.h"

#include "records/record_header.h"
#include "runs/run_layout.h"
#include "state/crate_modules.h"

namespace runs {

std::vector<RunAttribute> run_attributes(const RunFacts& facts) {
  namespace recorder = acquire::recorder;
  using Kind = RunAttribute::Kind;
  const auto text = [](const char* name, std::string value) {
    return RunAttribute{name, Kind::kText, std::move(value), 0};
  };
  const auto number = [](const char* name, Kind kind, double value) {
    return RunAttribute{name, kind, {}, value};
  };
  std::vector<RunAttribute> out = {
      text(kFormat, std::string(kFormatName)),
      number(kFormatVersionName, Kind::kInteger, kFormatVersion),
      text(kProgramVersion, facts.program_version),
      text(kStartedAt, facts.started_at),
      text(kSource, records::source_name(facts.source)),
      // 16-bit and 32-bit integers in the file, the volts a 32-bit float.
      number(kCrate, Kind::kInteger, acquire::kCrate),
      number(kRecorderStation, Kind::kInteger, recorder::kStation),
      number(kTriggerStation, Kind::kInteger, acquire::trigger::kStation),
      number(kSamples, Kind::kInteger, N_max),
      number(kVoltsPerCode, Kind::kFloat32, recorder::kVoltsPerCode),
      number(kCodeOffset, Kind::kInteger, recorder::kZeroVoltCode),
  };
  if (facts.sample_interval_s > 0) {
    out.push_back(number(kSampleInterval, Kind::kFloat64, facts.sample_interval_s));
  }
  // What was said of the run as it began, when anything was.
  if (!facts.notes.note.empty()) out.push_back(text(kNote, facts.notes.note));
  if (!facts.notes.sim_signal.empty()) out.push_back(text(kSimSignal, facts.notes.sim_signal));
  if (facts.notes.sim_seed) {
    out.push_back(number(kSimSeed, Kind::kInteger, static_cast<double>(*facts.notes.sim_seed)));
  }
  return out;
}

}  // namespace runs
