#include "sdl_window/sdl_screen.h"

#include <unistd.h>

#include <cstring>

#include "headless/png_writer.h"
#include "sdl_window/terminal_key.h"
#include "sdl_window/window_title.h"

namespace {

// A failure of SDL's video start-up, including finding no display at all.
constexpr int16_t kNoVideo = -2;
// The window, its renderer or its texture could not be made.
constexpr int16_t kNoWindow = -3;

// How long one key test waits for events: short enough that a key loop stays lively,
// long enough that waiting for a key costs next to no processor time.
constexpr uint32_t kKeyWaitMs = 20;
// A busy wait asks for Esc far more often than events need handling.
constexpr uint64_t kBusyPumpIntervalMs = 5;

constexpr uint8_t kEscape = 27;
constexpr std::size_t kMaxConsoleText = 200;

// SDL's stand-ins for a display: they run, but nobody can see their window.
bool is_invisible_driver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

uint32_t argb(const raster::Rgb& rgb) {
  return 0xFF000000u | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
}

}  // namespace

SdlScreen::SdlScreen() : picture_(std::make_unique<raster::Framebuffer>()) {}

SdlScreen::~SdlScreen() {
  close();
}

int16_t SdlScreen::open() {
  if (window_ != nullptr) return 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(kNoVideo, SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (is_invisible_driver(driver)) {
    const std::string text =
        std::string("No display found (SDL could only offer its invisible \"") + driver +
        "\" video driver)";
    return fail(kNoVideo, text.c_str());
  }

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // An ordinary window on the desktop, not a game that wants the compositor out of its way.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * raster::kWidth &&
      usable.h >= 2 * raster::kHeight) {
    scale = 2;
  }
  window_ =
      SDL_CreateWindow(sdl_window::kProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       scale * raster::kWidth, scale * raster::kHeight, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return fail(kNoWindow, SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return fail(kNoWindow, SDL_GetError());
  // The picture keeps its shape in a window of any size, bordered in black.
  if (SDL_RenderSetLogicalSize(renderer_, raster::kWidth, raster::kHeight) != 0 ||
      !create_texture()) {
    return fail(kNoWindow, SDL_GetError());
  }
  SDL_StartTextInput();

  picture_->clear();
  color_ = 15;
  keys_.clear();
  close_requested_ = false;
  picture_changed_ = window_stale_ = true;
  update_title();
  present();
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
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool SdlScreen::create_texture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               raster::kWidth, raster::kHeight);
  if (texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  picture_changed_ = true;
  return true;
}

void SdlScreen::clear() {
  picture_->clear();
  picture_changed_ = true;
}

void SdlScreen::set_color(int16_t color) {
  color_ = static_cast<uint8_t>(color & 15);
}

void SdlScreen::line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  picture_->line(x1, y1, x2, y2, color_);
  picture_changed_ = true;
}

void SdlScreen::text(int16_t x, int16_t y, const char* text) {
  picture_->text(x, y, text, color_);
  picture_changed_ = true;
}

bool SdlScreen::key_waiting() {
  if (window_ == nullptr) return false;
  if (keys_.empty()) {
    present();
    pump_events(kKeyWaitMs);
  }
  // The program ends on "q" in every loop; a close request stays in force until it does.
  if (close_requested_ && keys_.empty()) keys_.push('q');
  return !keys_.empty();
}

uint8_t SdlScreen::read_key() {
  if (window_ == nullptr) return sdl_window::read_terminal_key(STDIN_FILENO);
  while (!key_waiting()) {
  }
  const uint8_t byte = keys_.pop();
  if (!console_text_.empty()) {
    console_text_.clear();
    update_title();
  }
  return byte;
}

bool SdlScreen::take_escape() {
  if (window_ == nullptr) return false;
  if (SDL_GetTicks64() - last_pump_ms_ >= kBusyPumpIntervalMs) {
    present();
    pump_events(0);
  }
  if (close_requested_) return true;
  return keys_.take(kEscape);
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
  present();
  pump_events(0);
}

void SdlScreen::pump_events(uint32_t wait_ms) {
  SDL_Event event;
  if (wait_ms > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms)) != 0) {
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
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) request_close();
      window_stale_ = true;
      return;
    case SDL_RENDER_TARGETS_RESET:
      picture_changed_ = true;
      return;
    case SDL_RENDER_DEVICE_RESET:
      // The texture went with the device; without a new one the window stays as it is.
      create_texture();
      return;
    default:
      break;
  }
  if (sdl_window::is_fullscreen_toggle(event)) {
    toggle_fullscreen();
    return;
  }
  const auto bytes = translator_.translate(event);
  if (close_requested_) return;
  for (const uint8_t byte : bytes) keys_.push(byte);
}

void SdlScreen::request_close() {
  close_requested_ = true;
  keys_.clear();
  keys_.push('q');
}

void SdlScreen::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_stale_ = true;
}

void SdlScreen::present() {
  if (window_ == nullptr || texture_ == nullptr) return;
  if (picture_changed_) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    uint32_t colors[16];
    for (int i = 0; i < 16; ++i) colors[i] = argb(raster::kPalette[i]);
    const uint8_t* source = picture_->data();
    for (int y = 0; y < raster::kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < raster::kWidth; ++x) row[x] = colors[source[x] & 15];
      source += raster::kWidth;
    }
    SDL_UnlockTexture(texture_);
    picture_changed_ = false;
    window_stale_ = true;
  }
  if (!window_stale_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  window_stale_ = false;
}

void SdlScreen::update_title() {
  if (window_ == nullptr) return;
  SDL_SetWindowTitle(window_, sdl_window::window_title(console_text_, wait_notice_).c_str());
}

std::string SdlScreen::save_png(const std::string& path, int scale) {
  if (picture_ == nullptr) return "the window is not open";
  std::string error;
  if (!headless::write_png(path, *picture_, scale, &error)) return error;
  return {};
}
