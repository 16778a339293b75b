/*
 * Turns mouse events into key bytes for the queue. Movement adds up separately for each axis until
 * it makes a whole step, and each step sends an arrow, after the axis letter if the axis has
 * changed. A release owes a "p" if the drag got an axis letter in, and flush has to be called
 * again while the queue is full.
 */
#include "sdl_window/mouse_gesture.h"

#include <algorithm>
#include <cstdlib>

namespace sdl_window {
namespace {

constexpr uint8_t kLeft[] = {0, 'K'};
constexpr uint8_t kRight[] = {0, 'M'};
constexpr uint8_t kUp[] = {0, 'H'};
constexpr uint8_t kDown[] = {0, 'P'};
constexpr uint8_t kPlot = 'p';

}  // namespace

bool MouseGestures::handle(const SDL_Event& event, int window_pixels_per_pixel, KeyQueue& keys) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        dragging_ = true;
        turned_ = false;
        // Matches neither axis letter, so the first turn of each drag sends its letter afresh.
        axis_ = 0;
        rest_x_ = rest_y_ = 0;
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && dragging_) {
        dragging_ = false;
        // Keeps a "p" still owed to an earlier drag, even if this one turned nothing.
        plot_owed_ = plot_owed_ || turned_;
        flush(keys);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (dragging_) {
        // At an enlargement of 2 a turn takes 10 window pixels. The lower bound of 1 keeps the
        // step above zero, without which the loop in drag would not end.
        const int step = kDragPixelsPerTurn * std::max(window_pixels_per_pixel, 1);
        drag(event.motion.xrel, 'y', step, rest_x_, keys);
        drag(event.motion.yrel, 'x', step, rest_y_, keys);
      }
      return true;
    case SDL_MOUSEWHEEL: {
      const int notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      for (int i = 0; i < std::abs(notches); ++i) keys.push_key(notches > 0 ? kUp : kDown, 2);
      return true;
    }
    default:
      return false;
  }
}

void MouseGestures::drag(int moved, char axis, int step, int& rest, KeyQueue& keys) {
  rest += moved;
  while (std::abs(rest) >= step) {
    const bool forward = rest > 0;
    // Taken off before any push, so the loop ends even when the queue is full: 23 pixels at a step
    // of 10 make two turns and leave 3.
    rest += forward ? -step : step;
    // The rotation mode for the axis first, unless the last turn was about it already.
    if (axis_ != axis) {
      // Without its axis letter the arrow would act in the wrong mode, so the whole turn is
      // dropped.
      if (!keys.push(static_cast<uint8_t>(axis))) continue;
      axis_ = axis;
      turned_ = true;
    }
    // Right and down turn as the right arrow does.
    keys.push_key(forward ? kRight : kLeft, 2);
  }
}

void MouseGestures::flush(KeyQueue& keys) {
  if (plot_owed_ && keys.push(kPlot)) plot_owed_ = false;
}

}  // namespace sdl_window
