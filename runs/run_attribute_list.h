#pragma once
// The list of every attribute of a run's root as a reader that takes them typed sees it: texts, whole
// numbers and floats of the width the file holds them in. The values are those a run that
// RunFile::open took holds, since it refuses a run whose module facts differ.

#include <string>
#include <vector>

#include "runs/run_file.h"

namespace runs {

struct RunAttribute {
  enum class Kind { kText, kInteger, kFloat32, kFloat64 };
  const char* name;
  Kind kind;
  std::string text;   // kText
  double number = 0;  // the others, exactly
};

// In the order the run file writes them; sample_interval_s, note, sim_signal and sim_seed only
// when the run has them.
std::vector<RunAttribute> run_attributes(const RunFacts& facts);

}  // namespace runs
