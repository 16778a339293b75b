#pragma once
// Keyboard events as the old PC console delivered them: one byte for a character, 0 and
// the scan code for an extended key.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdl_window {

class KeyTranslator {
 public:
  // The key bytes that the event stands for, in order; none for other events.
  std::vector<uint8_t> translate(const SDL_Event& event);

 private:
  std::vector<uint8_t> key_down(const SDL_KeyboardEvent& key);
  std::vector<uint8_t> text_input(const SDL_TextInputEvent& text) const;

  // A keystroke taken as a control or Alt key also arrives as text on some platforms:
  // that text is dropped until the next keystroke.
  bool drop_text_ = false;
};

// Alt+Enter switches between the window and full screen (once per press, not again while
// it is held down); it gives no key bytes.
bool is_fullscreen_toggle(const SDL_Event& event);

}  // namespace sdl_window
