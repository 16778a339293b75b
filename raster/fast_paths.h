#pragma once
// The rasteriser's fast paths, each beside its plain twin. kFastPaths says which of the two
// the program draws with (the build option CAMVIEW_PLAIN_PATHS turns the fast ones off); a
// fast path is taken only where its precondition, tested in the code, holds, and then sets
// exactly the pixels its twin sets. The tests draw every golden picture both ways.
//
// - Short lines from a table: a line wholly on the picture sets the same pixels relative to
//   its first one wherever it starts, so one that reaches at most kShortReach pixels each
//   way looks them up (short_lines.h, fits_short_line); a longer one is set a run at a
//   time, rows in whole words (line_pixels.h: line_runs_fast). Plain twin:
//   line_steps_plain, the same Bresenham steps one pixel at a time.
// - Gathered polyline pixels: a run of lines of one colour drawn again through the very
//   same points (the waveform trace after a scale key) is set from the list of its pixels
//   gathered the first time (polyline_pixels.h, PolylinePixels::holds). Plain twin:
//   Framebuffer::lines_through, the lines one after another.

#include "path_choice.h"
