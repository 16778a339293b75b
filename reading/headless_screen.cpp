/*
 * Plays a script of keys to the program, one byte a key, and throws KeysRunOut when a key is asked
 * for after the last.
 */
#include "reading/headless_screen.h"

#include <algorithm>

#include "state/key_bytes.h"

namespace reading {

HeadlessScreen::HeadlessScreen(std::string keys) : keys_(keys.begin(), keys.end()) {}

const char* HeadlessScreen::error_text(int16_t code) {
  return code == 0 ? "No error" : "Headless screen error";
}

bool HeadlessScreen::key_waiting() {
  if (keys_.empty()) throw KeysRunOut{};
  return true;
}

uint8_t HeadlessScreen::read_key() {
  if (keys_.empty()) throw KeysRunOut{};
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

// Removes the first escape wherever it stands; keys queued before it stay.
bool HeadlessScreen::take_escape() {
  const auto escape = std::find(keys_.begin(), keys_.end(), key::kEscape);
  if (escape == keys_.end()) return false;
  keys_.erase(escape);
  return true;
}

}  // namespace reading
