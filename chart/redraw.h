#pragma once

// Clears the screen and draws frame and chart from the current state.
void redraw();
