#pragma once
// A fixed-size array that ends the program on an index outside it.

#include <cstdint>

// Writes the assertion text and ends the program at once with status 3: no exit-time
// clean-up, the graphics screen left as it is.
[[noreturn]] void vect_bounds_failure();

// Called first by vect_bounds_failure, when set: a host that runs the system inside a process
// of its own (the Python module) sets one that throws, so that the fault ends its call and not
// the process. Null, the default, leaves the program to end as it always has. The handler
// is the calling thread's own: a picture drawn on one thread sets it for its own calls alone.
using VectBoundsHandler = void (*)();
void set_vect_bounds_handler(VectBoundsHandler handler);

template <typename T>
class VECT {
 public:
  // Zeroed, so nothing ever reads an indeterminate value.
  explicit VECT(int16_t s) : v(new T[s > 0 ? s : 0]()), size(s) {}
  ~VECT() { delete[] v; }
  VECT(const VECT&) = delete;
  VECT& operator=(const VECT&) = delete;

  T& operator[](int16_t i) {
    if (!(i >= 0 && i < size)) vect_bounds_failure();
    return v[i];
  }
  const T& operator[](int16_t i) const {
    if (!(i >= 0 && i < size)) vect_bounds_failure();
    return v[i];
  }

 private:
  T* v;
  int16_t size;
};
