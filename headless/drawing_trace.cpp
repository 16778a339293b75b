/*
 * Turns each drawing call into a line of text in one fixed buffer, then hands the call on to the
 * wrapped drawing. A line is built by add() and add_number() and closed by end_line(), which
 * decides whether flush() moves the buffer on, to the output file or to the kept string.
 */
#include "headless/drawing_trace.h"

#include <charconv>
#include <cstring>

#include "files/output_file.h"

namespace headless {
namespace {

// Lines gather up to this many bytes before they are written.
constexpr size_t kHeldBytes = 64 * 1024;
// Room for the longest line of numbers: a word and four 16-bit numbers.
constexpr size_t kNumberLineRoom = 64;

}  // namespace

DrawingTrace::DrawingTrace(Drawing& inner)
    : PassingDrawing(inner), held_(kHeldBytes + kNumberLineRoom) {}

DrawingTrace::DrawingTrace(Drawing& inner, files::OutputFile& out)
    : PassingDrawing(inner), out_(&out), held_(kHeldBytes + kNumberLineRoom) {}

DrawingTrace::~DrawingTrace() {
  flush();
}

void DrawingTrace::flush() {
  if (used_ == 0) return;
  if (out_ != nullptr) {
    // The result can be dropped: the output file remembers a failed write.
    out_->write(held_.data(), used_);
  } else {
    kept_.append(held_.data(), used_);
  }
  used_ = 0;
}

void DrawingTrace::add(std::string_view bytes) {
  if (used_ + bytes.size() > held_.size()) {
    flush();
    if (bytes.size() > held_.size()) {
      // A text longer than all that is held goes on by itself.
      if (out_ != nullptr) {
        out_->write(bytes);
      } else {
        kept_ += bytes;
      }
      return;
    }
  }
  std::memcpy(held_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

// Makes no check for room. A line starts with fewer than kHeldBytes held, and its word and at most
// four numbers, each up to seven bytes with the space (-32768), fit in the spare 64.
void DrawingTrace::add_number(int value) {
  held_[used_++] = ' ';
  used_ =
      std::to_chars(held_.data() + used_, held_.data() + held_.size(), value).ptr - held_.data();
}

void DrawingTrace::end_line() {
  add("\n");
  // text() returns only what was flushed, so in memory no line may wait here.
  if (out_ == nullptr || used_ >= kHeldBytes) flush();
}

void DrawingTrace::clear() {
  add("clear");
  end_line();
  PassingDrawing::clear();
}

void DrawingTrace::set_color(int16_t requested) {
  add("color");
  add_number(requested);
  end_line();
  PassingDrawing::set_color(requested);
}

void DrawingTrace::line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) {
  add("line");
  for (const int v : {x1, y1, x2, y2}) add_number(v);
  end_line();
  PassingDrawing::line(x1, y1, x2, y2, color);
}

void DrawingTrace::text(int16_t x, int16_t y, const char* text, uint8_t color) {
  add("text");
  add_number(x);
  add_number(y);
  add(" ");
  add(text);
  end_line();
  PassingDrawing::text(x, y, text, color);
}

void DrawingTrace::close() {
  add("close");
  end_line();
  PassingDrawing::close();
}

}  // namespace headless
