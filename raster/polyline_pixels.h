#pragma once
// The pixels that a run of lines of one colour sets, each pixel once. Setting them in any
// order gives the picture that drawing the lines one after another gives, since every
// pixel ends in the same colour; a run drawn again from the same points can set them
// straight from here.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/framebuffer.h"
#include "raster/point.h"

namespace raster {

class PolylinePixels {
 public:
  // Draws the count - 1 lines from each point to the next. A run seen twice in a row
  // (the waveform trace after a scale key) has its pixels gathered the second time and
  // set straight from them after; a run seen once costs the lines and a copy of its points.
  // The plain twin (raster/fast_paths.h) draws the lines every time.
  void draw(const Point* points, size_t count, uint8_t color, Framebuffer& picture);

  // Whether these are the points of the run last drawn.
  bool holds(const Point* points, size_t count) const;

 private:
  // Gathers the pixels of the lines from each of points_ to the next.
  void gather();

  std::vector<Point> points_;
  bool gathered_ = false;
  std::vector<uint32_t> offsets_;
  // One bit a pixel of the picture, set while gathering: among the pixels.
  std::vector<uint64_t> taken_ = std::vector<uint64_t>(kWidth * kHeight / 64);
};

}  // namespace raster
