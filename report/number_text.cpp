/*
 * Turns numbers into text: one template over std::to_chars backs the shortest and append
 * functions, while interval_text picks a unit and prints four significant figures.
 */
#include "report/number_text.h"

#include <charconv>
#include <cstdio>

namespace report {

namespace {

template <typename T>
void append_chars(std::string& out, T value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec == std::errc{}) out.append(text, end);
}

}  // namespace

std::string shortest(float value) {
  std::string out;
  append_chars(out, value);
  return out;
}

std::string shortest(double value) {
  std::string out;
  append_chars(out, value);
  return out;
}

void append_shortest(std::string& out, float value) {
  append_chars(out, value);
}

void append_shortest(std::string& out, double value) {
  append_chars(out, value);
}

void append_integer(std::string& out, long long value) {
  append_chars(out, value);
}

std::string interval_text(double seconds) {
  struct Unit {
    double seconds;
    const char* name;
  };
  static constexpr Unit kUnits[] = {
      {1, "s"}, {1e-3, "ms"}, {1e-6, "\u00b5s"}, {1e-9, "ns"}, {1e-12, "ps"}};
  Unit unit = kUnits[0];
  for (const Unit& u : kUnits) {
    unit = u;
    if (seconds >= u.seconds * (1 - 1e-12)) break;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.4g %s", seconds / unit.seconds, unit.name);
  return text;
}

}  // namespace report
