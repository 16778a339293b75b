/*
 * Decides whether an HDF5 dataset can be read from its own file, and unpacks its chunks within
 * fixed bounds. check_link() comes before the dataset is opened; read_storage() then fills the
 * Storage that the other functions rely on, with chunk sides that are not zero and a bounded chunk
 * size. check_rows() tries the chunks behind a range of rows through unpack_chunk(), while
 * unpack_codes() is the direct way for one record of codes. Refusals are given as text, in the
 * return value or in *why.
 */
#include "runs/stored_layout.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "files/shown_text.h"
#include "runs/h5_handle.h"
#include "state/state.h"

namespace runs {

namespace {

// A name that comes back empty from shown_text() is given as "unnamed", so the number still tells
// which filter it is.
std::string filter_name(H5Z_filter_t id, const std::string& said) {
  const std::string name = files::shown_text(said, false);
  return (name.empty() ? std::string("unnamed") : name) + " filter (number " + std::to_string(id) +
         ")";
}

// Succeeds only when the stream fills `out` exactly; a shorter result is refused too, as the rest
// of `out` would keep old bytes. The decompressor is kept per thread because one cannot serve two
// calls at once.
bool inflate(const unsigned char* stored, std::size_t size, unsigned char* out,
             std::size_t out_size, std::string* why) {
  // Whole-buffer inflation, which is some twice as fast as zlib's streaming one; it stops
  // at the end of `out`, however much the stream would give.
  thread_local const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)>
      inflater(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  // Passing this to libdeflate lets a short stream end in success with its length, which the last
  // test then compares with out_size.
  std::size_t given = 0;
  const libdeflate_result result =
      inflater ? libdeflate_zlib_decompress(inflater.get(), stored, size, out, out_size, &given)
               : LIBDEFLATE_BAD_DATA;
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    *why = "its chunk inflates to more than its " + std::to_string(out_size) + " bytes";
  } else if (result != LIBDEFLATE_SUCCESS) {
    *why = "its chunk is not deflated data";
  } else if (given != out_size) {
    *why = "its chunk inflates to " + std::to_string(given) + " of its " +
           std::to_string(out_size) + " bytes";
  } else {
    return true;
  }
  return false;
}

}  // namespace

// For 4096 bytes this gives 4096 + 256 + 64 = 4416. The fixed 64 leaves room for the stream's own
// header and trailer when the chunk is tiny.
std::size_t largest_stored(std::size_t chunk_bytes) {
  return chunk_bytes + chunk_bytes / 16 + 64;
}

std::string check_link(hid_t file, const char* name) {
  H5L_info_t link{};
  // H5Lget_info describes the link itself and does not follow it, so nothing outside the file is
  // opened here. The failed call's entries are cleared from HDF5's error stack, so that they do
  // not turn up in a later report.
  if (H5Lexists(file, name, H5P_DEFAULT) <= 0 || H5Lget_info(file, name, &link, H5P_DEFAULT) < 0) {
    H5Eclear2(H5E_DEFAULT);
    return std::string("it has no \"") + name + "\" dataset";
  }
  if (link.type != H5L_TYPE_HARD) {
    return std::string("its \"") + name + "\" is a link to " +
           (link.type == H5L_TYPE_EXTERNAL ? "another file" : "elsewhere") + ", not a dataset";
  }
  // A hard link may also lead to a group or a named type, so the object's own type is asked for.
  H5O_info_t object{};
  if (H5Oget_info_by_name2(file, name, &object, H5O_INFO_BASIC, H5P_DEFAULT) < 0 ||
      object.type != H5O_TYPE_DATASET) {
    H5Eclear2(H5E_DEFAULT);
    return std::string("its \"") + name + "\" is not a dataset";
  }
  return "";
}

