#include "runs/h5_handle.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace runs {

H5Handle string_type() {
  H5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(type.get(), H5T_VARIABLE);
  H5Tset_cset(type.get(), H5T_CSET_UTF8);
  return type;
}

bool write_string_attribute(hid_t object, const char* name, std::string_view value) {
  const H5Handle type = string_type();
  const H5Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  const H5Handle attribute(
      H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  const std::string text(value);
  const char* pointer = text.c_str();
  return attribute && H5Awrite(attribute.get(), type.get(), &pointer) >= 0;
}

bool write_scalar_attribute(hid_t object, const char* name, hid_t file_type, double value) {
  const H5Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  const H5Handle attribute(
      H5Acreate2(object, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  return attribute && H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value) >= 0;
}

void quiet_hdf5() {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

namespace {

struct Failure {
  std::string innermost;
  int system_error = 0;
};

herr_t note(unsigned depth, const H5E_error2_t* entry, void* data) {
  auto* failure = static_cast<Failure*>(data);
  const std::string_view text = entry->desc ? entry->desc : "";
  if (depth == 0) failure->innermost = text;
  // The file drivers name the errno of a failed read or write in their words.
  constexpr std::string_view kErrno = "errno = ";
  if (const auto at = text.find(kErrno); at != std::string_view::npos && !failure->system_error) {
    failure->system_error = std::atoi(std::string(text.substr(at + kErrno.size())).c_str());
  }
  return 0;
}

}  // namespace

std::string hdf5_failure() {
  Failure failure;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, note, &failure);
  H5Eclear2(H5E_DEFAULT);
  if (failure.system_error) return std::strerror(failure.system_error);
  if (failure.innermost.empty()) return "the HDF5 library failed";
  return failure.innermost;
}

}  // namespace runs
