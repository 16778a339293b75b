#include "sdl_window/sdl_screen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "app/status_lines.h"
#include "sdl_window/status_strip.h"
#include "sdl_window/terminal_key.h"
#include "sdl_window/window_title.h"
#include "sdl_window/x11_errors.h"
#include "state/state.h"

namespace {

// A failure of SDL's video start-up, including finding no display at all.
constexpr int16_t kNoVideo = -2;
// The window could not be made.
constexpr int16_t kNoWindow = -3;

// A busy wait asks for Esc far more often than events need handling.
constexpr uint64_t kBusyPumpIntervalMs = 5;

constexpr std::size_t kMaxConsoleText = 200;

constexpr sdl_window::Area kWholePicture{0, 0, raster::kWidth, raster::kHeight};
// The status strip's text, light grey: it is not part of the picture.
constexpr int kStripInk = 7;

// SDL's stand-ins for a display: they run, but nobody can see their window.
bool is_invisible_driver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

SDL_Rect to_rect(const sdl_window::Area& area) {
  return {area.x, area.y, area.w, area.h};
}

// What the status strip says now: the record, then the key loop and the run on show.
std::vector<std::string> strip_lines(const ProgramState& s) {
  std::vector<std::string> lines{sdl_window::status_text(s.record_info, s.E_masshtab),
                                 status_place_line(s), status_facts_line(s)};
  for (std::string& line : sdl_window::strip_wrapped(status_outcome_line(s), 2)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

// Holds a surface's pixels still while they are painted.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(surface), locked_(!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {}
  ~SurfaceLock() {
    if (locked_ && SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  bool locked() const { return locked_; }

 private:
  SDL_Surface* surface_;
  bool locked_;
};

// With no Wayland display named and no runtime folder to find one in, SDL's Wayland driver
// cannot connect, and the Wayland library says so on standard error beside the program's
// own "Graphics error" line: SDL is asked for its other drivers, in its own order. An
// SDL_VIDEODRIVER in the environment still decides.
void leave_out_unreachable_wayland() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat status {};
  const bool runtime_folder = runtime != nullptr && *runtime == '/' &&
                              ::stat(runtime, &status) == 0 && S_ISDIR(status.st_mode);
  if (std::getenv("WAYLAND_DISPLAY") == nullptr && !runtime_folder) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
  }
}

}  // namespace

SdlScreen::SdlScreen(const ProgramState& program)
    : program_(program), shown_(std::make_unique<raster::Framebuffer>()) {}

SdlScreen::~SdlScreen() {
  close();
}

int16_t SdlScreen::open() {
  if (window_ != nullptr) return 0;
  // The window's own pixels, sent through the window system's shared memory: a GPU would
  // save nothing on this picture, and looking for one loads a whole GL stack, which without
  // a GPU draws in software on many threads. SDL_FRAMEBUFFER_ACCELERATION=1 in the
  // environment still asks for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // An ordinary window on the desktop, not a game that wants the compositor out of its way.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Before SDL_Init: SDL's X11 driver keeps the handler it finds and puts it back when it
  // closes its connections, which is when a late wake-up's error arrives.
  pass_over_late_wakeups();
  leave_out_unreachable_wayland();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(kNoVideo, SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (is_invisible_driver(driver)) {
    const std::string text =
        std::string("No display found (SDL could only offer its invisible \"") + driver +
        "\" video driver)";
    return fail(kNoVideo, text.c_str());
  }

  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * raster::kWidth &&
      usable.h >= 2 * raster::kHeight) {
    scale = 2;
  }
  // Room for the status strip under the picture.
  window_ =
      SDL_CreateWindow(sdl_window::kProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       scale * raster::kWidth, scale * (raster::kHeight + sdl_window::kStripHeight),
                       SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return fail(kNoWindow, SDL_GetError());
  if (SDL_GetWindowSurface(window_) == nullptr) return fail(kNoWindow, SDL_GetError());
  SDL_StartTextInput();

  keys_.clear();
  close_requested_ = false;
  latest_ = nullptr;
  shown_->clear();
  repaint_all_ = true;
  update_title();
  return 0;
}

const char* SdlScreen::error_text(int16_t code) {
  if (code == 0) return "No error";
  return error_text_.empty() ? "Graphics start-up failed" : error_text_.c_str();
}

int16_t SdlScreen::fail(int16_t code, const char* text) {
  // SDL's text first: taking the window down may overwrite it.
  error_text_ = text != nullptr && *text != '\0' ? text : "Graphics start-up failed";
  destroy_window();
  SDL_Quit();
  return code;
}

void SdlScreen::close() {
  if (window_ == nullptr) return;
  destroy_window();
  SDL_Quit();
}

void SdlScreen::destroy_window() {
  wakeup_.stop();
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  converted_ = nullptr;
  window_ = nullptr;
  latest_ = nullptr;
}

void SdlScreen::present(const raster::Framebuffer& picture) {
  latest_ = &picture;
  latest_shown_ = false;
  // Keys typed ahead are handled first; the picture is shown once they are.
  if (keys_.empty()) show();
}

bool SdlScreen::key_waiting() {
  if (window_ == nullptr) return false;
  keys_.watch_escape(false);
  if (keys_.empty()) {
    show();
    pump_events(false);
    if (keys_.empty()) show();
  }
  // The program ends on "q" in every loop; a close request stays in force until it does.
  if (close_requested_ && keys_.empty()) keys_.push('q');
  return !keys_.empty();
}

uint8_t SdlScreen::read_key() {
  if (window_ == nullptr) return sdl_window::read_terminal_key(STDIN_FILENO);
  while (!key_waiting()) wait_for_input();
  const uint8_t byte = keys_.pop();
  if (!console_text_.empty()) {
    console_text_.clear();
    update_title();
  }
  return byte;
}

void SdlScreen::wait_for_input() {
  if (window_ == nullptr) return;
  show();
  // Asleep until the window system has something for the window: no timer wakes it.
  pump_events(true);
}

void SdlScreen::wait_for_input_or(int fd, int timeout_ms) {
  if (window_ == nullptr) return;
  show();
  if (fd >= 0) {
    if (wakeup_event_ == 0) wakeup_event_ = SDL_RegisterEvents(1);
    // Without the helper the wait can only be for the window system and the time limit.
    if (wakeup_event_ != uint32_t(-1)) wakeup_.arm(fd, wakeup_event_);
  }
  pump_events(true, timeout_ms);
}

int SdlScreen::pictures_per_second() {
  SDL_DisplayMode mode{};
  if (window_ != nullptr && SDL_GetWindowDisplayMode(window_, &mode) == 0 &&
      mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return ScreenBackend::pictures_per_second();
}

bool SdlScreen::take_escape() {
  if (window_ == nullptr) return false;
  // Only a wait asks for Esc, and during a wait an Esc is seen however full the buffer is.
  keys_.watch_escape(true);
  if (SDL_GetTicks64() - last_pump_ms_ >= kBusyPumpIntervalMs) {
    show();
    pump_events(false);
  }
  if (close_requested_) return true;
  return keys_.take_escape();
}

void SdlScreen::show_console_text(const char* text) {
  const std::string shown = sdl_window::one_line(text);
  if (shown.empty()) return;
  if (!console_text_.empty()) console_text_ += ' ';
  console_text_ += shown;
  // A flood of messages keeps its latest part.
  if (console_text_.size() > kMaxConsoleText) {
    console_text_.erase(0, console_text_.size() - kMaxConsoleText);
  }
  update_title();
}

void SdlScreen::show_wait_notice(const char* text) {
  wait_notice_ = sdl_window::one_line(text);
  update_title();
  if (window_ == nullptr) return;
  show();
  pump_events(false);
}

void SdlScreen::pump_events(bool wait, int timeout_ms) {
  if (!close_requested_) mouse_.flush(keys_);
  SDL_Event event;
  if (wait &&
      (timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms)) != 0) {
    handle_event(event);
  }
  while (SDL_PollEvent(&event) != 0) handle_event(event);
  last_pump_ms_ = SDL_GetTicks64();
}

void SdlScreen::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      request_close();
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          request_close();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          repaint_all_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          exposed_ = true;
          break;
        default:
          break;
      }
      return;
    default:
      break;
  }
  if (sdl_window::is_fullscreen_toggle(event)) {
    toggle_fullscreen();
    return;
  }
  if (close_requested_) {
    translator_.translate(event);  // it follows the keys pressed all the same
    return;
  }
  const int enlargement = std::max(placement_.w / raster::kWidth, 1);
  if (mouse_.handle(event, enlargement, keys_)) return;
  const auto bytes = translator_.translate(event);
  keys_.push_key(bytes.data(), bytes.size());
}

