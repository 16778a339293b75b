/*
 * Holds the key bytes in a ring: head_ is the oldest byte's place and count_ the number held, so
 * places wrap round at 256. An Esc refused by a full ring during a watched wait survives as a flag
 * beside it.
 */
#include "sdl_window/key_queue.h"

#include "state/key_bytes.h"

namespace sdl_window {

bool KeyQueue::push(uint8_t byte) {
  if (count_ == kCapacity) {
    if (byte == key::kEscape && watching_escape_) escape_noted_ = true;
    return false;
  }
  slot(count_) = byte;
  ++count_;
  return true;
}

bool KeyQueue::push_key(const uint8_t* bytes, std::size_t count) {
  if (count == 1) return push(bytes[0]);  // an Esc in a full buffer may still be noted
  // With 255 bytes held a two-byte key is refused whole, so its leading 0 never stands alone.
  if (count > kCapacity - count_) return false;
  for (std::size_t i = 0; i < count; ++i) push(bytes[i]);
  return true;
}

uint8_t KeyQueue::pop() {
  if (count_ == 0) return 0;
  const uint8_t byte = bytes_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return byte;
}

bool KeyQueue::take(uint8_t byte) {
  std::size_t found = 0;
  while (found < count_ && slot(found) != byte) ++found;
  if (found == count_) return false;
  for (std::size_t i = found; i + 1 < count_; ++i) slot(i) = slot(i + 1);
  --count_;
  return true;
}

bool KeyQueue::take_escape() {
  // A buffered Esc goes first and leaves a noted one for the next call.
  if (take(key::kEscape)) return true;
  const bool noted = escape_noted_;
  escape_noted_ = false;
  return noted;
}

}  // namespace sdl_window
