#pragma once

#include <cstdint>

// E_masshtab times the amplitude of harmonic k (cycles per record) over the samples N1 to
// N2 - 1 of U, unrounded. Needs 0 <= N1 < N2 <= N_max.
long double integral(int16_t N1, int16_t N2, int16_t k);

// One window of the record: samples N1 onward, tested for harmonic k.
struct Window {
  int16_t N1;
  int16_t k;
};

// integral for `count` windows of `length` samples each, into out[w]: each result is
// exactly what integral gives for that window alone.
void integrals(const Window* windows, int16_t length, int count, long double* out);
