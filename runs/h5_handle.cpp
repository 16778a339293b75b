/*
 * Wraps the HDF5 calls for closing files, writing attributes and explaining failures. A file
 * closes through close_file, which has settle_file flush it first; when that flush fails,
 * detach_file redirects the descriptor before H5Fclose runs. hdf5_failure reads the library's
 * error stack, so it has to be called before another HDF5 call replaces what is there.
 */
#include "runs/h5_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/system_calls.h"
#include "files/utf8_text.h"

namespace runs {

void detach_file(hid_t file) {
  void* handle = nullptr;
  if (H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || handle == nullptr) return;
  files::SystemCalls& calls = files::system_calls();
  // Read and write: what the library still writes or reads back is taken and dropped.
  const int null_fd = calls.open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return;
  // The library goes on using the same descriptor number, which dup2 has made refer to /dev/null.
  calls.dup2(null_fd, *static_cast<int*>(handle));
  ::close(null_fd);
}

bool settle_file(hid_t file) {
  unsigned intent = 0;
  // A file open only for reading has nothing to flush, so it counts as settled.
  if (H5Fget_intent(file, &intent) < 0 || (intent & H5F_ACC_RDWR) == 0) return true;
  if (H5Fflush(file, H5F_SCOPE_LOCAL) >= 0) return true;
  detach_file(file);
  return false;
}

herr_t close_file(hid_t file) {
  const bool settled = settle_file(file);
  const herr_t closed = H5Fclose(file);
  return settled ? closed : -1;
}

H5Handle string_type() {
  H5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(type.get(), H5T_VARIABLE);
  H5Tset_cset(type.get(), H5T_CSET_UTF8);
  return type;
}

std::string h5_text(std::string_view text) {
  return files::utf8_text(text);
}

bool write_string_attribute(hid_t object, const char* name, std::string_view value) {
  const H5Handle type = string_type();
  const H5Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  const H5Handle attribute(
      H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  const std::string text = h5_text(value);
  // For a variable-length string H5Awrite takes the address of a pointer to the characters, so
  // `text` must live until the write is done.
  const char* pointer = text.c_str();
  return attribute && H5Awrite(attribute.get(), type.get(), &pointer) >= 0;
}

bool hdf5_thread_safe() {
  hbool_t safe = false;
  return H5is_library_threadsafe(&safe) >= 0 && safe;
}

bool write_scalar_attribute(hid_t object, const char* name, hid_t file_type, double value) {
  const H5Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  const H5Handle attribute(
      H5Acreate2(object, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  // The value is handed over as a double, and the library converts it to `file_type`.
  return attribute && H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value) >= 0;
}

void quiet_hdf5() {
  // Only the printing is turned off: the error stack is still recorded, and hdf5_failure depends
  // on it.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

namespace {

struct Failure {
  std::string innermost;
  int system_error = 0;
};

// Called for each stack entry; walking upward starts at the innermost, depth 0. Returning 0
// continues the walk, since the errno may be in a later entry.
herr_t note(unsigned depth, const H5E_error2_t* entry, void* data) {
  auto* failure = static_cast<Failure*>(data);
  const std::string_view text = entry->desc ? entry->desc : "";
  if (depth == 0) failure->innermost = text;
  // The file drivers name the errno of a failed read or write in their words.
  constexpr std::string_view kErrno = "errno = ";
  if (const auto at = text.find(kErrno); at != std::string_view::npos && !failure->system_error) {
    // atoi stops at the first non-digit, so "errno = 28, ..." gives 28.
    failure->system_error = std::atoi(std::string(text.substr(at + kErrno.size())).c_str());
  }
  return 0;
}

}  // namespace

std::string hdf5_failure(int* system_error) {
  Failure failure;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, note, &failure);
  H5Eclear2(H5E_DEFAULT);
  if (system_error != nullptr) *system_error = failure.system_error;
  if (failure.system_error) return std::strerror(failure.system_error);
  if (failure.innermost.empty()) return "the HDF5 library failed";
  return failure.innermost;
}

}  // namespace runs
