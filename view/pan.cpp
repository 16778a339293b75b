/*
 * Runs a key loop that shifts the picture's centre and redraws the frame after each key that does
 * not end it.
 */
#include "view/pan.h"

#include "state/state.h"
#include "screen/graphics.h"
#include "state/key_bytes.h"
#include "state/key_mode.h"
#include "view/frame.h"
#include "view/rotate.h"

namespace {

constexpr int16_t pan_step = 5;

// A move that would leave the 16-bit range is refused rather than wrapped round.
void pan(int16_t& center, int step) {
  // Summed as int, so the test sees the true value: 32765 + 5 gives 32770, and the centre stays at
  // 32765.
  const int moved = center + step;
  if (moved >= INT16_MIN && moved <= INT16_MAX) center = static_cast<int16_t>(moved);
}

}  // namespace

uint8_t move_axis(ScreenState& s) {
  for (;;) {
    s.key_mode = KeyMode::kPanning;
    uint8_t a = wait_key(s);
    // The key that rotate returns is handled below as if pressed here.
    if (a == 'x' || a == 'y' || a == 'z') a = rotate(s, a);
    if (a == 'q' || a == 'p' || a == 'e') return a;
    if (a == key::kRight) {
      pan(s.x_center, pan_step);
    } else if (a == key::kLeft) {
      pan(s.x_center, -pan_step);
    } else if (a == key::kDown) {
      pan(s.y_center, pan_step);
    } else if (a == key::kUp) {
      pan(s.y_center, -pan_step);
    }
    clear_and_grid(s);
  }
}