bool read_storage(hid_t dataset, Storage* storage, std::string* why) {
  *storage = {};
  const H5Handle layout(H5Dget_create_plist(dataset), H5Pclose);
  const H5Handle type(H5Dget_type(dataset), H5Tclose);
  const H5Handle space(H5Dget_space(dataset), H5Sclose);
  if (!layout || !type || !space) {
    *why = hdf5_failure();
    return false;
  }
  // A failed call gives a negative rank, which the test below refuses with the ranks other than 1
  // and 2.
  storage->rank = H5Sget_simple_extent_ndims(space.get());
  storage->element_bytes = H5Tget_size(type.get());
  if (storage->rank < 1 || storage->rank > 2 || storage->element_bytes == 0 ||
      storage->element_bytes > 8) {
    *why = "it is not a table of numbers";
    return false;
  }
  switch (H5Pget_layout(layout.get())) {
    case H5D_CONTIGUOUS:
      break;
    case H5D_CHUNKED:
      storage->chunked = true;
      break;
    case H5D_VIRTUAL:
      *why = "it is a virtual dataset, made of others";
      return false;
    case H5D_COMPACT:
      *why = "it is stored compact, as no run is";
      return false;
    default:
      *why = "its storage is of no known layout";
      return false;
  }
  // External storage is a property apart from the layout: a contiguous dataset that passed the
  // switch may still have it.
  if (H5Pget_external_count(layout.get()) != 0) {
    *why = "its values are kept in another file";
    return false;
  }
  // Without chunks, the unit is a single value.
  storage->chunk_bytes = storage->element_bytes;
  if (storage->chunked) {
    hsize_t chunk[2] = {1, 1};
    if (H5Pget_chunk(layout.get(), storage->rank, chunk) != storage->rank) {
      *why = hdf5_failure();
      return false;
    }
    storage->chunk[0] = chunk[0];
    storage->chunk[1] = storage->rank == 2 ? chunk[1] : 1;
    // Multiplied as doubles because the integer product could wrap: 4294967296 x 4294967296 is 0
    // in 64 bits and would pass the limit.
    const double bytes = double(chunk[0]) * double(storage->chunk[1]) * storage->element_bytes;
    if (chunk[0] == 0 || storage->chunk[1] == 0 || bytes > double(kLargestChunk)) {
      *why = "its chunks are of " + std::to_string(chunk[0]) + " x " +
             std::to_string(storage->chunk[1]) + " values, larger than any run's";
      return false;
    }
    // Exact, since a whole number of at most 64 MiB is far below the 2^53 a double holds without
    // rounding.
    storage->chunk_bytes = std::size_t(bytes);
  }
  const int filters = H5Pget_nfilters(layout.get());
  std::vector<std::pair<H5Z_filter_t, std::string>> pipeline;
  for (int f = 0; f < filters; ++f) {
    unsigned flags = 0, config = 0;
    // Zero, with the null pointer below, asks for none of the filter's parameters.
    std::size_t values = 0;
    char name[64] = "";
    const H5Z_filter_t id = H5Pget_filter2(layout.get(), unsigned(f), &flags, &values, nullptr,
                                           sizeof name, name, &config);
    // A long name may fill the 64 bytes with no terminator, so its length is bounded.
    pipeline.emplace_back(id, std::string(name, strnlen(name, sizeof name)));
  }
  // The first filter this program does not read is the one named.
  for (const auto& [id, name] : pipeline) {
    if (id == H5Z_FILTER_SHUFFLE || id == H5Z_FILTER_DEFLATE) continue;
    *why = std::string(id == H5Z_FILTER_FLETCHER32 ? "it is checksummed" : "it is compressed") +
           " with the " + filter_name(id, name) +
           ", which this program does not read (it reads the shuffle filter and deflate only)";
    return false;
  }
  // Filters it reads, in an order it does not: the shuffle comes first, deflate last.
  for (int f = 0; f < filters; ++f) {
    // Position decides: shuffle counts only at index 0 and deflate only at the last. Shuffle then
    // deflate sets both flags; deflate then shuffle fails at index 0, and shuffle twice fails at
    // index 1.
    const H5Z_filter_t id = pipeline[std::size_t(f)].first;
    if (id == H5Z_FILTER_SHUFFLE && f == 0) {
      storage->shuffled = true;
    } else if (id == H5Z_FILTER_DEFLATE && f == filters - 1) {
      storage->deflated = true;
    } else {
      std::string order;
      for (const auto& [each, name] : pipeline) {
        order += (order.empty() ? "" : " then ") + filter_name(each, name);
      }
      *why = "its filters run " + order +
             ", and this program reads them only as the shuffle filter first and deflate "
             "last, each at most once";
      return false;
    }
  }
  // HDF5 filters work on whole chunks, so a pipeline without chunks has nothing to apply to.
  if (filters > 0 && !storage->chunked) {
    *why = "it is filtered but not chunked";
    return false;
  }
  return true;
}

