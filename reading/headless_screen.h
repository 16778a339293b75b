#pragma once
// A screen without a window: it takes its keys from a script and shows nothing. The picture
// is the screen services' own (screen_picture()); a trace or a vector picture is recorded
// only by a recorder wrapped around the drawing (drawing_trace.h, display_list.h).

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "screen/screen_backend.h"

namespace reading {

// Thrown when the program asks for a key and the script has none left.
struct KeysRunOut : std::exception {
  const char* what() const noexcept override { return "the key script has run out"; }
};

class HeadlessScreen : public ScreenBackend {
 public:
  explicit HeadlessScreen(std::string keys = {});

  int16_t open() override { return 0; }
  const char* error_text(int16_t code) override;
  void close() override {}
  void present(const raster::Framebuffer&) override {}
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

 private:
  std::deque<uint8_t> keys_;
  std::function<void(const char*)> wait_notice_hook_;
};

}  // namespace reading
