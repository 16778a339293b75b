#pragma once

#include <cstdint>

struct ScreenState;

// Formats like printf and draws the text at (x, y) in the current colour. Text beyond the
// 139 characters of the buffer is cut. Returns the number of characters drawn.
int16_t gprintf(ScreenState& s, int16_t x, int16_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
