/*
 * Draws into a framebuffer and, when recording, also adds each line and text to a trace and a
 * display list. Both use the color last set. Keys come from a queue filled only at construction;
 * once it is empty, asking for one throws KeysRunOut, which the caller must catch to end the run.
 */
#include "headless/headless_screen.h"

#include <algorithm>

#include "headless/png_writer.h"

namespace headless {

HeadlessScreen::HeadlessScreen(std::string keys, bool record)
    : keys_(keys.begin(), keys.end()), record_(record) {}

int16_t HeadlessScreen::open() {
  picture_.clear();
  // The trace is not emptied here, so it spans repeated openings.
  drawn_.clear();
  color_ = 15;
  return 0;
}

const char* HeadlessScreen::error_text(int16_t code) {
  return code == 0 ? "No error" : "Headless screen error";
}

void HeadlessScreen::close() {
  if (record_) trace_ += "close\n";
}

void HeadlessScreen::clear() {
  if (record_) trace_ += "clear\n";
  picture_.clear();
  // The list holds only what was drawn since the last clear, while the trace keeps growing.
  drawn_.clear();
}

void HeadlessScreen::set_color(int16_t color) {
  if (record_) trace_ += "color " + std::to_string(color) + "\n";
  // The trace has the number as requested, drawing its low four bits: 17 draws as 1.
  color_ = static_cast<uint8_t>(color & 15);
}

void HeadlessScreen::line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  picture_.line(x1, y1, x2, y2, color_);
  if (!record_) return;
  trace_ += "line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) +
            " " + std::to_string(y2) + "\n";
  drawn_.push_back({DrawnItem::Kind::kLine, color_, x1, y1, x2, y2, {}});
}

void HeadlessScreen::text(int16_t x, int16_t y, const char* text) {
  picture_.text(x, y, text, color_);
  if (!record_) return;
  trace_ += "text " + std::to_string(x) + " " + std::to_string(y) + " " + text + "\n";
  drawn_.push_back({DrawnItem::Kind::kText, color_, x, y, x, y, text});
}

bool HeadlessScreen::key_waiting() {
  // No key can arrive later, so returning false could leave a polling caller waiting forever.
  if (keys_.empty()) throw KeysRunOut{};
  return true;
}

uint8_t HeadlessScreen::read_key() {
  if (keys_.empty()) throw KeysRunOut{};
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

bool HeadlessScreen::take_escape() {
  // Searches past keys still waiting and removes just the first Esc: "a", 27, "b" becomes "a",
  // "b".
  const auto escape = std::find(keys_.begin(), keys_.end(), uint8_t{27});
  if (escape == keys_.end()) return false;
  keys_.erase(escape);
  return true;
}

std::string HeadlessScreen::save_png(const std::string& path, int scale) {
  std::string error;
  if (!write_png(path, picture_, scale, &error)) return error;
  // An empty string means the file was written.
  return {};
}

}  // namespace headless
