#include "runs/h5_handle.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace runs {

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