// Undoes the filters in the reverse of their writing order: inflate first, then unshuffle. `out`
// may be partly written when this returns false.
bool unpack_chunk(const Storage& storage, unsigned skipped, const unsigned char* stored,
                  std::size_t size, unsigned char* out, std::string* why) {
  const std::size_t bytes = storage.chunk_bytes;
  // A set bit means the filter was not applied to this chunk. With both filters in the pipeline, a
  // mask of 2 leaves a chunk that is shuffled but not deflated.
  const bool deflated = storage.deflated && !(skipped & storage.deflate_bit());
  const bool shuffled = storage.shuffled && !(skipped & storage.shuffle_bit());
  thread_local std::vector<unsigned char> between;
  // Unshuffling cannot be done in place, so shuffled bytes go to a buffer kept per thread;
  // otherwise the result lands in `out` directly.
  unsigned char* plain = shuffled ? (between.resize(bytes), between.data()) : out;
  if (deflated) {
    if (!inflate(stored, size, plain, bytes, why)) return false;
  } else if (size != bytes) {
    *why = "its chunk holds " + std::to_string(size) + " bytes, not its " + std::to_string(bytes);
    return false;
  } else {
    std::copy(stored, stored + size, plain);
  }
  if (shuffled) {
    // Shuffled, every value's first byte comes first, then every second byte, and so on.
    const std::size_t width = storage.element_bytes, n = bytes / width;
    // Byte b of value i lies at b * n + i. With two values of two bytes, the second byte of value
    // 1 is plain[1 * 2 + 1] = plain[3] and goes to out[3].
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t b = 0; b < width; ++b) out[i * width + b] = plain[b * n + i];
    }
  }
  return true;
}

// Takes no skip mask, so the chunk must have gone through every filter that `storage` names. The
// size is fixed at N_max codes and is not taken from chunk_bytes.
bool unpack_codes(const Storage& storage, const unsigned char* stored, std::size_t size,
                  std::uint16_t* codes, std::string* why, bool* shuffled) {
  constexpr std::size_t kBytes = sizeof(std::uint16_t) * std::size_t(N_max);
  thread_local std::vector<unsigned char> inflated(kBytes);
  // Codes are left shuffled only when the caller asked for it and they are stored so; otherwise
  // *shuffled becomes false and the codes come out in order.
  const bool kept = shuffled != nullptr && storage.shuffled;
  if (shuffled != nullptr) *shuffled = kept;
  unsigned char* target = kept ? reinterpret_cast<unsigned char*>(codes) : inflated.data();
  // Plain data is decoded straight from `stored`; only inflated data moves this to the buffer.
  const unsigned char* bytes = stored;
  if (storage.deflated) {
    if (!inflate(stored, size, target, kBytes, why)) return false;
    bytes = target;
  } else if (size != kBytes) {
    *why = "its chunk holds " + std::to_string(size) + " bytes, not its " + std::to_string(kBytes);
    return false;
  } else if (kept) {
    std::copy(stored, stored + size, target);
  }
  if (kept) return true;
  // Shuffled, every code's low byte comes first, then every high byte. Each layout's loop
  // apart, so that the compiler can run it in vector lanes.
  if (storage.shuffled) {
    for (std::size_t j = 0; j < std::size_t(N_max); ++j) {
      // A low byte of 0x34 and a high byte of 0x12 give 0x1234, whatever the machine's own byte
      // order.
      codes[j] = std::uint16_t(bytes[j] | bytes[N_max + j] << 8);
    }
  } else {
    for (std::size_t j = 0; j < std::size_t(N_max); ++j) {
      codes[j] = std::uint16_t(bytes[2 * j] | bytes[2 * j + 1] << 8);
    }
  }
  return true;
}

