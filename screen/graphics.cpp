/*
 * Carries the program's drawing, key and console calls to a selected backend. Drawing goes through
 * s.drawing, which ends at the picture in memory, and only marks that picture as unshown; the
 * backend gets it at the next call that reads keys, waits or shows a notice. use_screen() must
 * therefore come before these calls, while console output also works without a backend. A
 * PassingDrawing can be put in front of the picture and takes itself out when destroyed.
 */
#include "screen/graphics.h"

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "raster/framebuffer.h"
#include "raster/png_writer.h"
#include "screen/drawing.h"
#include "screen/screen_backend.h"

namespace {

// The drawing calls use this only for its check and ignore the backend returned.
ScreenBackend& screen(ScreenState& s, const char* call) {
  // Drawing or reading keys before a screen was chosen is a wiring mistake in the program.
  if (s.backend == nullptr) throw std::logic_error(std::string("no screen selected: ") + call);
  return *s.backend;
}

// The key calls are where the program stops to look at the user: the picture it has drawn
// by then is what the user should see.
ScreenBackend& screen_shown(ScreenState& s, const char* call) {
  ScreenBackend& b = screen(s, call);
  // Presents once for however many drawing calls came before; polling keys with nothing new drawn
  // costs no present.
  if (s.unshown) {
    s.unshown = false;
    b.present(s.picture);
  }
  return b;
}

}  // namespace

// Only the address is kept, so the backend must outlive its use by `s`.
void use_screen(ScreenState& s, ScreenBackend& screen) {
  s.backend = &screen;
}

const raster::Framebuffer& screen_picture(const ScreenState& s) {
  return s.picture;
}

Drawing& picture_drawing(ScreenState& s) {
  return s.plain_drawing;
}
void use_drawing(ScreenState& s, Drawing& d) {
  s.drawing = &d;
  // Tells the wrapper which pointer leads to it, for its destructor to put back.
  if (auto* passing = dynamic_cast<PassingDrawing*>(&d)) passing->selected_in_ = &s.drawing;
}
Drawing& current_drawing(ScreenState& s) {
  return *s.drawing;
}

PassingDrawing::~PassingDrawing() {
  // Acts only while this one is still selected. With B wrapping A, destroying B sends calls to A;
  // destroying A first changes nothing and leaves B passing calls to it, so the outermost must go
  // first.
  if (selected_in_ != nullptr && *selected_in_ == this) *selected_in_ = &inner_;
}

// Leaves the backend and the console stream as they were. A wrapper still selected is bypassed
// from here on.
void reset_screen_state(ScreenState& s) {
  s.last_result = 0;
  s.console_line_open = false;
  s.color = WHITE;
  s.picture.clear();
  s.unshown = false;
  s.drawing = &s.plain_drawing;
}

void initgraph(ScreenState& s, int16_t* graphdriver, int16_t* graphmode,
               const char* /*driver_path*/) {
  // Kept for graphresult(). When the open fails, the picture, the colour and the caller's driver
  // and mode are left alone.
  s.last_result = screen(s, "initgraph").open();
  if (s.last_result == 0) {
    *graphdriver = 9;  // VGA
    *graphmode = 2;    // 640 x 480, 16 colours
    s.picture.clear();
    s.color = WHITE;
    s.unshown = true;
  }
}

int16_t graphresult(ScreenState& s) {
  const int16_t result = s.last_result;
  // Reading the result clears it: a second call gives 0 even after a failed initgraph().
  s.last_result = 0;
  return result;
}

const char* grapherrormsg(ScreenState& s, int16_t errorcode) {
  return screen(s, "grapherrormsg").error_text(errorcode);
}
void closegraph(ScreenState& s) {
  ScreenBackend& b = screen(s, "closegraph");
  // The drawing is told first, while the backend is still open.
  s.drawing->close();
  b.close();
}

