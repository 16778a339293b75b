#pragma once
// A module in a simulated crate: it sees one dataway cycle at a time and answers it.

#include <cstdint>

namespace sim {

struct CycleResult {
  uint16_t data = 0;  // the word on the read lines (read functions)
  bool q = false;     // the module's Q response
};

class Module {
 public:
  virtual ~Module() = default;
  // One cycle at this module's station: subaddress a, function f, and the word on the
  // write lines (meaningful for the write functions 16 to 23).
  virtual CycleResult cycle(uint8_t a, uint8_t f, uint16_t write_data) = 0;
  // Crate-wide Initialise (Z) and Clear (C).
  virtual void initialise() {}
  virtual void clear() {}
};

}  // namespace sim
