#pragma once
// The mouse as a shorthand for keys: a drag with the left button turns the view (across
// about the y axis, up and down about the x axis) one arrow of the rotation mode at a time,
// and "p" on release draws the chart; a notch of the wheel is the up or down arrow, which
// changes the bar scale in the command loop. Since the program sees nothing but the key
// bytes, a gesture leaves the very picture that typing them would.

#include <SDL.h>

#include <cstdint>

#include "sdl_window/key_queue.h"

namespace sdl_window {

// How far, in picture pixels, the mouse moves for one turn of 0.05 radian: a drag across
// the whole picture turns the view about once round.
inline constexpr int kDragPixelsPerTurn = 5;

class MouseGestures {
 public:
  // Puts the keys a mouse event stands for into `keys`; false, and nothing done, for an
  // event that is not the mouse's. `window_pixels_per_pixel` is the picture's enlargement
  // in the window, so a drag turns as far for the same stretch of the picture. A turn that
  // finds the buffer full is lost as a typed key would be; the "p" that ends a drag waits
  // until there is room.
  bool handle(const SDL_Event& event, int window_pixels_per_pixel, KeyQueue& keys);
  // Hands over a "p" still owed to a drag, once the buffer has room.
  void flush(KeyQueue& keys);

 private:
  void drag(int moved, char axis, int step, int& rest, KeyQueue& keys);

  bool dragging_ = false;
  // This drag has started the rotation mode, which its release leaves with "p"; the axis
  // the mode turns about.
  bool turned_ = false;
  char axis_ = 0;
  // Movement not yet a whole turn, in window pixels.
  int rest_x_ = 0;
  int rest_y_ = 0;
  bool plot_owed_ = false;
};

}  // namespace sdl_window
