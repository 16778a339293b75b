#pragma once

#include "app/session.h"

struct ProgramState;

// The system's entry: start-up, the first picture, the dispatch loop until "q", shutdown.
// Returns 0 after "q"; a graphics start-up failure ends the program with status 1.
// The platform's main selects the screen and the port first.
int camview_main(ProgramState& s, const SessionOptions& options = {});

// The first picture: banner, the session's start record or else the test signal, frame and
// chart.
void draw_start_up_picture(ProgramState& s);
