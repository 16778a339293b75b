/*
 * Turns a float or double into text through std::to_chars, free of the locale; separate overloads
 * keep a float from being widened and gaining digits.
 */
#include "report/number_text.h"

#include <charconv>

namespace report {

namespace {

template <typename T>
std::string shortest_of(T value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc{} ? std::string(text, end) : std::string();
}

}  // namespace

std::string shortest(float value) {
  return shortest_of(value);
}

std::string shortest(double value) {
  return shortest_of(value);
}

}  // namespace report
