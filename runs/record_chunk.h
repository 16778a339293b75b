#pragma once
// One record's codes as a run stores them: shuffled (every code's low byte, then every high
// byte) and deflated into a zlib stream, the bytes HDF5's shuffle and deflate filters would
// make of them and that any HDF5 reader unpacks. The writer packs each record here into
// buffers it owns, made once, and hands the chunk to the library as it is: adding a record
// asks nothing of the heap for its codes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace runs {

class RecordPacker {
 public:
  explicit RecordPacker(int level);
  RecordPacker(const RecordPacker&) = delete;
  RecordPacker& operator=(const RecordPacker&) = delete;
  ~RecordPacker();

  // False when the compressor could not be made.
  bool ready() const { return compressor_ != nullptr; }
  // The chunk of N_max codes, valid until the next call; empty when it could not be packed.
  std::span<const unsigned char> pack(const std::uint16_t* codes);

 private:
  libdeflate_compressor* compressor_;
  std::vector<unsigned char> shuffled_;
  std::vector<unsigned char> packed_;
};

}  // namespace runs
