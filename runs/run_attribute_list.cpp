#include "runs/run_attribute_list.h"

#include "records/record_header.h"
#include "runs/run_layout.h"
#include "state/crate_modules.h"

namespace runs {

namespace {

using Kind = RunAttribute::Kind;

RunAttribute text(const char* name, std::string value) {
  return RunAttribute{name, Kind::kText, std::move(value), 0};
}

using Stored = RunAttribute::Stored;

RunAttribute number(const char* name, Kind kind, double value, Stored stored) {
  return RunAttribute{name, kind, {}, value, stored};
}

}  // namespace

std::vector<RunAttribute> module_attributes() {
  namespace recorder = acquire::recorder;
  // 16-bit and 32-bit integers in the file, the volts a 32-bit float.
  return {
      number(kCrate, Kind::kInteger, acquire::kCrate, Stored::kInt16),
      number(kRecorderStation, Kind::kInteger, recorder::kStation, Stored::kInt16),
      number(kTriggerStation, Kind::kInteger, acquire::trigger::kStation, Stored::kInt16),
      number(kSamples, Kind::kInteger, N_max, Stored::kInt16),
      number(kVoltsPerCode, Kind::kFloat32, recorder::kVoltsPerCode, Stored::kFloat32),
      number(kCodeOffset, Kind::kInteger, recorder::kZeroVoltCode, Stored::kInt32),
  };
}

std::vector<RunAttribute> run_attributes(const RunFacts& facts) {
  std::vector<RunAttribute> out = {
      text(kFormat, std::string(kFormatName)),
      number(kFormatVersionName, Kind::kInteger, kFormatVersion, Stored::kInt32),
      text(kProgramVersion, facts.program_version),
      text(kStartedAt, facts.started_at),
      text(kSource, records::source_name(facts.source)),
  };
  for (RunAttribute& module : module_attributes()) out.push_back(std::move(module));
  if (facts.sample_interval_s > 0) {
    out.push_back(number(kSampleInterval, Kind::kFloat64, facts.sample_interval_s, Stored::kFloat64));
  }
  // What was said of the run as it began, when anything was.
  if (!facts.notes.note.empty()) out.push_back(text(kNote, facts.notes.note));
  if (!facts.notes.sim_signal.empty()) out.push_back(text(kSimSignal, facts.notes.sim_signal));
  if (facts.notes.sim_seed) {
    out.push_back(number(kSimSeed, Kind::kInteger, static_cast<double>(*facts.notes.sim_seed),
                         Stored::kUInt32));
  }
  return out;
}

}  // namespace runs
