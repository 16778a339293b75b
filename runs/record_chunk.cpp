#include "runs/record_chunk.h"

#include <libdeflate.h>

#include "state/state.h"

namespace runs {

namespace {
constexpr std::size_t kCodeBytes = sizeof(std::uint16_t) * std::size_t(N_max);
}

RecordPacker::RecordPacker(int level)
    : compressor_(libdeflate_alloc_compressor(level)), shuffled_(kCodeBytes) {
  // The most a chunk can take, which the stream of incompressible codes reaches: the reader
  // accepts any chunk up to largest_stored(), which is more.
  if (compressor_) packed_.resize(libdeflate_zlib_compress_bound(compressor_, kCodeBytes));
}

RecordPacker::~RecordPacker() {
  if (compressor_) libdeflate_free_compressor(compressor_);
}

std::span<const unsigned char> RecordPacker::pack(const std::uint16_t* codes) {
  if (!compressor_) return {};
  for (std::size_t j = 0; j < std::size_t(N_max); ++j) {
    shuffled_[j] = static_cast<unsigned char>(codes[j] & 0xff);
    shuffled_[std::size_t(N_max) + j] = static_cast<unsigned char>(codes[j] >> 8);
  }
  const std::size_t size = libdeflate_zlib_compress(compressor_, shuffled_.data(), kCodeBytes,
                                                    packed_.data(), packed_.size());
  return {packed_.data(), size};
}

}  // namespace runs
