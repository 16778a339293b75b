#pragma once

// On X11, keeps a late wake-up from ending the program. While SDL waits for events it wakes
// itself with a message sent to the window over a second connection to the X server; when
// the window closes, that message can reach the server after the window is gone, and the
// X library's default answer to the BadWindow error is to end the process with status 1.
// The error is harmless then, so it is passed over; every other X error goes on to the
// handler that was there before. Call before SDL_Init; without an X display it does nothing.
void pass_over_late_wakeups();
