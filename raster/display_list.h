#pragma once
// What has been drawn since the screen was last cleared, in drawing order: the vector
// form of the picture, for the SVG output.

#include <cstdint>
#include <string>
#include <vector>

namespace raster {

struct DrawnItem {
  enum class Kind { kLine, kText } kind;
  uint8_t color;
  int16_t x1, y1, x2, y2;  // a text uses x1, y1 as its top-left corner
  std::string text;
};

using DisplayList = std::vector<DrawnItem>;

}  // namespace raster
