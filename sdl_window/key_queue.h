#pragma once
// The keyboard buffer: key bytes typed while the program was busy, oldest first. Like the
// console's own buffer it holds a bounded number; keys typed into a full buffer are lost,
// except an Esc during a wait, which is always seen.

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
  // A key's bytes (an extended key is 0 and its scan code), all or none: false, none
  // pushed, when they do not all fit.
  bool push_key(const uint8_t* bytes, std::size_t count);
  // The oldest byte, taken out; 0 from an empty buffer.
  uint8_t pop();
  // Removes the oldest byte equal to `byte`, keeping the others in order; false if none.
  bool take(uint8_t byte);
  void clear() {
    head_ = count_ = 0;
    escape_noted_ = false;
  }

  // While a wait is on, an Esc that finds the buffer full is noted instead of lost. The
  // note goes when the wait ends.
  void watch_escape(bool on) {
    watching_escape_ = on;
    if (!on) escape_noted_ = false;
  }
  // Takes the oldest buffered Esc, or else a noted one; false if there is neither.
  bool take_escape();

 private:
  uint8_t& slot(std::size_t i) { return bytes_[(head_ + i) % kCapacity]; }

  std::array<uint8_t, kCapacity> bytes_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool watching_escape_ = false;
  bool escape_noted_ = false;
};

}  // namespace sdl_window
