#pragma once
// A signal that asks the program to end (SIGINT, SIGTERM, SIGHUP) while it is in the middle
// of work it must finish first: the handler only notes it, and the loops doing the work ask
// for it between their steps, finish, and then end the program as the signal would have.

// The signal noted since the last clear, or 0.
int ending_signal();
// Async-signal-safe: for the handler.
void note_ending_signal(int signal_number);
void clear_ending_signal();
