#pragma once
// What an open run holds: the library's handles, how its datasets are stored, and for a
// reader the times it has read so far. Private to runs/.

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "runs/h5_handle.h"
#include "runs/record_chunk.h"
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
  // record a chunk): a record's chunk is copied as stored and unpacked here.
  bool chunk_a_record = false;
  // Codes another program stored as signed integers: each record is read as such, and one
  // below 0 refused, where the library would make it 0.
  bool signed_codes = false;
  int fd = -1;  // the library's own file, for its size
  // A writer's: its records' chunks are packed here and written as they are stored.
  std::unique_ptr<RecordPacker> packer;

  // The times of one block of records, the last one a read needed: records
  // times_first .. times_first + times.size() - 1. A reader keeps no more than that, however
  // long the run.
  std::int64_t times_first = 0;
  std::vector<std::int64_t> times;
  // The records counted when last looked: a read within them needs no look again.
  std::int64_t counted = 0;
  // False when the last look could not ask the file anew (see RunFile::count_is_current).
  bool count_current = true;
  std::mutex lock;  // the library's calls and the times

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  // The file is settled before its datasets close: closing a dataset writes out its cached
  // chunks, and a close that fails would leave the library a half-closed file.
  ~Handles() {
    if (file) settle_file(file.get());
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace runs
