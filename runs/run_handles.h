#pragma once
// What an open run holds: the library's handles, how its datasets are stored, and for a
// reader the index of where each record's chunk lies, so that threads read records with
// pread and no lock. Private to runs/.

#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "runs/h5_handle.h"
#include "runs/run_file.h"
#include "runs/stored_layout.h"

namespace runs {

struct RunFile::Handles {
  H5Handle file;
  H5Handle codes;
  H5Handle read_at;
  bool writing = false;
  bool swmr_read = false;
  Storage codes_storage, times_storage;
  // The codes are laid out as this program writes them (16-bit little-endian codes, one
  // record a chunk): a record's chunk is read from the file and unpacked here.
  bool chunk_a_record = false;
  int fd = -1;  // the library's own file, for pread and its size

  // Where a record's chunk lies, read from the library once.
  enum class Fault : std::uint8_t { kNone, kNotStored, kBeyondEnd, kTooLarge };
  struct Place {
    haddr_t address = HADDR_UNDEF;
    std::uint32_t size = 0;
    std::uint32_t skipped = 0;  // the filters skipped when it was written
    Fault fault = Fault::kNone;
    std::int64_t nanoseconds = 0;
  };
  std::vector<Place> index;  // of records 0 .. index.size() - 1
  std::mutex lock;           // the library's calls and the index

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace runs
