#pragma once
// The keyboard buffer: key bytes typed while the program was busy, oldest first. Like the
// console's own buffer it holds a bounded number; keys typed into a full buffer are lost.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sdl_window {

class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // False when the buffer was full and the byte was dropped.
  bool push(uint8_t byte);
  // The oldest byte, taken out; 0 from an empty buffer.
  uint8_t pop();
  // Removes the oldest byte equal to `byte`, keeping the others in order; false if none.
  bool take(uint8_t byte);
  void clear() { head_ = count_ = 0; }

 private:
  uint8_t& slot(std::size_t i) { return bytes_[(head_ + i) % kCapacity]; }

  std::array<uint8_t, kCapacity> bytes_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace sdl_window
