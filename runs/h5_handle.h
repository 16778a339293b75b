#pragma once
// An HDF5 identifier that closes itself, and the reason of the library's latest failure.

#include <hdf5.h>

#include <string>
#include <string_view>
#include <utility>

namespace runs {

class H5Handle {
 public:
  using Closer = herr_t (*)(hid_t);
  H5Handle() = default;
  H5Handle(hid_t id, Closer closer) : id_(id), closer_(closer) {}
  H5Handle(H5Handle&& other) noexcept
      : id_(std::exchange(other.id_, H5I_INVALID_HID)), closer_(other.closer_) {}
  H5Handle& operator=(H5Handle&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, H5I_INVALID_HID);
      closer_ = other.closer_;
    }
    return *this;
  }
  ~H5Handle() { reset(); }

  hid_t get() const { return id_; }
  explicit operator bool() const { return id_ >= 0; }
  // Closes now; false when closing failed (for a file: its last flush).
  bool reset() {
    if (id_ < 0) return true;
    const herr_t status = closer_(std::exchange(id_, H5I_INVALID_HID));
    return status >= 0;
  }

 private:
  hid_t id_ = H5I_INVALID_HID;
  Closer closer_ = nullptr;
};

// Texts as the files of runs and their tables hold them: variable-length UTF-8, which h5py
// gives as str, not bytes.
H5Handle string_type();
// A text attribute of that type on `object`; false when it could not be written.
bool write_string_attribute(hid_t object, const char* name, std::string_view value);

// A number attribute on `object`, stored as `file_type` (an integer or float type that holds
// the value exactly); false when it could not be written.
bool write_scalar_attribute(hid_t object, const char* name, hid_t file_type, double value);

// Keeps the library from printing its own error stacks: the program says what failed.
void quiet_hdf5();
// Why the library's latest call failed: the system's reason when a system call did (a full
// disk, a file size limit), else the library's own innermost words. Clears the record of it.
std::string hdf5_failure();

}  // namespace runs
