#pragma once
// The drawing calls as they reach the picture. The picture itself is one Drawing; a
// recorder (the render tool's trace, its vector picture) wraps another Drawing, writes each
// call down and passes it on, so recording costs something only where it was asked for.

#include <cstddef>
#include <cstdint>

#include "raster/point.h"

struct ScreenState;

class Drawing {
 public:
  virtual ~Drawing() = default;

  virtual void clear() = 0;
  // The colour as the program passed it to setcolor; the lines and texts that follow carry
  // the palette index it selects.
  virtual void set_color(int16_t requested) = 0;
  // Coordinates as the program passed them; the picture clips.
  virtual void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) = 0;
  virtual void text(int16_t x, int16_t y, const char* text, uint8_t color) = 0;
  // The count - 1 lines from each point to the next, as line() one after another; a
  // recorder writes each of them down.
  virtual void lines_through(const raster::Point* points, size_t count, uint8_t color) {
    for (size_t i = 1; i < count; ++i)
      line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, color);
  }
  // The count lines from ends[2n] to ends[2n + 1], as line() one after another; a
  // recorder writes each of them down.
  virtual void lines_between(const raster::Point* ends, size_t count, uint8_t color) {
    for (size_t n = 0; n < count; ++n)
      line(ends[2 * n].x, ends[2 * n].y, ends[2 * n + 1].x, ends[2 * n + 1].y, color);
  }
  // The screen is being closed.
  virtual void close() = 0;
};

// A Drawing that passes every call on to the one it wraps. When it goes away while the
// drawing calls still go through it, they go to the wrapped one again.
class PassingDrawing : public Drawing {
 public:
  explicit PassingDrawing(Drawing& inner) : inner_(inner) {}
  ~PassingDrawing() override;
  PassingDrawing(const PassingDrawing&) = delete;
  PassingDrawing& operator=(const PassingDrawing&) = delete;

  void clear() override { inner_.clear(); }
  void set_color(int16_t requested) override { inner_.set_color(requested); }
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) override {
    inner_.line(x1, y1, x2, y2, color);
  }
  void text(int16_t x, int16_t y, const char* text, uint8_t color) override {
    inner_.text(x, y, text, color);
  }
  void close() override { inner_.close(); }

 private:
  friend void use_drawing(ScreenState& s, Drawing& drawing);
  Drawing& inner_;
  // Where the drawing calls of the state that selected this one are sent.
  Drawing** selected_in_ = nullptr;
};

// The framebuffer the screen of `s` shows (screen_picture(s)).
Drawing& picture_drawing(ScreenState& s);
// Sends the drawing calls of `s` through `drawing`, which must end at picture_drawing(s).
void use_drawing(ScreenState& s, Drawing& drawing);
// Where the drawing calls of `s` go now.
Drawing& current_drawing(ScreenState& s);
