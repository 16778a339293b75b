#pragma once
// A 640 x 480 picture of 16-colour palette indices, drawn with one-pixel lines and an
// 8 x 8 bitmap font: what both the window and the headless screen show.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "raster/point.h"

namespace raster {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
// The picture has four bit planes: higher bits of a colour index have nowhere to go.
inline constexpr uint8_t kColorMask = 0x0F;

struct Rgb {
  uint8_t r, g, b;
};

// The standard 16-colour palette, index to RGB.
extern const std::array<Rgb, 16> kPalette;

class Framebuffer {
 public:
  // Every pixel to colour 0.
  void clear();
  // Solid Bresenham line between any two 16-bit points, clipped to the picture: the pixels
  // drawn are exactly those of the unclipped line that fall inside, and far-off end points
  // cost no long loop.
  void line(int x1, int y1, int x2, int y2, uint8_t color);
  // The count - 1 lines from each point to the next, exactly as line() one after another.
  void lines_through(const Point* points, size_t count, uint8_t color);
  // The count lines from ends[2n] to ends[2n + 1], exactly as line() one after another.
  void lines_between(const Point* ends, size_t count, uint8_t color);
  // Sets the pixels at these row-major offsets, each below kWidth * kHeight.
  void fill(const uint32_t* offsets, size_t count, uint8_t color);
  // Text in the 8 x 8 font, top-left corner of the first cell at (x, y), 8 pixels a
  // character, clipped to the picture; only the set bits of each glyph are drawn.
  void text(int x, int y, std::string_view text, uint8_t color);

  uint8_t at(int x, int y) const { return pixels_[y * kWidth + x]; }
  // Row-major palette indices, kWidth * kHeight of them.
  const uint8_t* data() const { return pixels_.data(); }

 private:
  void plot(int x, int y, uint8_t color);
  std::array<uint8_t, kWidth * kHeight> pixels_{};
};

}  // namespace raster
