#pragma once
// Numbers as text that reads back as the very same value: the shortest decimal that does
// (the float 0.005 is "0.005", not "0.00499999989").

#include <string>

namespace report {

std::string shortest(float value);
std::string shortest(double value);

}  // namespace report
