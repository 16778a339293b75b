#include "runs/run_watch.h"

namespace runs {

bool RunWatch::watch(const std::string& path, std::string* error) {
  if (watches_.fd() < 0 && !watches_.start(error)) return false;
  return watches_.watch(path, error) >= 0;
}

}  // namespace runs
