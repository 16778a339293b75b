/*
 * Looks up a single attribute by name, reads it as a text or a number, and puts what it found into
 * words. The lookups go through open_attribute, and the two readers then add their own conditions
 * on the class and the count of values. They answer nothing for a missing attribute and an
 * unsuitable one alike, so a caller that must say which it was asks attribute_found, which opens
 * the attribute again and calls the readers for the value. Nothing is kept between calls.
 */
#include "runs/run_attributes.h"

#include <charconv>
#include <vector>

#include "files/shown_text.h"
#include "runs/h5_handle.h"

namespace runs {

namespace {

// No fact of a run is longer; a longer text is no fact of a run.
constexpr std::size_t kLongestText = 4096;

struct Attribute {
  H5Handle attribute, type;
  bool one_value = false;
};

std::optional<Attribute> open_attribute(hid_t object, const char* name) {
  // Zero means absent and a negative result a failed lookup; both count as missing, and the error
  // stack is cleared so that a later message does not pick up this lookup's errors.
  if (H5Aexists(object, name) <= 0) {
    H5Eclear2(H5E_DEFAULT);
    return std::nullopt;
  }
  Attribute found;
  found.attribute = H5Handle(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
  if (!found.attribute) return std::nullopt;
  found.type = H5Handle(H5Aget_type(found.attribute.get()), H5Tclose);
  const H5Handle space(H5Aget_space(found.attribute.get()), H5Sclose);
  // Counts elements, not dimensions: a scalar and an array of shape 1 x 1 both pass. An attribute
  // of several values is still returned, for attribute_found to describe.
  found.one_value = space && H5Sget_simple_extent_npoints(space.get()) == 1;
  if (!found.type) return std::nullopt;
  return found;
}

}  // namespace

std::optional<std::string> text_attribute(hid_t object, const char* name) {
  const std::optional<Attribute> found = open_attribute(object, name);
  if (!found || !found->one_value || H5Tget_class(found->type.get()) != H5T_STRING) {
    return std::nullopt;
  }
  const hid_t stored = found->type.get();
  // Read in the stored character set: the library converts none between the two.
  const H5Handle memory(H5Tcopy(stored), H5Tclose);
  if (!memory) return std::nullopt;
  if (H5Tis_variable_str(stored) > 0) {
    char* pointer = nullptr;
    if (H5Aread(found->attribute.get(), memory.get(), &pointer) < 0) return std::nullopt;
    std::optional<std::string> text;
    // The length is known only once the library has allocated the text; one over the limit leaves
    // the result empty, but its memory is freed below all the same.
    if (pointer && std::char_traits<char>::length(pointer) <= kLongestText) text = pointer;
    H5free_memory(pointer);
    return text;
  }
  const std::size_t size = H5Tget_size(stored);
  // A fixed-length text is held to the limit by its declared width, padding included, before the
  // buffer is made.
  if (size == 0 || size > kLongestText) return std::nullopt;
  std::vector<char> bytes(size);
  if (H5Aread(found->attribute.get(), memory.get(), bytes.data()) < 0) return std::nullopt;
  std::string text(bytes.begin(), bytes.end());
  if (H5Tget_strpad(stored) == H5T_STR_SPACEPAD) {
    text.erase(text.find_last_not_of(' ') + 1);
  } else {
    // "ab" stored in 4 bytes with null padding is cut at 2; with no null in it, the whole width is
    // the text.
    text.erase(std::min(text.find('\0'), text.size()));
  }
  return text;
}

// Integers convert to the nearest thing a double can hold, so beyond 2^53 neighbouring values may
// read the same. An enumeration is a class of its own and gives nothing here.
std::optional<double> number_attribute(hid_t object, const char* name) {
  const std::optional<Attribute> found = open_attribute(object, name);
  const H5T_class_t kind = found ? H5Tget_class(found->type.get()) : H5T_NO_CLASS;
  if (!found || !found->one_value || (kind != H5T_INTEGER && kind != H5T_FLOAT)) {
    return std::nullopt;
  }
  double value = 0;
  if (H5Aread(found->attribute.get(), H5T_NATIVE_DOUBLE, &value) < 0) return std::nullopt;
  return value;
}

// The shortest form may be an exponent: 0.1 gives "0.1", but 100000 gives "1e+05". A double needs
// at most 24 characters, so the buffer suffices; to_chars writes no terminating null, hence the
// string is built up to its end pointer.
std::string exact_number(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Kept apart from the double overload because widening first would show digits the float never
// had: 0.1f would come out as 0.10000000149011612.
std::string exact_number(float value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string attribute_found(hid_t object, const char* name) {
  const std::optional<Attribute> found = open_attribute(object, name);
  if (!found) return "missing";
  const hid_t type = found->type.get();
  const std::string bits = std::to_string(H5Tget_size(type) * 8) + "-bit";
  // With several values the readers below return nothing, so only the type is said, as in "(a
  // 64-bit float, not one value)".
  const std::string values = found->one_value ? "" : ", not one value";
  switch (H5Tget_class(type)) {
    case H5T_INTEGER: {
      const std::string kind =
          bits + (H5Tget_sign(type) == H5T_SGN_NONE ? " unsigned" : " signed") + " integer";
      // The value passes through a double: a stored 16-bit 7 reads "7 (a 16-bit signed integer)".
      const std::optional<double> value = number_attribute(object, name);
      return (value ? exact_number(*value) + " " : std::string()) + "(a " + kind + values + ")";
    }
    case H5T_FLOAT: {
      const std::optional<double> value = number_attribute(object, name);
      std::string shown;
      if (value) {
        // A 32-bit float is shown as it holds its value, not as the double it widens to.
        char text[40];
        const auto end = H5Tget_size(type) <= 4
                             ? std::to_chars(text, text + sizeof text, float(*value)).ptr
                             : std::to_chars(text, text + sizeof text, *value).ptr;
        shown = std::string(text, end) + " ";
      }
      return shown + "(a " + bits + " float" + values + ")";
    }
    case H5T_STRING: {
      const bool variable = H5Tis_variable_str(type) > 0;
      const std::string kind = std::string(variable ? "variable-length " : "fixed-length ") +
                               (H5Tget_cset(type) == H5T_CSET_UTF8 ? "UTF-8" : "ASCII") + " text";
      const std::optional<std::string> text = text_attribute(object, name);
      // A text that cannot be read, or is over the length limit, is described by its type alone.
      return (text ? files::shown_text(*text, true) + " " : std::string()) + "(a " + kind + values +
             ")";
    }
    // Enumerations, compounds and the other classes end here, with neither value nor width told.
    default:
      return "neither a number nor a text";
  }
}

}  // namespace runs
