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
void rotate_basis(State& s, Plane plane, float step) {
  const double theta = step;
  const long double c = std::cos(theta);
  const long double sine = std::sin(theta);
  const auto [p, r] = plane;
  float ksi_new[3] = {0, 0, 0};
  float eta_new[3] = {0, 0, 0};
  ksi_new[p] = static_cast<float>(s.ksi[p] * c - s.ksi[r] * sine);
  ksi_new[r] = static_cast<float>(s.ksi[p] * sine + s.ksi[r] * c);
  eta_new[p] = static_cast<float>(s.eta[p] * c - s.eta[r] * sine);
  eta_new[r] = static_cast<float>(s.eta[p] * sine + s.eta[r] * c);
  s.ksi[p] = ksi_new[p];
  s.ksi[r] = ksi_new[r];
  s.eta[p] = eta_new[p];
  s.eta[r] = eta_new[r];
}

// Leaves only the chosen axis's letter standing over the white letters grid drew.
void mark_axis(ScreenState& s, uint8_t axis) {
  setcolor(s, axis == 'x' ? WHITE : BLACK);
  letter_x(s);
  setcolor(s, axis == 'y' ? WHITE : BLACK);
  letter_y(s);
  setcolor(s, axis == 'z' ? WHITE : BLACK);
  letter_z(s);
}

bool is_axis(uint8_t key) {
  return key == 'x' || key == 'y' || key == 'z';
}

}  // namespace

uint8_t rotate(ScreenState& s, uint8_t axis) {
  // A new axis key starts the mode over for that axis; the loop stands in for the call
  // the mode would make of itself, so any number of switches costs nothing.
  for (;;) {
    s.key_mode = rotation_mode(axis);
    float step_fi = 0.05f;
    clear_and_grid(s);
    uint8_t a;
    for (;;) {
      mark_axis(s, axis);
      a = wait_key(s);
      if (is_axis(a)) break;
      if (a == 'q' || a == 'p' || a == 'm' || a == 'e') return a;
      if (a == key::kLeft) rotate_basis(s, plane_of(axis), step_fi);
      if (a == key::kRight) {
        step_fi = -step_fi;
        rotate_basis(s, plane_of(axis), step_fi);
        step_fi = -step_fi;
      }
      clear_and_grid(s);
    }
    axis = a;
  }
}
