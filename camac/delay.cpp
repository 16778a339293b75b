#include "camac/delay.h"

#include <chrono>
#include <thread>

void delay(uint16_t ms) {
  // sleep_for may wake early on some systems: keep sleeping until the time has passed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (auto now = std::chrono::steady_clock::now(); now < until;
       now = std::chrono::steady_clock::now()) {
    std::this_thread::sleep_for(until - now);
  }
}
