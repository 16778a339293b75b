#pragma once
// A screen that shows nothing, which keeps what the readout tells the user and
// hands it an Esc when the test says so.

#include <string>
#include <vector>

#include "screen/screen_backend.h"

class FakeScreen : public ScreenBackend {
 public:
  std::string console;               // all console text, in order
  std::vector<std::string> notices;  // every wait notice, "" when one was cleared
  int escape_at = 0;                 // the take_escape call (counted from 1) that finds Esc
  int escape_calls = 0;

  int16_t open() override { return 0; }
  const char* error_text(int16_t) override { return ""; }
  void close() override {}
  void present(const raster::Framebuffer&) override {}
  bool key_waiting() override { return false; }
  uint8_t read_key() override { return 0; }
  bool take_escape() override { return ++escape_calls == escape_at; }
  void show_console_text(const char* text) override { console += text; }
  void show_wait_notice(const char* text) override { notices.emplace_back(text); }
};
