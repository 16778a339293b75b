#pragma once

#include <cstdint>

// E_masshtab times the amplitude of harmonic k (cycles per record) over the samples N1 to
// N2 - 1 of U, unrounded. Needs 0 <= N1 < N2 <= N_max.
long double integral(int16_t N1, int16_t N2, int16_t k);

// The same for `count` windows of `length` samples, window w starting at N1[w], into
// out[w]: each result is exactly what integral gives for that window.
void integrals(int16_t k, const int16_t* N1, int16_t length, int count, long double* out);
