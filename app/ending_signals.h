#pragma once
// While "c" takes records, SIGINT, SIGTERM and SIGHUP are noted (state/ending_signal.h)
// instead of ending the program at once: the acquisition stops after the record under way,
// its run is closed as a normal end closes it, and only then does the signal act, through
// whatever it did before (the window's own handler turns it into a request to quit; elsewhere
// it removes the temporary files and ends the program with the signal's status).

class EndingSignalsNoted {
 public:
  // A signal that is ignored (nohup) stays ignored.
  EndingSignalsNoted();
  // Puts back what each signal did before.
  ~EndingSignalsNoted();
  EndingSignalsNoted(const EndingSignalsNoted&) = delete;
  EndingSignalsNoted& operator=(const EndingSignalsNoted&) = delete;

  // Puts back what each signal did before and raises `signal_number` through it.
  void pass_on(int signal_number);

 private:
  void restore();
  bool restored_ = false;
};

// "SIGINT", "SIGTERM", "SIGHUP".
const char* ending_signal_name(int signal_number);
