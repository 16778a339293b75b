#pragma once
// Graphics, keyboard and console services as the system uses them: the names and
// meanings of the DOS graphics and console calls the program was written against.
// Screen coordinates are 16-bit pixels, origin top left, y growing downward. Each call
// works on the screen of the state it is given.

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster/png_writer.h"  // files::Replace, which the picture's save passes on
#include "raster/point.h"
#include "screen/screen_state.h"

void initgraph(ScreenState& s, int16_t* graphdriver, int16_t* graphmode, const char* driver_path);
int16_t graphresult(ScreenState& s);
const char* grapherrormsg(ScreenState& s, int16_t errorcode);
void closegraph(ScreenState& s);

void cleardevice(ScreenState& s);
void setcolor(ScreenState& s, int16_t color);
void line(ScreenState& s, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// A screen point, as line() takes its ends.
using ScreenPoint = raster::Point;
// The count - 1 lines from each point to the next, in the current colour: the same as
// line() for each pair in turn, and listed so by a recorder, but passed on in one call.
void lines_through(ScreenState& s, const ScreenPoint* points, size_t count);
// The count lines from ends[2n] to ends[2n + 1], in the current colour: the same as line()
// for each in turn, and listed so by a recorder, but passed on in one call.
void lines_between(ScreenState& s, const ScreenPoint* ends, size_t count);
void outtextxy(ScreenState& s, int16_t x, int16_t y, const char* text);
int16_t getmaxx(ScreenState& s);
int16_t getmaxy(ScreenState& s);

// Nonzero when a key byte is waiting; never waits.
int kbhit(ScreenState& s);
// The next key byte (0 to 255), unechoed; waits for one.
int getch(ScreenState& s);
// Polls the key test until a key is waiting, then reads it; between polls the screen
// sleeps until input arrives.
uint8_t wait_key(ScreenState& s);
// Sleeps until input arrives that may have brought a key, until `fd` is readable (-1: no
// descriptor) or for at most `timeout_ms` (-1: no limit); reads neither.
void wait_for_input_or(ScreenState& s, int fd, int timeout_ms);
// How many pictures a second the screen can show at most.
int screen_refresh_rate(ScreenState& s);
// Takes a waiting Esc, leaving every other key buffered; never waits.
bool take_escape(ScreenState& s);

// Text on standard output as it is, flushed at once; also shown in the window until the
// next key. The system's console texts ("\nWrong limits!") start a line and leave it open,
// as the old console's did.
void console_write(ScreenState& s, const char* text);
// One of the program's own messages, on a line of its own: a line that console_write left
// open is ended first, and the message ends its line, so that a shell's prompt after the
// program does not land on it.
void console_line(ScreenState& s, const char* text);
// Ends a line that console_write left open; a program calls it before it exits.
void console_end_line(ScreenState& s);
// Sends console_write's text to standard error instead, for a program whose standard
// output carries one of its output files.
void console_to_stderr(ScreenState& s, bool to_stderr);
// What a long wait is waiting for, shown in the window while it lasts ("" clears it).
void wait_notice(ScreenState& s, const char* text);

// Writes the picture as it stands to `path` as a PNG, each pixel a scale x scale block
// (1 to 16), through a temporary file that replaces the old one only when complete. Empty
// on success, else the reason. With Replace::kNever a file already there is kept instead.
// *in_place, when asked for, says whether the file took its name (also when only the
// folder's sync after that failed).
std::string save_picture_png(const ScreenState& s, const std::string& path, int scale,
                             files::Replace replace = files::Replace::kAllowed,
                             bool* in_place = nullptr);

// Forgets a pending graphics result, the drawing colour and the picture, as at start-up,
// and sends the drawing to the picture alone (the selected backend stays selected).
void reset_screen_state(ScreenState& s);

// Palette indices used by the system.
inline constexpr int16_t BLACK = 0;
inline constexpr int16_t CYAN = 3;
inline constexpr int16_t DARKGRAY = 8;
inline constexpr int16_t LIGHTBLUE = 9;
inline constexpr int16_t LIGHTGREEN = 10;
inline constexpr int16_t LIGHTCYAN = 11;
inline constexpr int16_t LIGHTRED = 12;
inline constexpr int16_t YELLOW = 14;
inline constexpr int16_t WHITE = 15;