void cleardevice(ScreenState& s) {
  screen(s, "cleardevice");
  s.drawing->clear();
  s.unshown = true;
}
void setcolor(ScreenState& s, int16_t c) {
  screen(s, "setcolor");
  s.drawing->set_color(c);
  // Only the masked colour is kept for later lines and texts; the drawing was given the value
  // unmasked.
  s.color = static_cast<uint8_t>(c & raster::kColorMask);
}
void line(ScreenState& s, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  screen(s, "line");
  s.drawing->line(x1, y1, x2, y2, s.color);
  s.unshown = true;
}
void lines_through(ScreenState& s, const ScreenPoint* points, size_t count) {
  screen(s, "lines_through");
  s.drawing->lines_through(points, count, s.color);
  s.unshown = true;
}
void lines_between(ScreenState& s, const ScreenPoint* ends, size_t count) {
  screen(s, "lines_between");
  s.drawing->lines_between(ends, count, s.color);
  s.unshown = true;
}
void outtextxy(ScreenState& s, int16_t x, int16_t y, const char* text) {
  screen(s, "outtextxy");
  s.drawing->text(x, y, text, s.color);
  s.unshown = true;
}
int16_t getmaxx(ScreenState& s) {
  screen(s, "getmaxx");
  return raster::kWidth - 1;
}
int16_t getmaxy(ScreenState& s) {
  screen(s, "getmaxy");
  return raster::kHeight - 1;
}

std::string save_picture_png(const ScreenState& s, const std::string& path, int scale,
                             files::Replace replace, bool* in_place) {
  return raster::save_png(path, s.picture, scale, replace, in_place);
}

int kbhit(ScreenState& s) {
  return screen_shown(s, "kbhit").key_waiting() ? 1 : 0;
}
int getch(ScreenState& s) {
  return screen_shown(s, "getch").read_key();
}
// kbhit() presents the picture before the first wait, so the user sees what the key is asked for.
// The loop tests again after a wait that ended without a key. Only the low 8 bits of getch() are
// returned.
uint8_t wait_key(ScreenState& s) {
  while (!kbhit(s)) s.backend->wait_for_input();
  return static_cast<uint8_t>(getch(s));
}

void wait_for_input_or(ScreenState& s, int fd, int timeout_ms) {
  ScreenBackend& b = screen_shown(s, "wait_for_input_or");
  // With neither a descriptor nor a time limit, only a key can end the wait.
  if (fd < 0 && timeout_ms < 0) {
    b.wait_for_input();
  } else {
    b.wait_for_input_or(fd, timeout_ms);
  }
}

int screen_refresh_rate(ScreenState& s) {
  return screen(s, "screen_refresh_rate").pictures_per_second();
}

// With a negative fd, poll is given no descriptors and simply sleeps for timeout_ms. The outcome
// is not reported, so the caller has to look for itself what ended the wait.
void ScreenBackend::wait_for_input_or(int fd, int timeout_ms) {
  // A backend whose keys are always there has only the descriptor to wait for.
  pollfd wait{fd, POLLIN, 0};
  ::poll(&wait, fd >= 0 ? 1 : 0, timeout_ms);
}

bool take_escape(ScreenState& s) {
  return screen_shown(s, "take_escape").take_escape();
}

void console_to_stderr(ScreenState& s, bool to_stderr) {
  s.console = to_stderr ? stderr : stdout;
}

void console_write(ScreenState& s, const char* text) {
  std::fputs(text, s.console);
  std::fflush(s.console);
  // An empty text leaves the flag alone; "50%" opens a line and "done\n" closes it.
  if (*text != '\0') s.console_line_open = text[std::strlen(text) - 1] != '\n';
  if (s.backend != nullptr) s.backend->show_console_text(text);
}

// Begins on a fresh line: with "50%" still open, "done" is written as "\ndone\n".
void console_line(ScreenState& s, const char* text) {
  std::string line(s.console_line_open ? "\n" : "");
  line.append(text).push_back('\n');
  console_write(s, line.c_str());
}

// Writes to the stream alone; unlike console_write(), it does not pass the newline to the backend.
void console_end_line(ScreenState& s) {
  if (!s.console_line_open) return;
  std::fputc('\n', s.console);
  std::fflush(s.console);
  s.console_line_open = false;
}

void wait_notice(ScreenState& s, const char* text) {
  screen_shown(s, "wait_notice").show_wait_notice(text);
}
