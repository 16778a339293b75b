#include "view/rotate.h"

#include <cmath>

#include "state/state.h"
#include "screen/graphics.h"
#include "state/key_bytes.h"
#include "state/key_mode.h"
#include "view/frame.h"

namespace {

// The two components of each basis vector that a rotation about the axis changes.
struct Plane {
  int p, r;
};

Plane plane_of(uint8_t axis) {
  switch (axis) {
    case 'x':
      return {1, 2};
    case 'y':
      return {2, 0};
    default:
      return {0, 1};
  }
}

// Turns ksi and eta by theta within the plane; all four results come from the old values.
void rotate_basis(Plane plane, float step) {
  const double theta = step;
  const long double c = std::cos(theta);
  const long double s = std::sin(theta);
  const auto [p, r] = plane;
  float ksi_new[3] = {0, 0, 0};
  float eta_new[3] = {0, 0, 0};
  ksi_new[p] = static_cast<float>(ksi[p] * c - ksi[r] * s);
  ksi_new[r] = static_cast<float>(ksi[p] * s + ksi[r] * c);
  eta_new[p] = static_cast<float>(eta[p] * c - eta[r] * s);
  eta_new[r] = static_cast<float>(eta[p] * s + eta[r] * c);
  ksi[p] = ksi_new[p];
  ksi[r] = ksi_new[r];
  eta[p] = eta_new[p];
  eta[r] = eta_new[r];
}

// Leaves only the chosen axis's letter standing over the white letters grid drew.
void mark_axis(uint8_t axis) {
  setcolor(axis == 'x' ? WHITE : BLACK);
  letter_x();
  setcolor(axis == 'y' ? WHITE : BLACK);
  letter_y();
  setcolor(axis == 'z' ? WHITE : BLACK);
  letter_z();
}

bool is_axis(uint8_t key) {
  return key == 'x' || key == 'y' || key == 'z';
}

}  // namespace

uint8_t rotate(uint8_t axis) {
  // A new axis key starts the mode over for that axis; the loop stands in for the call
  // the mode would make of itself, so any number of switches costs nothing.
  for (;;) {
    key_mode = rotation_mode(axis);
    float step_fi = 0.05f;
    clear_and_grid();
    uint8_t a;
    for (;;) {
      mark_axis(axis);
      a = wait_key();
      if (is_axis(a)) break;
      if (a == 'q' || a == 'p' || a == 'm' || a == 'e') return a;
      if (a == key::kLeft) rotate_basis(plane_of(axis), step_fi);
      if (a == key::kRight) {
        step_fi = -step_fi;
        rotate_basis(plane_of(axis), step_fi);
        step_fi = -step_fi;
      }
      clear_and_grid();
    }
    axis = a;
  }
}
