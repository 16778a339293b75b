#pragma once
// The program's global state, and the run files' library, are used by one thread at a time:
// every reading of a file and every drawing holds this.

#include <mutex>

namespace serve {

std::mutex& one_at_a_time();

}  // namespace serve
