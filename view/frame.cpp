/*
 * Holds the scene's fixed lines as constant 3D segments and draws them with the help text. The
 * drawing functions and the spans handed to callers share the same tables, so both describe
 * identical lines. A full frame goes text, axes, box, letters, with the colour chosen before each
 * stage.
 */
#include "view/frame.h"

#include "state/state.h"
#include "screen/gprintf.h"
#include "screen/graphics.h"

namespace {

constexpr SceneSegment kLetterX[] = {
    {x_max, 0, -5, x_max - 5, 0, -15},
    {x_max - 5, 0, -5, x_max, 0, -15},
};
// The short stroke meets the long one at its middle: halfway from (y_max, -5) to (y_max - 5, -15)
// is (y_max - 2.5, -10).
constexpr SceneSegment kLetterY[] = {
    {0, y_max, -5, 0, y_max - 5, -15},
    {0, y_max - 5, -5, 0, static_cast<float>(y_max - 2.5), -10},
};
constexpr SceneSegment kLetterZ[] = {
    {0, -10, z_max, 0, -15, z_max},
    {0, -10, z_max, 0, -15, z_max - 10},
    {0, -15, z_max - 10, 0, -10, z_max - 10},
};

constexpr SceneSegment kAxes[] = {
    {0, 0, 0, x_max, 0, 0},
    {0, 0, 0, 0, y_max, 0},
    {0, 0, 0, 0, 0, z_max},
};
// Two barbs per axis, each reaching 10 units back from the tip. Those of x and y spread 5 to
// either side in z; those of z spread diagonally, 2.5 in both x and y.
constexpr SceneSegment kArrowheads[] = {
    {x_max, 0, 0, x_max - 10, 0, 5},          {x_max, 0, 0, x_max - 10, 0, -5},
    {0, y_max, 0, 0, y_max - 10, 5},          {0, y_max, 0, 0, y_max - 10, -5},
    {0, 0, z_max, 2.5f, -2.5f, z_max - 10},   {0, 0, z_max, -2.5f, 2.5f, z_max - 10},
};
// The edges that do not start at the origin.
constexpr SceneSegment kBox[] = {
    {x_max, 0, 0, x_max, y_max, 0},         {x_max, y_max, 0, 0, y_max, 0},
    {x_max, 0, 0, x_max, 0, z_max},         {x_max, 0, z_max, 0, 0, z_max},
    {0, y_max, 0, 0, y_max, z_max},         {0, y_max, z_max, 0, 0, z_max},
    {x_max, y_max, 0, x_max, y_max, z_max}, {x_max, y_max, z_max, x_max, 0, z_max},
    {x_max, y_max, z_max, 0, y_max, z_max},
};

}  // namespace

std::span<const SceneSegment> axis_lines() {
  return kAxes;
}

std::span<const SceneSegment> axis_arrowheads() {
  return kArrowheads;
}

std::span<const SceneSegment> box_edges() {
  return kBox;
}

// The spans view constant tables that last as long as the program. Every character but 'x' and
// 'y', an uppercase 'X' included, gets the strokes of Z.
std::span<const SceneSegment> letter_lines(char axis) {
  if (axis == 'x') return kLetterX;
  if (axis == 'y') return kLetterY;
  return kLetterZ;
}

void letter_x(ScreenState& s) {
  draw_segments(s, kLetterX);
}

void letter_y(ScreenState& s) {
  draw_segments(s, kLetterY);
}

void letter_z(ScreenState& s) {
  draw_segments(s, kLetterZ);
}

void banner(ScreenState& s) {
  gprintf(s, 150, 10, "!!!! Zelmorin Course Work !!!!");
}

namespace {

void help_text(ScreenState& s) {
  const int16_t maxx = getmaxx(s);
  const int16_t maxy = getmaxy(s);
  setcolor(s, WHITE);
  banner(s);
  setcolor(s, LIGHTCYAN);
  gprintf(s, 20, 20,
          "Press \"x\" or \"y\" or \"z\" and then rotate the figure with keys \"->\" and \"<-\".");
  gprintf(s, 20, 30,
          "Press \"m\" and then move the figure with keys \"->\", \"<-\", \"up\", \"down\".");
  gprintf(s, 20, maxy - 10, "\"p\":plot equation, \"q\":exit.");
  gprintf(s, 20, 40, "You can also change the bar hight");
  gprintf(s, 20, 50, "with keys \"up\" and \"down\".");
  gprintf(s, maxx - 130, maxy - 10, "\"r\":read data");
}

void axes(ScreenState& s) {
  setcolor(s, LIGHTRED);
  draw_segments(s, kAxes);
  draw_segments(s, kArrowheads);
}

void box(ScreenState& s) {
  setcolor(s, CYAN);
  draw_segments(s, kBox);
}

}  // namespace

void grid(ScreenState& s) {
  help_text(s);
  axes(s);
  box(s);
  // The letter functions set no colour themselves; without this they would take the box's cyan.
  setcolor(s, WHITE);
  letter_x(s);
  letter_y(s);
  letter_z(s);
}

void clear_and_grid(ScreenState& s) {
  cleardevice(s);
  grid(s);
}
