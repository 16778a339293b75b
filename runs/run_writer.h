#pragma once
// Whether a program is adding to a run now: its writer holds a lock on the whole file for as
// long as it writes (run_file.cpp), which a reader can ask about without taking it.

namespace runs {

// True when another program holds the writer's lock on the run open at `fd` (any mode).
bool being_written(int fd);

}  // namespace runs
