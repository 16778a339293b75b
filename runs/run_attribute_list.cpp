/*
 * Reads the attributes of an HDF5 object into typed values, going through them by name.
 * read_attributes hands the iteration a Reading, take receives it for each attribute and has
 * read_one fill a StoredAttribute, and read_texts does the part for strings. A failure at one
 * attribute ends the whole pass, and the entries gathered before it stay in the caller's vector.
 */
#include "runs/run_attribute_list.h"

#include <cstring>

#include "runs/h5_handle.h"

namespace runs {

namespace {

// The values of a text attribute, each as stored (the library converts no character set).
bool read_texts(hid_t attribute, hid_t stored, hid_t space, std::size_t n,
                std::vector<std::string>* texts) {
  const H5Handle memory(H5Tcopy(stored), H5Tclose);
  if (!memory) return false;
  if (H5Tis_variable_str(stored) > 0) {
    std::vector<char*> pointers(n, nullptr);
    if (H5Aread(attribute, memory.get(), pointers.data()) < 0) return false;
    // A null pointer, a text never written, becomes an empty one. The texts are copied before the
    // reclaim below gives the library's memory back.
    for (char* pointer : pointers) texts->emplace_back(pointer ? pointer : "");
    H5Dvlen_reclaim(memory.get(), space, H5P_DEFAULT, pointers.data());
    return true;
  }
  const std::size_t size = H5Tget_size(stored);
  // For fixed-length texts the bound is on their bytes together: 16-byte texts pass up to 65,536
  // of them.
  if (size == 0 || size * n > kMostAttributeValues) return false;
  std::vector<char> bytes(size * n);
  if (H5Aread(attribute, memory.get(), bytes.data()) < 0) return false;
  const bool spaces = H5Tget_strpad(stored) == H5T_STR_SPACEPAD;
  for (std::size_t i = 0; i < n; ++i) {
    std::string text(bytes.data() + i * size, size);
    if (spaces) {
      // A text of spaces alone finds npos, and npos + 1 wraps to 0, so all of it is erased.
      text.erase(text.find_last_not_of(' ') + 1);
    } else {
      // A text that fills its width has no null; min turns npos into the size, since erase throws
      // for a position past the end.
      text.erase(std::min(text.find('\0'), text.size()));
    }
    texts->push_back(std::move(text));
  }
  return true;
}

bool read_one(hid_t object, const char* name, StoredAttribute* out) {
  const H5Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
  const H5Handle type(attribute ? H5Aget_type(attribute.get()) : H5I_INVALID_HID, H5Tclose);
  const H5Handle space(attribute ? H5Aget_space(attribute.get()) : H5I_INVALID_HID, H5Sclose);
  if (!attribute || !type || !space) return false;
  out->name = name;
  const int ndims = H5Sget_simple_extent_ndims(space.get());
  if (ndims < 0) return false;
  // An empty (null) dataspace has 0 dimensions too, so its type has to be asked as well.
  out->scalar = ndims == 0 && H5Sget_simple_extent_type(space.get()) == H5S_SCALAR;
  std::vector<hsize_t> dims(static_cast<std::size_t>(ndims));
  if (ndims > 0 && H5Sget_simple_extent_dims(space.get(), dims.data(), nullptr) < 0) return false;
  out->shape.assign(dims.begin(), dims.end());
  const hssize_t points = H5Sget_simple_extent_npoints(space.get());
  // Checked before any vector is sized from the count the file declares.
  if (points < 0 || std::uint64_t(points) > kMostAttributeValues) return false;
  const std::size_t n = H5Sget_simple_extent_type(space.get()) == H5S_NULL ? 0 : std::size_t(points);

  // An enumeration (h5py's booleans among them) is its integers.
  H5Handle numbers(H5Tcopy(type.get()), H5Tclose);
  // From here on the class, sign and size are those of the underlying integer, so an 8-bit
  // enumeration is listed as 1-byte numbers.
  if (H5Tget_class(type.get()) == H5T_ENUM) numbers = H5Handle(H5Tget_super(type.get()), H5Tclose);
  const hid_t stored = numbers.get();
  out->bytes = H5Tget_size(stored);
  switch (H5Tget_class(stored)) {
    case H5T_STRING:
      out->kind = StoredAttribute::Kind::kText;
      return n == 0 || read_texts(attribute.get(), type.get(), space.get(), n, &out->texts);
    case H5T_INTEGER:
      if (H5Tget_sign(stored) == H5T_SGN_NONE) {
        out->kind = StoredAttribute::Kind::kUnsigned;
        out->unsigned_values.resize(n);
        return n == 0 || H5Aread(attribute.get(), H5T_NATIVE_UINT64, out->unsigned_values.data()) >= 0;
      }
      out->kind = StoredAttribute::Kind::kSigned;
      out->signed_values.resize(n);
      return n == 0 || H5Aread(attribute.get(), H5T_NATIVE_INT64, out->signed_values.data()) >= 0;
    case H5T_FLOAT:
      out->kind = StoredAttribute::Kind::kFloat;
      out->floats.resize(n);
      return n == 0 || H5Aread(attribute.get(), H5T_NATIVE_DOUBLE, out->floats.data()) >= 0;
    default:
      // Still a success, with the name and shape but no values, so that one compound attribute
      // does not stop the others from being listed.
      out->kind = StoredAttribute::Kind::kOther;
      return true;
  }
}

struct Reading {
  std::vector<StoredAttribute>* attributes;
  std::string refused;  // the name of the one that could not be read
};

// The negative return makes H5Aiterate2 stop and fail in turn; the name is left in the Reading
// because the return value cannot carry it.
herr_t take(hid_t object, const char* name, const H5A_info_t*, void* data) {
  auto* reading = static_cast<Reading*>(data);
  StoredAttribute attribute;
  if (!read_one(object, name, &attribute)) {
    reading->refused = name;
    return -1;
  }
  reading->attributes->push_back(std::move(attribute));
  return 0;
}

}  // namespace

bool read_attributes(hid_t object, std::vector<StoredAttribute>* attributes, std::string* why) {
  attributes->clear();
  Reading reading{attributes, {}};
  hsize_t at = 0;
  if (H5Aiterate2(object, H5_INDEX_NAME, H5_ITER_INC, &at, take, &reading) < 0) {
    *why = "its attribute \"" + reading.refused + "\" cannot be read: " + hdf5_failure();
    return false;
  }
  return true;
}

}  // namespace runs
