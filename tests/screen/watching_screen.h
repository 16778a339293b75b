/*
 * Counts and keeps what the backend is handed, for tests to compare, and answers with set values:
 * a key is always waiting, it is 'q', and no Esc comes.
 */
#pragma once
// A backend that shows nothing and notes what the screen services hand it.

#include <string>
#include <vector>

#include "screen/screen_backend.h"

struct WatchingScreen : ScreenBackend {
  // Set before initgraph; a negative value makes opening fail.
  int16_t open_result = 0;
  int presents = 0;
  // Points at the caller's picture, not a copy.
  const raster::Framebuffer* presented = nullptr;
  int closes = 0;
  std::string console;
  std::vector<std::string> notices;

  int16_t open() override { return open_result; }
  const char* error_text(int16_t) override { return "no screen here"; }
  void close() override { ++closes; }
  void present(const raster::Framebuffer& picture) override {
    ++presents;
    presented = &picture;
  }
  bool key_waiting() override { return true; }
  uint8_t read_key() override { return 'q'; }
  bool take_escape() override { return false; }
  void show_console_text(const char* text) override { console += text; }
  void show_wait_notice(const char* text) override { notices.emplace_back(text); }
};