void SdlScreen::request_close() {
  close_requested_ = true;
  keys_.clear();
  keys_.push('q');
}

void SdlScreen::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint_all_ = true;
}

void SdlScreen::show() {
  if (window_ == nullptr) return;
  // The strip's text changes without a picture too: a mode's key, a step's place in the run.
  if (!repaint_all_ && latest_shown_ && !exposed_ &&
      (strip_.h == 0 || strip_lines(program_) == strip_lines_)) {
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const bool painted =
      repaint_all_ || placement_ != sdl_window::place_picture(surface->w, surface->h)
          ? paint_all(surface)
          : paint_changes(surface);
  if (following_run(program_) && run_position(program_) != title_place_) update_title();
  if (!painted) {
    // The picture kept as shown may already be the latest while the window is not: only a
    // whole repaint is sure to mend it.
    repaint_all_ = true;
    return;
  }
  repaint_all_ = exposed_ = false;
  latest_shown_ = true;
}

SDL_Surface* SdlScreen::paint_target(SDL_Surface* window_surface) {
  if (window_surface->format->BytesPerPixel == 4) return window_surface;
  if (converted_ != nullptr &&
      (converted_->w != window_surface->w || converted_->h != window_surface->h)) {
    SDL_FreeSurface(converted_);
    converted_ = nullptr;
  }
  if (converted_ == nullptr) {
    converted_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                                SDL_PIXELFORMAT_XRGB8888);
  }
  return converted_;
}

