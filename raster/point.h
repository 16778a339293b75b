#pragma once

#include <cstdint>

namespace raster {

// A point of the screen, in the 16-bit coordinates the program draws with.
struct Point {
  int16_t x, y;
};

}  // namespace raster
