#pragma once
// A run's attributes as any writer may have stored them: a number in any of HDF5's integer
// or floating types, a text fixed or variable in length, ASCII or UTF-8. What was found is
// said in words for a refusal: the value, with digits enough to tell it from the one
// wanted, and its type.

#include <hdf5.h>

#include <optional>
#include <string>

namespace runs {

// The text of a one-value string attribute; nothing when it is missing or not a text.
std::optional<std::string> text_attribute(hid_t object, const char* name);
// The value of a one-value integer or floating attribute, as a double takes it; nothing
// when it is missing or not a number.
std::optional<double> number_attribute(hid_t object, const char* name);
// The attribute's value and its type, as a refusal names them: "0.006 (a 64-bit float)",
// "\"camview\" (a fixed-length ASCII text)", or "missing".
std::string attribute_found(hid_t object, const char* name);
// The shortest decimal form that reads back as the same double.
std::string exact_number(double value);
std::string exact_number(float value);

}  // namespace runs
