#pragma once
// A screen without a window: it draws into a framebuffer, keeps the vector form of the
// picture and a trace of every drawing call, and takes its keys from a script.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "headless/display_list.h"
#include "raster/framebuffer.h"
#include "screen/screen_backend.h"

namespace headless {

// Thrown when the program asks for a key and the script has none left.
struct KeysRunOut : std::exception {
  const char* what() const noexcept override { return "the key script has run out"; }
};

class HeadlessScreen : public ScreenBackend {
 public:
  // Without `record` only the framebuffer is kept: no trace and no vector picture.
  explicit HeadlessScreen(std::string keys = {}, bool record = true);

  int16_t open() override;
  const char* error_text(int16_t code) override;
  void close() override;
  void clear() override;
  void set_color(int16_t color) override;
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
  void text(int16_t x, int16_t y, const char* text) override;
  int16_t max_x() override { return raster::kWidth - 1; }
  int16_t max_y() override { return raster::kHeight - 1; }
  bool key_waiting() override;
  uint8_t read_key() override;
  bool take_escape() override;
  void show_console_text(const char*) override {}
  void show_wait_notice(const char* text) override {
    if (wait_notice_hook_) wait_notice_hook_(text);
  }
  // Called with what a long wait is waiting for ("" when it is over); nothing by default.
  void on_wait_notice(std::function<void(const char*)> hook) {
    wait_notice_hook_ = std::move(hook);
  }

  // One line per drawing call: clear, color C, line X1 Y1 X2 Y2, text X Y STRING, close.
  const std::string& trace() const { return trace_; }
  const raster::Framebuffer& picture() const { return picture_; }
  const DisplayList& drawn() const { return drawn_; }

 private:
  std::deque<uint8_t> keys_;
  std::string trace_;
  raster::Framebuffer picture_;
  DisplayList drawn_;
  uint8_t color_ = 15;
  bool record_;
  std::function<void(const char*)> wait_notice_hook_;
};

}  // namespace headless
