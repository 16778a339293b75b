#pragma once
// Every attribute of a run's root as the file holds it, for a reader that takes them typed:
// texts, whole numbers and floats of the width and the shape the file stores them in,
// whichever program wrote them (the run's own, or one a user added with another library).

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace runs {

struct StoredAttribute {
  // kOther: a kind of value no reader here takes (compound, reference, opaque ...).
  enum class Kind { kText, kSigned, kUnsigned, kFloat, kOther };
  std::string name;
  Kind kind = Kind::kOther;
  std::size_t bytes = 0;             // of each number: 1, 2, 4 or 8
  bool scalar = true;                // one value, not an array
  std::vector<std::uint64_t> shape;  // an array's
  // The values, in C order, in the member the kind names; none for an empty attribute.
  std::vector<std::string> texts;
  std::vector<std::int64_t> signed_values;
  std::vector<std::uint64_t> unsigned_values;
  std::vector<double> floats;  // every float type's values, exactly
};

// The attributes of `object`, in the order of their names; false, with *why, when they
// cannot be read, or one holds more values than kMostAttributeValues.
inline constexpr std::uint64_t kMostAttributeValues = 1 << 20;
bool read_attributes(hid_t object, std::vector<StoredAttribute>* attributes, std::string* why);

}  // namespace runs
