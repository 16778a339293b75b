#pragma once
// Numbers as text that reads back as the very same value: the shortest decimal that does
// (the float 0.005 is "0.005", not "0.00499999989").

#include <string>

namespace report {

std::string shortest(float value);
std::string shortest(double value);
// The same, and an integer as std::to_string writes it, added to the end of `out`: a table
// of many cells makes no string for each.
void append_shortest(std::string& out, float value);
void append_shortest(std::string& out, double value);
void append_integer(std::string& out, long long value);

// A time interval as a reader writes it, in the unit that leaves 1 to 999 of it, to four
// figures: "250 ns", "1 \u00b5s", "2.5 ms".
std::string interval_text(double seconds);

}  // namespace report
