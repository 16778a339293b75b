/*
 * Keeps the scene's fixed lines as constant tables and draws them through the current view, along
 * with the help text. The same tables are handed out as spans, which stay valid for the whole run
 * because the arrays have static storage. The axes, box and help text set their own colours, while
 * the banner and letters take the caller's.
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
// Lies in the plane x = 0; the short stroke ends at the long one's midpoint, y_max - 2.5 and -10.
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
// Both barbs run back 10 units from the tip; those of x and y spread along z, those of z across x
// and y.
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

std::span<const SceneSegment> letter_lines(char axis) {
  if (axis == 'x') return kLetterX;
  if (axis == 'y') return kLetterY;
  // Any character other than 'x' or 'y' gets the Z.
  return kLetterZ;
}

// Sets no colour, so the rotation mode can blot a letter out by redrawing it in black.
void letter_x() {
  draw_segments(kLetterX);
}

void letter_y() {
  draw_segments(kLetterY);
}

void letter_z() {
  draw_segments(kLetterZ);
}

void banner() {
  gprintf(150, 10, "!!!! Zelmorin Course Work !!!!");
}

namespace {

void help_text() {
  const int16_t maxx = getmaxx();
  // Rows measured from maxy follow the screen height: a maxy of 479 puts them at 469.
  const int16_t maxy = getmaxy();
  setcolor(WHITE);
  banner();
  setcolor(LIGHTCYAN);
  gprintf(20, 20,
          "Press \"x\" or \"y\" or \"z\" and then rotate the figure with keys \"->\" and \"<-\".");
  gprintf(20, 30,
          "Press \"m\" and then move the figure with keys \"->\", \"<-\", \"up\", \"down\".");
  gprintf(20, maxy - 10, "\"p\":plot equation, \"q\":exit.");
  gprintf(20, 40, "You can also change the bar hight");
  gprintf(20, 50, "with keys \"up\" and \"down\".");
  gprintf(maxx - 130, maxy - 10, "\"r\":read data");
}

void axes() {
  setcolor(LIGHTRED);
  draw_segments(kAxes);
  draw_segments(kArrowheads);
}

void box() {
  setcolor(CYAN);
  draw_segments(kBox);
}

}  // namespace

void grid() {
  help_text();
  axes();
  box();
  setcolor(WHITE);
  letter_x();
  letter_y();
  letter_z();
}

void clear_and_grid() {
  cleardevice();
  grid();
}
