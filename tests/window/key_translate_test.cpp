/*
 * Checks how SDL events become the bytes a console program reads: one byte for keys such as Enter
 * or Ctrl with a letter, a zero and a second byte for extended keys, and an empty result for
 * whatever types nothing. The tests build their events with two small helpers, pass them to a
 * translator and compare the bytes. The table of single keys takes a fresh translator for each
 * case, while the tests of text after a key keep one across calls, because what a text event gives
 * depends on the key press before it. The fullscreen check needs no translator and judges one
 * event by itself.
 */
#include "sdl_window/key_translate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The event starts zeroed, so fields not set here are 0. The defaults make a first press without
// modifiers or a known key position, so a case that names no scancode is decided by its keycode
// and modifiers.
SDL_Event key_down(SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                   SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  event.key.keysym.scancode = scancode;
  return event;
}

SDL_Event text_input(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // SDL's text field is a fixed array. The copy stops one byte short of its end, and the zeroed
  // event leaves that byte as the terminator; a longer text would be cut.
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

// The name also becomes part of the test's name, so it must be unique in the table and hold no
// spaces or punctuation. Empty bytes mean that the key by itself gives nothing.
struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  uint16_t mod;
  Bytes bytes;
};

// A case as a failure names it: "Enter (key 13, modifiers 0x0, bytes 13)".
void PrintTo(const KeyCase& key, std::ostream* out) {
  *out << key.name << " (key " << key.sym << ", modifiers 0x" << std::hex << key.mod << std::dec
       << ", bytes";
  // Without the cast a uint8_t would be streamed as a character, and Enter's 13 would print as a
  // carriage return.
  for (const uint8_t byte : key.bytes) *out << " " << int(byte);
  *out << ")";
}

class SingleKeyTest : public testing::TestWithParam<KeyCase> {};

// The translator is new for each case, so no key of an earlier case can affect the result.
TEST_P(SingleKeyTest, GivesTheConsoleBytes) {
  sdl_window::KeyTranslator translator;
  EXPECT_EQ(translator.translate(key_down(GetParam().sym, GetParam().mod)), GetParam().bytes);
}

