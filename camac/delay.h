#pragma once
// Blocks the caller for at least `ms` milliseconds.

#include <cstdint>

void delay(uint16_t ms);
