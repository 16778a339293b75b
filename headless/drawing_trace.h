#pragma once
// The drawing trace: every drawing call written down as it is made, one line each, and
// passed on: clear, color C, line X1 Y1 X2 Y2, text X Y STRING, close.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen/drawing.h"

namespace files {
class OutputFile;
}

namespace headless {

class DrawingTrace : public PassingDrawing {
 public:
  // Keeps the lines in memory, for text().
  explicit DrawingTrace(Drawing& inner);
  // Writes the lines to `out` as they are made, a few pages at a time; `out` must outlive
  // the trace, and says whether every write went through.
  DrawingTrace(Drawing& inner, files::OutputFile& out);
  // Writes what is still held.
  ~DrawingTrace() override;

  void clear() override;
  void set_color(int16_t requested) override;
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) override;
  void text(int16_t x, int16_t y, const char* text, uint8_t color) override;
  void close() override;

  // The lines kept in memory (empty when they go to a file).
  const std::string& text() const { return kept_; }

 private:
  void add(std::string_view bytes);
  void add_number(int value);
  // Ends a line; the lines go on once a good many have gathered (at once, in memory).
  void end_line();
  void flush();

  files::OutputFile* out_ = nullptr;
  std::string kept_;
  std::vector<char> held_;
  size_t used_ = 0;
};

}  // namespace headless
