/*
 * Appends each write whole to a string, or refuses it whole.
 */
#include "files/byte_sink.h"

namespace files {

bool MemorySink::write(const void* bytes, size_t size) {
  if (!error_.empty()) return false;
  // Subtracting avoids the overflow that adding a huge size could cause.
  if (size > most_ - bytes_.size()) {
    error_ = "cannot write " + name_ + ": it would be longer than " + std::to_string(most_) +
             " bytes";
    return false;
  }
  bytes_.append(static_cast<const char*>(bytes), size);
  return true;
}

}  // namespace files
