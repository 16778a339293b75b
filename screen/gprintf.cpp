/*
 * Formats a message into a fixed buffer and draws it through outtextxy().
 */
#include "screen/gprintf.h"

#include <cstdarg>
#include <cstdio>

#include "screen/graphics.h"

int16_t gprintf(ScreenState& s, int16_t x, int16_t y, const char* format, ...) {
  char text[140];
  va_list values;
  va_start(values, format);
  const int wanted = std::vsnprintf(text, sizeof text, format, values);
  va_end(values);
  if (wanted < 0) return 0;
  outtextxy(s, x, y, text);
  // vsnprintf returns the uncut length, so 200 wanted characters are returned as 139.
  return static_cast<int16_t>(wanted < int{sizeof text} ? wanted : int{sizeof text} - 1);
}
