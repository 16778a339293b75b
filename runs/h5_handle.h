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

// Points an open file's descriptor at /dev/null, so that nothing more the library writes
// reaches the file: after a failed write its state is ahead of the file's, and what it would
// write next (a close writes out its metadata) would leave the file in part. The file stays
// as its last good flush left it, and closing it then succeeds.
void detach_file(hid_t file);
// Flushes a file open for writing and detaches it when that fails; false then. Whatever
// fails after, closing the file cannot: a close that fails leaves the library a half-closed
// file, which its exit handler closes again at the program's end, and crashes on.
bool settle_file(hid_t file);
// The closer of every file handle: settles the file, then closes it; -1 when the flush
// failed (the file is closed all the same).
herr_t close_file(hid_t file);
inline H5Handle file_handle(hid_t id) {
  return H5Handle(id, close_file);
}

// Texts as the files of runs and their tables hold them: variable-length UTF-8, which h5py
// gives as str, not bytes.
H5Handle string_type();
// A text as those files hold it: UTF-8 throughout (a byte that is not, as U+FFFD), so that
// h5py's str and asstr() read every one of them. Every text written goes through it.
std::string h5_text(std::string_view text);
// A text attribute of that type on `object`; false when it could not be written.
bool write_string_attribute(hid_t object, const char* name, std::string_view value);

// Whether this build of the library may be called from several threads at once.
bool hdf5_thread_safe();

// A number attribute on `object`, stored as `file_type` (an integer or float type that holds
// the value exactly); false when it could not be written.
bool write_scalar_attribute(hid_t object, const char* name, hid_t file_type, double value);

// Keeps the library from printing its own error stacks: the program says what failed.
void quiet_hdf5();
// Why the library's latest call failed: the system's reason when a system call did (a full
// disk, a file size limit), else the library's own innermost words; the system's errno into
// *system_error (0 where none failed). Clears the record of it.
std::string hdf5_failure(int* system_error = nullptr);

}  // namespace runs