// The second byte of an extended key is written as a letter or a number: 'H' is 72, between Home's
// 71 and PageUp's 73. Ctrl gives a letter's place in the alphabet, so C is 3 and Z is 26. Alt
// gives a number that follows the keyboard's rows instead: Q is 16, A is 30, Z is 44 and M is 50.
// Keypad keys act as arrows only without KMOD_NUM; with it the digit is left to the text event.
INSTANTIATE_TEST_SUITE_P(
    Keys, SingleKeyTest,
    testing::Values(
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, {13}},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, {13}},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, {27}},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, {8}},
        KeyCase{"Tab", SDLK_TAB, KMOD_NONE, {9}}, KeyCase{"Up", SDLK_UP, KMOD_NONE, {0, 'H'}},
        KeyCase{"Down", SDLK_DOWN, KMOD_NONE, {0, 'P'}},
        KeyCase{"Left", SDLK_LEFT, KMOD_NONE, {0, 'K'}},
        KeyCase{"Right", SDLK_RIGHT, KMOD_NONE, {0, 'M'}},
        KeyCase{"ShiftedRight", SDLK_RIGHT, KMOD_LSHIFT, {0, 'M'}},
        KeyCase{"Home", SDLK_HOME, KMOD_NONE, {0, 71}},
        KeyCase{"End", SDLK_END, KMOD_NONE, {0, 79}},
        KeyCase{"PageUp", SDLK_PAGEUP, KMOD_NONE, {0, 73}},
        KeyCase{"PageDown", SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
        KeyCase{"Insert", SDLK_INSERT, KMOD_NONE, {0, 82}},
        KeyCase{"Delete", SDLK_DELETE, KMOD_NONE, {0, 83}},
        KeyCase{"F1", SDLK_F1, KMOD_NONE, {0, 59}}, KeyCase{"F10", SDLK_F10, KMOD_NONE, {0, 68}},
        KeyCase{"F11", SDLK_F11, KMOD_NONE, {0, 133}},
        KeyCase{"F12", SDLK_F12, KMOD_NONE, {0, 134}},
        KeyCase{"KeypadUpNumLockOff", SDLK_KP_8, KMOD_NONE, {0, 'H'}},
        KeyCase{"KeypadLeftNumLockOff", SDLK_KP_4, KMOD_NONE, {0, 'K'}},
        KeyCase{"KeypadHomeNumLockOff", SDLK_KP_7, KMOD_NONE, {0, 71}},
        KeyCase{"KeypadDeleteNumLockOff", SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
        KeyCase{"KeypadDigitNumLockOnIsText", SDLK_KP_8, KMOD_NUM, {}},
        KeyCase{"CtrlA", SDLK_a, KMOD_LCTRL, {1}}, KeyCase{"CtrlZ", SDLK_z, KMOD_RCTRL, {26}},
        KeyCase{"CtrlShiftC", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, {3}},
        KeyCase{"AltQ", SDLK_q, KMOD_LALT, {0, 16}}, KeyCase{"AltA", SDLK_a, KMOD_LALT, {0, 30}},
        KeyCase{"AltM", SDLK_m, KMOD_LALT, {0, 50}}, KeyCase{"AltZ", SDLK_z, KMOD_LALT, {0, 44}},
        // AltGr types characters; they arrive as text.
        KeyCase{"RightAltIsAltGr", SDLK_q, KMOD_RALT, {}},
        KeyCase{"CtrlAltIsNeither", SDLK_q, KMOD_LCTRL | KMOD_LALT, {}},
        KeyCase{"PlainLetterIsText", SDLK_x, KMOD_NONE, {}},
        KeyCase{"ShiftAloneNothing", SDLK_LSHIFT, KMOD_LSHIFT, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyTranslatorTest, TextGivesPrintableAsciiOnly) {
  sdl_window::KeyTranslator translator;
  EXPECT_EQ(translator.translate(text_input("x")), Bytes{'x'});
  EXPECT_EQ(translator.translate(text_input("Q")), Bytes{'Q'});
  // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(translator.translate(text_input(" ~")), (Bytes{' ', '~'}));
  // An umlaut, a euro sign and a Cyrillic letter are no bytes of the console's set.
  EXPECT_EQ(translator.translate(text_input("\xC3\xA4")), Bytes{});
  // The literal is split because a hex escape takes every hex digit that follows it: "\xACb" would
  // be read as one escape and swallow the letter.
  EXPECT_EQ(translator.translate(text_input("a\xE2\x82\xAC"
                                            "b")),
            (Bytes{'a', 'b'}));
  EXPECT_EQ(translator.translate(text_input("\xD0\x96")), Bytes{});
  // 0x7F is a single ASCII byte, but a control code, one past '~' (126), the last printable
  // character.
  EXPECT_EQ(translator.translate(text_input("\x7F")), Bytes{});
}

// One keystroke can bring both a key event and a text event. Alt+X has already given its bytes, so
// its text must not add an 'x'; the plain Y press gives no bytes itself but ends the dropping.
TEST(KeyTranslatorTest, AltLetterTextIsDroppedUntilTheNextKeystroke) {
  sdl_window::KeyTranslator translator;
  EXPECT_EQ(translator.translate(key_down(SDLK_x, KMOD_LALT)), (Bytes{0, 45}));
  EXPECT_EQ(translator.translate(text_input("x")), Bytes{});
  // The next keystroke's text comes through again.
  EXPECT_EQ(translator.translate(key_down(SDLK_y)), Bytes{});
  EXPECT_EQ(translator.translate(text_input("y")), Bytes{'y'});
}

TEST(KeyTranslatorTest, CtrlLetterTextIsDropped) {
  sdl_window::KeyTranslator translator;
  // Without the drop, the program would read 3 and then a stray 'c' for one keystroke.
  EXPECT_EQ(translator.translate(key_down(SDLK_c, KMOD_LCTRL)), Bytes{3});
  EXPECT_EQ(translator.translate(text_input("c")), Bytes{});
}

TEST(KeyTranslatorTest, AutoRepeatRepeatsTheBytes) {
  sdl_window::KeyTranslator translator;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(translator.translate(key_down(SDLK_UP, KMOD_NONE, SDL_SCANCODE_UP, i > 0)),
              (Bytes{0, 'H'}));
  }
  // Each repeat is followed by its own text event, so the dropping must hold for repeated presses
  // as well as for the first.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(translator.translate(key_down(SDLK_x, KMOD_LALT, SDL_SCANCODE_X, i > 0)),
              (Bytes{0, 45}));
    EXPECT_EQ(translator.translate(text_input("x")), Bytes{});
  }
}

TEST(KeyTranslatorTest, LettersOfOtherAlphabetsUseTheKeyPosition) {
  sdl_window::KeyTranslator translator;
  // The key that types Cyrillic "ef" on a Russian layout sits where "a" is.
  const SDL_Keycode ef = 0x0444;
  // The keycode is a Unicode value outside a to z, so the scancode has to name the letter. The
  // results are those of a Latin A in the table: 1 with Ctrl, 30 with Alt.
  EXPECT_EQ(translator.translate(key_down(ef, KMOD_LCTRL, SDL_SCANCODE_A)), Bytes{1});
  EXPECT_EQ(translator.translate(key_down(ef, KMOD_LALT, SDL_SCANCODE_A)), (Bytes{0, 30}));
}

TEST(KeyTranslatorTest, OtherEventsGiveNothing) {
  sdl_window::KeyTranslator translator;
  SDL_Event up = key_down(SDLK_x);
  up.type = SDL_KEYUP;
  EXPECT_EQ(translator.translate(up), Bytes{});
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  EXPECT_EQ(translator.translate(motion), Bytes{});
}

// Either Alt key counts here, unlike in the translator, where the right one is AltGr and gives no
// bytes with a letter.
TEST(FullscreenToggleTest, IsAltEnterOnly) {
  EXPECT_TRUE(sdl_window::is_fullscreen_toggle(key_down(SDLK_RETURN, KMOD_LALT)));
  EXPECT_TRUE(sdl_window::is_fullscreen_toggle(key_down(SDLK_RETURN, KMOD_RALT)));
  EXPECT_FALSE(sdl_window::is_fullscreen_toggle(key_down(SDLK_RETURN)));
  EXPECT_FALSE(sdl_window::is_fullscreen_toggle(key_down(SDLK_x, KMOD_LALT)));
  // Held down, it would flip to and fro.
  EXPECT_FALSE(sdl_window::is_fullscreen_toggle(
      key_down(SDLK_RETURN, KMOD_LALT, SDL_SCANCODE_RETURN, /*repeat=*/true)));
}

}  // namespace
