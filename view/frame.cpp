#include "view/frame.h"

#include "state/state.h"
#include "screen/gprintf.h"
#include "screen/graphics.h"
#include "view/projection.h"

void letter_x() {
  line_3d(x_max, 0, -5, x_max - 5, 0, -15);
  line_3d(x_max - 5, 0, -5, x_max, 0, -15);
}

void letter_y() {
  line_3d(0, y_max, -5, 0, y_max - 5, -15);
  line_3d(0, y_max - 5, -5, 0, static_cast<float>(y_max - 2.5), -10);
}

void letter_z() {
  line_3d(0, -10, z_max, 0, -15, z_max);
  line_3d(0, -10, z_max, 0, -15, z_max - 10);
  line_3d(0, -15, z_max - 10, 0, -10, z_max - 10);
}

void banner() {
  gprintf(150, 10, "!!!! Zelmorin Course Work !!!!");
}

namespace {

void help_text() {
  const int16_t maxx = getmaxx();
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
  line_3d(0, 0, 0, x_max, 0, 0);
  line_3d(0, 0, 0, 0, y_max, 0);
  line_3d(0, 0, 0, 0, 0, z_max);
  line_3d(x_max, 0, 0, x_max - 10, 0, 5);
  line_3d(x_max, 0, 0, x_max - 10, 0, -5);
  line_3d(0, y_max, 0, 0, y_max - 10, 5);
  line_3d(0, y_max, 0, 0, y_max - 10, -5);
  line_3d(0, 0, z_max, 2.5f, -2.5f, z_max - 10);
  line_3d(0, 0, z_max, -2.5f, 2.5f, z_max - 10);
}

void box() {
  setcolor(CYAN);
  line_3d(x_max, 0, 0, x_max, y_max, 0);
  line_3d(x_max, y_max, 0, 0, y_max, 0);
  line_3d(x_max, 0, 0, x_max, 0, z_max);
  line_3d(x_max, 0, z_max, 0, 0, z_max);
  line_3d(0, y_max, 0, 0, y_max, z_max);
  line_3d(0, y_max, z_max, 0, 0, z_max);
  line_3d(x_max, y_max, 0, x_max, y_max, z_max);
  line_3d(x_max, y_max, z_max, x_max, 0, z_max);
  line_3d(x_max, y_max, z_max, 0, y_max, z_max);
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