void SdlScreen::fill_borders(SDL_Surface* target) const {
  const sdl_window::Area& p = placement_;
  const SDL_Rect borders[] = {
      {0, 0, target->w, p.y},
      {0, p.y + p.h, target->w, target->h - p.y - p.h},
      {0, p.y, p.x, p.h},
      {p.x + p.w, p.y, target->w - p.x - p.w, p.h},
  };
  for (const SDL_Rect& border : borders) {
    if (border.w > 0 && border.h > 0) SDL_FillRect(target, &border, colors_[0]);
  }
}

bool SdlScreen::paint_all(SDL_Surface* surface) {
  SDL_Surface* target = paint_target(surface);
  if (target == nullptr) return false;
  if (latest_ != nullptr) *shown_ = *latest_;
  placement_ = sdl_window::place_picture(target->w, target->h);
  for (int i = 0; i < 16; ++i) {
    const raster::Rgb rgb = raster::kPalette[i];
    colors_[i] = SDL_MapRGB(target->format, rgb.r, rgb.g, rgb.b);
  }
  fill_borders(target);
  {
    const SurfaceLock lock(target);
    if (!lock.locked()) return false;
    sdl_window::paint_area(*shown_, kWholePicture, placement_, colors_,
                           static_cast<uint8_t*>(target->pixels), target->pitch);
    strip_ = sdl_window::place_strip(target->w, target->h, placement_);
    strip_lines_ = strip_lines(program_);
    sdl_window::paint_strip(strip_lines_, strip_, colors_[kStripInk], colors_[0],
                            static_cast<uint8_t*>(target->pixels), target->pitch);
  }
  if (target != surface && SDL_BlitSurface(target, nullptr, surface, nullptr) != 0) return false;
  return SDL_UpdateWindowSurface(window_) == 0;
}

bool SdlScreen::paint_changes(SDL_Surface* surface) {
  std::vector<SDL_Rect> rects;
  if (latest_ != nullptr && !latest_shown_) {
    const std::vector<sdl_window::Area> areas = sdl_window::changed_areas(*shown_, *latest_);
    if (!areas.empty()) {
      SDL_Surface* target = paint_target(surface);
      if (target == nullptr) return false;
      {
        const SurfaceLock lock(target);
        if (!lock.locked()) return false;
        for (const auto& area : areas) {
          sdl_window::paint_area(*latest_, area, placement_, colors_,
                                 static_cast<uint8_t*>(target->pixels), target->pitch);
        }
      }
      *shown_ = *latest_;
      for (const auto& area : areas) {
        rects.push_back(to_rect(sdl_window::window_area(area, placement_)));
        SDL_Rect copied = rects.back();
        if (target != surface && SDL_BlitSurface(target, &rects.back(), surface, &copied) != 0) {
          return false;
        }
      }
    }
  }
  if (!paint_strip_changes(surface, rects)) return false;
  if (exposed_) return SDL_UpdateWindowSurface(window_) == 0;
  if (rects.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0;
}

bool SdlScreen::paint_strip_changes(SDL_Surface* surface, std::vector<SDL_Rect>& rects) {
  if (strip_.h == 0) return true;
  std::vector<std::string> text = strip_lines(program_);
  if (text == strip_lines_) return true;
  SDL_Surface* target = paint_target(surface);
  if (target == nullptr) return false;
  std::vector<sdl_window::Area> painted;
  {
    const SurfaceLock lock(target);
    if (!lock.locked()) return false;
    painted = sdl_window::paint_strip_changes(strip_lines_, text, strip_, colors_[kStripInk],
                                              colors_[0], static_cast<uint8_t*>(target->pixels),
                                              target->pitch);
  }
  strip_lines_ = std::move(text);
  for (const auto& area : painted) {
    rects.push_back(to_rect(area));
    SDL_Rect copied = rects.back();
    if (target != surface && SDL_BlitSurface(target, &rects.back(), surface, &copied) != 0) {
      return false;
    }
  }
  return true;
}

void SdlScreen::update_title() {
  if (window_ == nullptr) return;
  // A followed run's newest record is shown without a word on the console: the title says
  // which it is, as the strip does, rather than the record it said last.
  const std::string& said = following_run(program_) ? (title_place_ = run_position(program_)) : console_text_;
  SDL_SetWindowTitle(window_, sdl_window::window_title(said, wait_notice_).c_str());
}
