#include "screen/graphics.h"

#include <cstdio>

#include "screen/screen_backend.h"

namespace {
ScreenBackend* backend = nullptr;
int16_t last_result = 0;
std::FILE* console = stdout;
}  // namespace

void use_screen(ScreenBackend& screen) {
  backend = &screen;
}

void reset_screen_state() {
  last_result = 0;
}

void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*driver_path*/) {
  last_result = backend->open();
  if (last_result == 0) {
    *graphdriver = 9;  // VGA
    *graphmode = 2;    // 640 x 480, 16 colours
  }
}

int16_t graphresult() {
  const int16_t result = last_result;
  last_result = 0;
  return result;
}

const char* grapherrormsg(int16_t errorcode) {
  return backend->error_text(errorcode);
}
void closegraph() {
  backend->close();
}
void cleardevice() {
  backend->clear();
}
void setcolor(int16_t color) {
  backend->set_color(color);
}
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  backend->line(x1, y1, x2, y2);
}
void outtextxy(int16_t x, int16_t y, const char* text) {
  backend->text(x, y, text);
}
int16_t getmaxx() {
  return backend->max_x();
}
int16_t getmaxy() {
  return backend->max_y();
}

int kbhit() {
  return backend->key_waiting() ? 1 : 0;
}
int getch() {
  return backend->read_key();
}
uint8_t wait_key() {
  while (!kbhit()) {
  }
  return static_cast<uint8_t>(getch());
}

bool take_escape() {
  return backend->take_escape();
}

void console_to_stderr(bool to_stderr) {
  console = to_stderr ? stderr : stdout;
}

void console_write(const char* text) {
  std::fputs(text, console);
  std::fflush(console);
  if (backend != nullptr) backend->show_console_text(text);
}

void wait_notice(const char* text) {
  backend->show_wait_notice(text);
}
