#pragma once
// The list of every attribute of a run's root as a reader that takes them typed sees it: texts, whole
// numbers and floats of the width the file holds them in. The values are those a run that
// RunFile::open took holds, since it refuses a run whose module facts differ. The one list:
// RunFile::create writes it, RunFile::open checks the module facts against it.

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
  // The others: the type the run file stores them in. Named, not the library's own type, so
  // that making the list calls nothing of the library (its readers may hold Python's GIL).
  enum class Stored { kText, kInt16, kInt32, kUInt32, kFloat32, kFloat64 };
  Stored stored = Stored::kText;
};

// The facts every record of every run shares: the crate, the stations, the samples of a
// record, the volts of a code and the code of 0 V.
std::vector<RunAttribute> module_attributes();

// In the order the run file writes them; sample_interval_s, note, sim_signal and sim_seed only
// when the run has them.
std::vector<RunAttribute> run_attributes(const RunFacts& facts);

}  // namespace runs
