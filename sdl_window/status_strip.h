#pragma once
// Five lines below the picture, where the window has room for them (the window opens with
// that room): where the record came from and when it was read, the bar scale in volts a
// pixel of height and the time between samples when it is known; then the key loop and the
// run on show (app/run_monitor.h); then how the run's records were taken; then, on two
// lines, how the last command ended (why "c" stopped, a failure's words), until the next
// begins. It lies outside
// the 640 x 480 picture, which stays as the program drew it, and takes nothing from the
// picture's enlargement.

#include <cstdint>
#include <string>
#include <vector>

#include "sdl_window/window_picture.h"
#include "state/state.h"

namespace sdl_window {

// "simulated bench 2026-12-22T14:39:37.125Z   bars 8.333 mV/pixel   10 us/sample"
std::string status_text(const RecordInfo& info, float bar_scale);

inline constexpr int kStripLines = 5;
// The characters a line holds across the picture's width.
inline constexpr std::size_t kStripColumns = 80;

// `text` broken at spaces into `lines` lines of at most kStripColumns, the last cut at its
// end; a word longer than a line is cut where the line ends.
std::vector<std::string> strip_wrapped(const std::string& text, std::size_t lines);

// Where the strip lies in a window of this size with the picture at `picture`: below it,
// as wide, its text as large as the picture's. Empty (zero height) when the picture is
// not at a whole enlargement or there is no room for the strip under it.
Area place_strip(int window_width, int window_height, const Area& picture);

// Paints the strip's area of 32-bit window pixels: the lines (at most kStripLines) in
// `ink` on `paper`, each cut at the strip's right end.
void paint_strip(const std::vector<std::string>& lines, const Area& strip, uint32_t ink,
                 uint32_t paper, uint8_t* pixels, int pitch);

// Where the strip shows `before`, paints what differs in `lines`: in each line, from the
// first character that differs to the last. The pixels come out as paint_strip(lines)
// would leave them, and the window areas painted are given back, one a changed line.
std::vector<Area> paint_strip_changes(const std::vector<std::string>& before,
                                      const std::vector<std::string>& lines, const Area& strip,
                                      uint32_t ink, uint32_t paper, uint8_t* pixels, int pitch);

}  // namespace sdl_window
