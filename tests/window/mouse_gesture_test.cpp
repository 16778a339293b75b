#include "sdl_window/mouse_gesture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using sdl_window::KeyQueue;
using sdl_window::MouseGestures;

SDL_Event button(Uint32 type, Uint8 which = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = type;
  event.button.button = which;
  return event;
}

SDL_Event motion(int dx, int dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  return event;
}

SDL_Event wheel(int notches, bool flipped = false) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return event;
}

// The buffer's bytes as a key script writes them: an extended key as <H>, <P>, <K>, <M>.
std::string taken(KeyQueue& keys) {
  std::string text;
  while (!keys.empty()) {
    const uint8_t byte = keys.pop();
    if (byte == 0) {
      text += '<';
      text += static_cast<char>(keys.pop());
      text += '>';
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

struct GestureCase {
  const char* name;
  std::vector<SDL_Event> events;
  int enlargement;
  std::string keys;
};

// A case as a failure names it: "DragRight (4 events, enlargement 1, keys y<M><M><M>p)".
void PrintTo(const GestureCase& gesture, std::ostream* out) {
  *out << gesture.name << " (" << gesture.events.size() << " events, enlargement "
       << gesture.enlargement << ", keys " << gesture.keys << ")";
}

class GestureTest : public testing::TestWithParam<GestureCase> {};

TEST_P(GestureTest, GivesTheKeysOfTheRotationMode) {
  MouseGestures mouse;
  KeyQueue keys;
  for (const SDL_Event& event : GetParam().events) {
    EXPECT_TRUE(mouse.handle(event, GetParam().enlargement, keys));
  }
  EXPECT_EQ(taken(keys), GetParam().keys);
}

const SDL_Event press = button(SDL_MOUSEBUTTONDOWN);
const SDL_Event release = button(SDL_MOUSEBUTTONUP);

INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    testing::Values(
        GestureCase{"DragRight", {press, motion(12, 0), motion(3, 0), release}, 1, "y<M><M><M>p"},
        GestureCase{
            "DragLeftAndUp", {press, motion(-10, -4), motion(0, -1), release}, 1, "y<K><K>x<K>p"},
        // Back and forth about one axis: the mode is started once, each turn is a key.
        GestureCase{
            "DragBackAndForth", {press, motion(5, 0), motion(-5, 0), release}, 1, "y<M><K>p"},
        GestureCase{"DownThenAcross",
                    {press, motion(0, 5), motion(5, 0), motion(0, 5), release},
                    1,
                    "x<M>y<M>x<M>p"},
        // In a window twice the picture's size the mouse goes twice as far for a turn.
        GestureCase{"EnlargedWindow", {press, motion(19, 0), release}, 2, "y<M>p"},
        // A click, or a drag too short for a turn, leaves the program where it was.
        GestureCase{"Click", {press, release}, 1, ""},
        GestureCase{"ShortDrag", {press, motion(4, -4), release}, 1, ""},
        GestureCase{"MoveWithoutButton", {motion(50, 50)}, 1, ""},
        GestureCase{"RightButtonDrag",
                    {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), motion(50, 0),
                     button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)},
                    1,
                    ""},
        // Each drag starts its own mode, even about the axis of the one before.
        GestureCase{"TwoDrags",
                    {press, motion(5, 0), release, press, motion(5, 0), release},
                    1,
                    "y<M>py<M>p"},
        GestureCase{"WheelUp", {wheel(2)}, 1, "<H><H>"},
        GestureCase{"WheelDown", {wheel(-1)}, 1, "<P>"},
        GestureCase{"WheelFlipped", {wheel(1, true)}, 1, "<P>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gesture, OtherEventsAreLeftToTheKeyboard) {
  MouseGestures mouse;
  KeyQueue keys;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  EXPECT_FALSE(mouse.handle(event, 1, keys));
  EXPECT_TRUE(keys.empty());
}

// Turns that find the buffer full are lost like typed keys, but the drag still ends in
// "p" once there is room, so the program never stays in the rotation mode.
TEST(Gesture, TheReleaseWaitsForRoomInAFullBuffer) {
  MouseGestures mouse;
  KeyQueue keys;
  mouse.handle(press, 1, keys);
  mouse.handle(motion(5 * 200, 0), 1, keys);
  EXPECT_EQ(keys.size(), KeyQueue::kCapacity - 1);  // "y" and 127 turns; the 128th is lost
  keys.push('a');
  mouse.handle(release, 1, keys);
  mouse.flush(keys);
  EXPECT_EQ(keys.size(), KeyQueue::kCapacity);
  keys.pop();
  mouse.flush(keys);
  std::string rest = taken(keys);
  EXPECT_EQ(rest.substr(rest.size() - 2), "ap");
  mouse.flush(keys);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
