#pragma once
// What the screen services hold, over the state they show: the chosen screen, the picture
// as the program has drawn it, the drawing colour, where the drawing calls go and the
// console's line. One value for each session or picture, as the state beneath it is.

#include <cstdint>
#include <cstdio>

#include "raster/framebuffer.h"
#include "raster/polyline_pixels.h"
#include "screen/drawing.h"
#include "state/state.h"

class ScreenBackend;

// The picture itself, as the drawing calls reach it.
class PictureDrawing : public Drawing {
 public:
  explicit PictureDrawing(raster::Framebuffer& picture) : picture_(picture) {}
  void clear() override { picture_.clear(); }
  void set_color(int16_t) override {}
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c) override {
    picture_.line(x1, y1, x2, y2, c);
  }
  void text(int16_t x, int16_t y, const char* text, uint8_t c) override {
    picture_.text(x, y, text, c);
  }
  void lines_through(const raster::Point* points, size_t count, uint8_t c) override {
    last_run_.draw(points, count, c, picture_);
  }
  void lines_between(const raster::Point* ends, size_t count, uint8_t c) override {
    picture_.lines_between(ends, count, c);
  }
  void close() override {}

 private:
  raster::Framebuffer& picture_;
  raster::PolylinePixels last_run_;
};

struct ScreenState : State {
  ScreenState() = default;

  // The screen the services talk to; none until one is selected (use_screen).
  ScreenBackend* backend = nullptr;
  // The graphics result that graphresult hands back once.
  int16_t last_result = 0;
  // Where console_write's text goes.
  std::FILE* console = stdout;
  // The console's last text left its line open: the next message of the program's own starts
  // a line of its own.
  bool console_line_open = false;

  raster::Framebuffer picture;
  uint8_t color = 15;  // WHITE
  // Drawn on since the backend was last handed the picture.
  bool unshown = false;
  PictureDrawing plain_drawing{picture};
  Drawing* drawing = &plain_drawing;
};
