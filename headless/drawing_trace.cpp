#include "headless/drawing_trace.h"

#include <charconv>

#include "files/output_file.h"

namespace headless {

DrawingTrace::DrawingTrace(Drawing& inner) : PassingDrawing(inner) {}

DrawingTrace::DrawingTrace(Drawing& inner, files::OutputFile& out)
    : PassingDrawing(inner), out_(&out) {}

void DrawingTrace::add_number(int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line_ += ' ';
  line_.append(digits, end);
}

void DrawingTrace::put_line() {
  line_ += '\n';
  if (out_ != nullptr) {
    out_->write(line_);
  } else {
    kept_ += line_;
  }
  line_.clear();
}

void DrawingTrace::clear() {
  line_ = "clear";
  put_line();
  PassingDrawing::clear();
}

void DrawingTrace::set_color(int16_t requested) {
  line_ = "color";
  add_number(requested);
  put_line();
  PassingDrawing::set_color(requested);
}

void DrawingTrace::line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) {
  line_ = "line";
  for (const int v : {x1, y1, x2, y2}) add_number(v);
  put_line();
  PassingDrawing::line(x1, y1, x2, y2, color);
}

void DrawingTrace::text(int16_t x, int16_t y, const char* text, uint8_t color) {
  line_ = "text";
  add_number(x);
  add_number(y);
  line_ += ' ';
  line_ += text;
  put_line();
  PassingDrawing::text(x, y, text, color);
}

void DrawingTrace::close() {
  line_ = "close";
  put_line();
  PassingDrawing::close();
}

}  // namespace headless
