#pragma once
// Keeps the vector form of the picture (raster/display_list.h) as it is drawn.

#include "raster/display_list.h"
#include "screen/drawing.h"

namespace headless {

using raster::DisplayList;
using raster::DrawnItem;

// Keeps the display list of the drawing calls it passes on.
class DisplayListRecorder : public PassingDrawing {
 public:
  explicit DisplayListRecorder(Drawing& inner) : PassingDrawing(inner) {}

  void clear() override {
    items_.clear();
    PassingDrawing::clear();
  }
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) override {
    items_.push_back({DrawnItem::Kind::kLine, color, x1, y1, x2, y2, {}});
    PassingDrawing::line(x1, y1, x2, y2, color);
  }
  void text(int16_t x, int16_t y, const char* text, uint8_t color) override {
    items_.push_back({DrawnItem::Kind::kText, color, x, y, x, y, text});
    PassingDrawing::text(x, y, text, color);
  }

  const DisplayList& items() const { return items_; }

 private:
  DisplayList items_;
};

}  // namespace headless
