#include "sdl_window/key_translate.h"

#include <optional>

#include "state/key_bytes.h"

namespace sdl_window {
namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;

// PC scan codes of the letters a to z, for Alt+letter.
constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The scan code of an extended key, which arrives as 0 and then this byte.
std::optional<uint8_t> extended_scan_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP:
      return key::kUp;
    case SDLK_DOWN:
      return key::kDown;
    case SDLK_LEFT:
      return key::kLeft;
    case SDLK_RIGHT:
      return key::kRight;
    case SDLK_HOME:
      return key::kHome;
    case SDLK_END:
      return key::kEnd;
    case SDLK_PAGEUP:
      return key::kPageUp;
    case SDLK_PAGEDOWN:
      return key::kPageDown;
    case SDLK_INSERT:
      return key::kInsert;
    case SDLK_DELETE:
      return key::kDelete;
    case SDLK_F11:
      return key::kF11;
    case SDLK_F12:
      return key::kF12;
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<uint8_t>(key::kF1 + (sym - SDLK_F1));
  return std::nullopt;
}

// With Num Lock off the keypad is a second set of cursor keys; with it on it types digits,
// which arrive as text.
std::optional<uint8_t> keypad_scan_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_8:
      return key::kUp;
    case SDLK_KP_2:
      return key::kDown;
    case SDLK_KP_4:
      return key::kLeft;
    case SDLK_KP_6:
      return key::kRight;
    case SDLK_KP_7:
      return key::kHome;
    case SDLK_KP_1:
      return key::kEnd;
    case SDLK_KP_9:
      return key::kPageUp;
    case SDLK_KP_3:
      return key::kPageDown;
    case SDLK_KP_0:
      return key::kInsert;
    case SDLK_KP_PERIOD:
      return key::kDelete;
    default:
      return std::nullopt;
  }
}

// The letter a key stands for in the current layout, or failing that, at its place on the
// keyboard (layouts without Latin letters still have Ctrl and Alt combinations).
std::optional<int> letter_index(const SDL_Keysym& keysym) {
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return keysym.sym - SDLK_a;
  if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z) {
    return keysym.scancode - SDL_SCANCODE_A;
  }
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> KeyTranslator::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return key_down(event.key);
    case SDL_TEXTINPUT:
      return text_input(event.text);
    default:
      return {};
  }
}

std::vector<uint8_t> KeyTranslator::key_down(const SDL_KeyboardEvent& key) {
  drop_text_ = false;
  const SDL_Keysym& keysym = key.keysym;
  const SDL_Keycode sym = keysym.sym;
  if (const auto scan = extended_scan_code(sym)) return {key::kExtended, *scan};
  if ((keysym.mod & KMOD_NUM) == 0) {
    if (const auto scan = keypad_scan_code(sym)) return {key::kExtended, *scan};
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {key::kEnter};
    case SDLK_ESCAPE:
      return {key::kEscape};
    case SDLK_BACKSPACE:
      return {kBackspace};
    case SDLK_TAB:
      return {kTab};
    default:
      break;
  }

  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts, a shift for more characters, not a command key.
  const bool alt = (keysym.mod & KMOD_LALT) != 0;
  const auto letter = letter_index(keysym);
  if (!letter || ctrl == alt) return {};
  drop_text_ = true;
  if (ctrl) return {static_cast<uint8_t>(1 + *letter)};
  return {key::kExtended, kLetterScanCodes[*letter]};
}

std::vector<uint8_t> KeyTranslator::text_input(const SDL_TextInputEvent& text) const {
  if (drop_text_) return {};
  std::vector<uint8_t> bytes;
  // Only plain ASCII is a byte of the console's character set; every byte of a multi-byte
  // UTF-8 character is 0x80 or above, so such characters drop out whole.
  for (const char* c = text.text; *c != '\0'; ++c) {
    const auto byte = static_cast<uint8_t>(*c);
    if (byte >= 32 && byte <= 126) bytes.push_back(byte);
  }
  return bytes;
}

bool is_fullscreen_toggle(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
         (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
         (event.key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace sdl_window
