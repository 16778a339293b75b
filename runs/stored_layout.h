#pragma once
// Where a run's datasets keep their values, checked before a value is read: only what is
// stored in the run file itself is read, contiguous or in chunks, shuffled and deflated or
// plain. A dataset kept in another file (an external link, external storage, a virtual
// dataset) is refused, so that a run never makes this program read a file it was not
// given, and every chunk inflates within its own size.

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace runs {

// A stored chunk is at most this much larger than what it holds (deflate's worst case, and
// then some); a chunk holds at most this much.
inline constexpr std::size_t kLargestChunk = std::size_t{64} << 20;
std::size_t largest_stored(std::size_t chunk_bytes);

struct Storage {
  bool chunked = false;
  int rank = 1;
  hsize_t chunk[2] = {1, 1};  // rows, and columns (1 for a dataset of one column)
  bool shuffled = false;      // the first filter
  bool deflated = false;      // the last filter
  std::size_t element_bytes = 0;
  std::size_t chunk_bytes = 0;
  // Which filters a skip mask's bits name.
  unsigned shuffle_bit() const { return shuffled ? 1u : 0u; }
  unsigned deflate_bit() const { return deflated ? (shuffled ? 2u : 1u) : 0u; }
};

// Empty when `name` is a dataset of the file reached by a hard link (checked before it is
// opened, which would follow a link out of the file); else why not.
std::string check_link(hid_t file, const char* name);
// The dataset's storage, when it is one this program reads; else false with *why.
bool read_storage(hid_t dataset, Storage* storage, std::string* why);
// Empty when the values of rows [first, end) are stored in the file of `file_size` bytes:
// for a contiguous dataset, all of it lies in the file; for a chunked one, every chunk
// holding one of the rows is stored and unpacks to exactly its size.
std::string check_rows(hid_t dataset, const Storage& storage, hsize_t first, hsize_t end,
                       std::uint64_t file_size);
// Empty when the library reads the whole index of a chunked dataset's chunks; else the
// library's reason. The writer's open reads it all, and must not be the first to.
std::string check_index(hid_t dataset, const Storage& storage);
// A chunk as stored, `skipped` its filters skipped when it was written, unpacked into
// `out` (storage.chunk_bytes of it); false, with *why, when it does not unpack to exactly
// that size. Never writes past `out`'s size, whatever the stored bytes say.
bool unpack_chunk(const Storage& storage, unsigned skipped, const unsigned char* stored,
                  std::size_t size, unsigned char* out, std::string* why);

// The same for one record's chunk of 16-bit little-endian codes, as this program writes it,
// unpacked straight into its N_max codes: the tables' own way, in one pass. With
// `shuffled`, codes stored shuffled are left so, their 2 N_max bytes in `codes` (every low
// byte, then every high byte), for a caller that takes them apart in a pass of its own, and
// *shuffled says whether they are.
bool unpack_codes(const Storage& storage, const unsigned char* stored, std::size_t size,
                  std::uint16_t* codes, std::string* why, bool* shuffled = nullptr);

}  // namespace runs
