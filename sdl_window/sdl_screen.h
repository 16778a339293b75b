#pragma once
// The screen and keyboard in a desktop window: the 640 x 480 picture enlarged with square
// pixels straight into the window's own pixels, and the keyboard delivered one byte at a
// time as the old console did.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "raster/framebuffer.h"
#include "screen/screen_backend.h"
#include "sdl_window/fd_wakeup.h"
#include "sdl_window/key_queue.h"
#include "sdl_window/key_translate.h"
#include "sdl_window/mouse_gesture.h"
#include "sdl_window/window_picture.h"

class SdlScreen : public ScreenBackend {
 public:
  // The status strip shows the facts of `program`, which must outlive the screen.
  explicit SdlScreen(const ProgramState& program);
  ~SdlScreen() override;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  int16_t open() override;
  const char* error_text(int16_t code) override;
  void close() override;

  void present(const raster::Framebuffer& picture) override;

  bool key_waiting() override;
  void wait_for_input() override;
  void wait_for_input_or(int fd, int timeout_ms) override;
  int pictures_per_second() override;
  uint8_t read_key() override;
  bool take_escape() override;

  void show_console_text(const char* text) override;
  void show_wait_notice(const char* text) override;

 private:
  const ProgramState& program_;
  int16_t fail(int16_t code, const char* text);
  void destroy_window();
  // Handles the events that are there; with `wait`, first sleeps until one arrives (for at
  // most `timeout_ms`, -1: no limit).
  void pump_events(bool wait, int timeout_ms = -1);
  void handle_event(const SDL_Event& event);
  void request_close();
  void toggle_fullscreen();
  // Brings the window up to date with the latest picture handed over.
  void show();
  // Paints the whole window: black around the picture.
  bool paint_all(SDL_Surface* surface);
  void fill_borders(SDL_Surface* target) const;
  bool paint_changes(SDL_Surface* surface);
  // Paints what changed of the status strip's text, adding the rectangles painted to those
  // the display is sent.
  bool paint_strip_changes(SDL_Surface* surface, std::vector<SDL_Rect>& rects);
  // The surface to paint on: the window's own when it has 32-bit pixels, else one of that
  // kind which is then copied (converted) to the window's.
  SDL_Surface* paint_target(SDL_Surface* window_surface);
  void update_title();

  SDL_Window* window_ = nullptr;
  SDL_Surface* converted_ = nullptr;
  uint32_t colors_[16] = {};
  // The picture handed over last, and what the window shows of it.
  const raster::Framebuffer* latest_ = nullptr;
  std::unique_ptr<raster::Framebuffer> shown_;
  sdl_window::Area placement_{};
  // The status strip below the picture (zero height when there is no room) and its text.
  sdl_window::Area strip_{};
  std::vector<std::string> strip_lines_;
  // The window's pixels are no longer what was painted (new size, new surface).
  bool repaint_all_ = true;
  // The window was uncovered: its pixels are still right, the display needs them again.
  bool exposed_ = false;
  bool latest_shown_ = true;
  uint64_t last_pump_ms_ = 0;

  sdl_window::KeyTranslator translator_;
  sdl_window::MouseGestures mouse_;
  sdl_window::KeyQueue keys_;
  bool close_requested_ = false;

  // Wakes the wait for input when a descriptor the program waits on becomes readable.
  sdl_window::FdWakeup wakeup_;
  uint32_t wakeup_event_ = 0;

  std::string error_text_;
  std::string console_text_;
  std::string wait_notice_;
  std::string title_place_;  // the followed run's record the title names
};
