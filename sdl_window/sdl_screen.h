#pragma once
// The screen and keyboard in a desktop window: the 640 x 480 picture scaled up with square
// pixels, and the keyboard delivered one byte at a time as the old console did.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "raster/framebuffer.h"
#include "screen/screen_backend.h"
#include "sdl_window/key_queue.h"
#include "sdl_window/key_translate.h"

class SdlScreen : public ScreenBackend {
 public:
  SdlScreen();
  ~SdlScreen() override;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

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

  void show_console_text(const char* text) override;
  void show_wait_notice(const char* text) override;
  std::string save_png(const std::string& path, int scale) override;

 private:
  int16_t fail(int16_t code, const char* text);
  void destroy_window();
  bool create_texture();
  void pump_events(uint32_t wait_ms);
  void handle_event(const SDL_Event& event);
  void request_close();
  void toggle_fullscreen();
  void present();
  void update_title();

  std::unique_ptr<raster::Framebuffer> picture_;
  uint8_t color_ = 15;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The picture changed since it was last copied to the texture.
  bool picture_changed_ = true;
  // The window needs the texture shown again (new picture, exposed, resized).
  bool window_stale_ = true;
  uint64_t last_pump_ms_ = 0;

  sdl_window::KeyTranslator translator_;
  sdl_window::KeyQueue keys_;
  bool close_requested_ = false;

  std::string error_text_;
  std::string console_text_;
  std::string wait_notice_;
};
