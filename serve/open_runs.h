#pragma once
// The runs of the folder held open from one request to the next, so that a request reads
// the records it asks for and no more: a run is opened again only when another file has
// taken its name, or when it has changed with no writer holding it (rewritten in place).
// While a writer adds to it, the run open counts its new records itself. Each run is open
// once in the program, so that the library refreshes its view of the file (see
// runs::RunFile::count).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "runs/run_file.h"
#include "runs/run_timing.h"
#include "serve/failure.h"
#include "serve/served_folder.h"

namespace serve {

// A run open, and what is worked out once of it.
struct OpenRun {
  runs::RunFile file;
  std::unique_ptr<runs::RunTiming> timing;  // set once open
};

class OpenRuns {
 public:
  explicit OpenRuns(const ServedFolder& folder, size_t most = 64);

  struct Opened {
    HeldFile held;                  // the file under the name now
    std::shared_ptr<OpenRun> run;   // open, its records named as `name`
    bool being_written = false;
  };
  // The run of that name, open.
  Failure open(std::string_view name, Opened* opened);

 private:
  struct Kept {
    std::string identity, contents;
    std::shared_ptr<OpenRun> run;
    std::uint64_t used = 0;
  };
  const ServedFolder& folder_;
  size_t most_;
  std::mutex mutex_;
  std::uint64_t uses_ = 0;
  std::map<std::string, Kept, std::less<>> kept_;
};

// A message of the libraries names the file by the path it was opened through: the client
// knows it by its name in the folder.
std::string named(std::string message, const std::string& path, std::string_view name);

}  // namespace serve
