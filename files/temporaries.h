#pragma once
// The temporary files the program has made and not yet renamed or removed, kept where a
// signal handler may read them: a signal that ends the program removes them first, and so
// does an exit that passes over the destructors. Each output file notes its temporary here
// as it makes it and forgets it once it is renamed or removed.

#include <signal.h>

#include <string>

namespace files {

// The signals whose default action ends the program and that a handler may catch: SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM,
// SIGPROF.
sigset_t ending_signals();

// Holds the ending signals back on this thread while a temporary file is made and noted, or
// renamed and forgotten, so that no signal falls between the two.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Notes a temporary file; returns its slot, or -1 when the path is too long or every slot is
// taken (then only its owner's destructor removes it).
int note_temporary(const std::string& path);
// The file of `slot` has been renamed or removed (-1 is no slot).
void forget_temporary(int slot);
// Removes every temporary file this process has noted and not forgotten. Async-signal-safe.
void remove_temporaries();

// From now on an ending signal removes the temporary files and then ends the program as it
// would have; so does exit(). A signal that is ignored (nohup) or has a handler of someone
// else's (SDL's for SIGINT and SIGTERM, which turn them into a request to quit) is left so.
// Calling it again catches the signals that have come back to their default since.
void remove_temporaries_on_ending_signals();

}  // namespace files