std::string check_index(hid_t dataset, const Storage& storage) {
  if (!storage.chunked) return "";
  const H5Handle space(H5Dget_space(dataset), H5Sclose);
  hsize_t chunks = 0;
  // The count itself is not used; asking for it makes the library go through the index.
  if (space && H5Dget_num_chunks(dataset, space.get(), &chunks) >= 0) return "";
  return "its index of chunks cannot be read: " + hdf5_failure();
}

// `storage` must come from read_storage() on the same dataset: the chunk sides are divided by and
// stepped by, so a zero would break the loops.
std::string check_rows(hid_t dataset, const Storage& storage, hsize_t first, hsize_t end,
                       std::uint64_t file_size) {
  if (first >= end) return "";
  if (!storage.chunked) {
    // HADDR_UNDEF is what comes back when no space was ever allocated, as for a dataset created
    // but not written.
    const haddr_t offset = H5Dget_offset(dataset);
    const hsize_t stored = H5Dget_storage_size(dataset);
    H5Eclear2(H5E_DEFAULT);
    const H5Handle space(H5Dget_space(dataset), H5Sclose);
    hsize_t dims[2] = {0, 1};
    H5Sget_simple_extent_dims(space.get(), dims, nullptr);
    const double needed =
        double(dims[0]) * double(storage.rank == 2 ? dims[1] : 1) * double(storage.element_bytes);
    // The offset is tested first so that file_size - offset cannot wrap. In a file of 1000 bytes,
    // 200 stored at offset 900 are refused because 200 > 100.
    if (offset == HADDR_UNDEF || double(stored) < needed || offset > file_size ||
        stored > file_size - offset) {
      return "its values are not stored in the file";
    }
    return "";
  }
  const hsize_t rows = storage.chunk[0], columns = storage.chunk[1];
  const H5Handle space(H5Dget_space(dataset), H5Sclose);
  hsize_t dims[2] = {0, 1};
  H5Sget_simple_extent_dims(space.get(), dims, nullptr);
  const hsize_t width = storage.rank == 2 ? dims[1] : 1;
  std::vector<unsigned char> stored, unpacked;
  // Starts at the chunk that holds `first`: with 100 rows to a chunk, rows 250 to 420 visit the
  // chunks at 200, 300 and 400.
  for (hsize_t row = first / rows * rows; row < end; row += rows) {
    for (hsize_t column = 0; column < width; column += columns) {
      const hsize_t at[2] = {row, column};
      // The library's lookup of one chunk; its iteration over every chunk (by coordinates)
      // would cost a long run's every read the whole run again. A chunk's place is the
      // library's to check: it reads nothing past the end its superblock gives, and opens no
      // file shorter than that end.
      hsize_t size = 0;
      if (H5Dget_chunk_storage_size(dataset, at, &size) < 0) return hdf5_failure();
      // The library would fill in such a chunk with the fill value, which would pass for recorded
      // data.
      if (size == 0) return "it has no stored chunk";
      // Bounded before the buffer is resized, so that the size in the file does not decide how
      // much memory is taken.
      if (size > largest_stored(storage.chunk_bytes)) {
        return "its chunk of " + std::to_string(size) + " bytes is larger than any of " +
               std::to_string(storage.chunk_bytes) + " bytes";
      }
      if (storage.deflated) {
        // The library's own inflation knows no bound: the chunk is tried here first.
        stored.resize(size);
        unpacked.resize(storage.chunk_bytes);
        std::uint32_t skipped = 0;
        std::string why;
        // Gives the chunk as stored, with no filter undone, and its skip mask.
        if (H5Dread_chunk(dataset, H5P_DEFAULT, at, &skipped, stored.data()) < 0) {
          return hdf5_failure();
        }
        // The unpacked bytes are thrown away; only whether the chunk unpacks to its size matters
        // here.
        if (!unpack_chunk(storage, skipped, stored.data(), size, unpacked.data(), &why)) {
          return why;
        }
      } else if (size != storage.chunk_bytes) {
        return "its chunk holds " + std::to_string(size) + " bytes, not its " +
               std::to_string(storage.chunk_bytes);
      }
    }
  }
  return "";
}

}  // namespace runs
