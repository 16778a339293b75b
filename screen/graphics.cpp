#include "screen/graphics.h"

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "raster/framebuffer.h"
#include "raster/png_writer.h"
#include "raster/polyline_pixels.h"
#include "screen/drawing.h"
#include "screen/screen_backend.h"

namespace {

ScreenBackend* backend = nullptr;
int16_t last_result = 0;
std::FILE* console = stdout;
// The console's last text left its line open: the next message of the program's own starts a
// line of its own.
bool console_line_open = false;

raster::Framebuffer picture;
uint8_t color = WHITE;
// Drawn on since the backend was last handed the picture.
bool unshown = false;

class PictureDrawing : public Drawing {
 public:
  void clear() override { picture.clear(); }
  void set_color(int16_t) override {}
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c) override {
    picture.line(x1, y1, x2, y2, c);
  }
  void text(int16_t x, int16_t y, const char* text, uint8_t c) override {
    picture.text(x, y, text, c);
  }
  void lines_through(const raster::Point* points, size_t count, uint8_t c) override {
    last_run_.draw(points, count, c, picture);
  }
  void lines_between(const raster::Point* ends, size_t count, uint8_t c) override {
    picture.lines_between(ends, count, c);
  }
  void close() override {}

 private:
  raster::PolylinePixels last_run_;
};

PictureDrawing plain_drawing;
Drawing* drawing = &plain_drawing;

ScreenBackend& screen(const char* call) {
  // Drawing or reading keys before a screen was chosen is a wiring mistake in the program.
  if (backend == nullptr) throw std::logic_error(std::string("no screen selected: ") + call);
  return *backend;
}

// The key calls are where the program stops to look at the user: the picture it has drawn
// by then is what the user should see.
ScreenBackend& screen_shown(const char* call) {
  ScreenBackend& s = screen(call);
  if (unshown) {
    unshown = false;
    s.present(picture);
  }
  return s;
}

}  // namespace

void use_screen(ScreenBackend& screen) {
  backend = &screen;
}

const raster::Framebuffer& screen_picture() {
  return picture;
}

Drawing& picture_drawing() {
  return plain_drawing;
}
void use_drawing(Drawing& d) {
  drawing = &d;
}
Drawing& current_drawing() {
  return *drawing;
}

PassingDrawing::~PassingDrawing() {
  if (drawing == this) drawing = &inner_;
}

void reset_screen_state() {
  last_result = 0;
  console_line_open = false;
  color = WHITE;
  picture.clear();
  unshown = false;
  drawing = &plain_drawing;
}

void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*driver_path*/) {
  last_result = screen("initgraph").open();
  if (last_result == 0) {
    *graphdriver = 9;  // VGA
    *graphmode = 2;    // 640 x 480, 16 colours
    picture.clear();
    color = WHITE;
    unshown = true;
  }
}

int16_t graphresult() {
  const int16_t result = last_result;
  last_result = 0;
  return result;
}

const char* grapherrormsg(int16_t errorcode) {
  return screen("grapherrormsg").error_text(errorcode);
}
void closegraph() {
  ScreenBackend& s = screen("closegraph");
  drawing->close();
  s.close();
}

void cleardevice() {
  screen("cleardevice");
  drawing->clear();
  unshown = true;
}
void setcolor(int16_t c) {
  screen("setcolor");
  drawing->set_color(c);
  color = static_cast<uint8_t>(c & raster::kColorMask);
}
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  screen("line");
  drawing->line(x1, y1, x2, y2, color);
  unshown = true;
}
void lines_through(const ScreenPoint* points, size_t count) {
  screen("lines_through");
  drawing->lines_through(points, count, color);
  unshown = true;
}
void lines_between(const ScreenPoint* ends, size_t count) {
  screen("lines_between");
  drawing->lines_between(ends, count, color);
  unshown = true;
}
void outtextxy(int16_t x, int16_t y, const char* text) {
  screen("outtextxy");
  drawing->text(x, y, text, color);
  unshown = true;
}
int16_t getmaxx() {
  screen("getmaxx");
  return raster::kWidth - 1;
}
int16_t getmaxy() {
  screen("getmaxy");
  return raster::kHeight - 1;
}

std::string save_picture_png(const std::string& path, int scale, files::Replace replace,
                             bool* in_place) {
  return raster::save_png(path, picture, scale, replace, in_place);
}

int kbhit() {
  return screen_shown("kbhit").key_waiting() ? 1 : 0;
}
int getch() {
  return screen_shown("getch").read_key();
}
uint8_t wait_key() {
  while (!kbhit()) backend->wait_for_input();
  return static_cast<uint8_t>(getch());
}

void wait_for_input_or(int fd, int timeout_ms) {
  ScreenBackend& s = screen_shown("wait_for_input_or");
  if (fd < 0 && timeout_ms < 0) {
    s.wait_for_input();
  } else {
    s.wait_for_input_or(fd, timeout_ms);
  }
}

int screen_refresh_rate() {
  return screen("screen_refresh_rate").pictures_per_second();
}

void ScreenBackend::wait_for_input_or(int fd, int timeout_ms) {
  // A backend whose keys are always there has only the descriptor to wait for.
  pollfd wait{fd, POLLIN, 0};
  ::poll(&wait, fd >= 0 ? 1 : 0, timeout_ms);
}

bool take_escape() {
  return screen_shown("take_escape").take_escape();
}

void console_to_stderr(bool to_stderr) {
  console = to_stderr ? stderr : stdout;
}

void console_write(const char* text) {
  std::fputs(text, console);
  std::fflush(console);
  if (*text != '\0') console_line_open = text[std::strlen(text) - 1] != '\n';
  if (backend != nullptr) backend->show_console_text(text);
}

void console_line(const char* text) {
  std::string line(console_line_open ? "\n" : "");
  line.append(text).push_back('\n');
  console_write(line.c_str());
}

void console_end_line() {
  if (!console_line_open) return;
  std::fputc('\n', console);
  std::fflush(console);
  console_line_open = false;
}

void wait_notice(const char* text) {
  screen_shown("wait_notice").show_wait_notice(text);
}
