#pragma once
// Where a writer's bytes go: a file written whole or not at all (output_file.h), a string in
// memory, or a client's connection. A writer asks only that each write be taken, and says
// the sink's own reason when one was not.

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False once any write has failed; later writes do nothing.
  virtual bool write(const void* bytes, size_t size) = 0;
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  bool ok() const { return error().empty(); }
  // Why a write failed ("cannot write NAME: <the reason>"), or empty.
  virtual const std::string& error() const = 0;
  // What the bytes are called in a message: a file's path, a download's name.
  virtual const std::string& path() const = 0;
  // The file the bytes fill before they take their name, for a writer that must fill a file
  // by its path (the HDF5 library) or see the room left for it; empty where there is none.
  virtual const std::string& temporary_path() const { return kNoPath; }

 protected:
  static inline const std::string kNoPath;
};

// Bytes kept in memory, at most `most` of them: a write past that fails, saying so.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(std::string name, size_t most = size_t(-1))
      : name_(std::move(name)), most_(most) {}
  bool write(const void* bytes, size_t size) override;
  using ByteSink::write;
  const std::string& error() const override { return error_; }
  const std::string& path() const override { return name_; }
  // What was written, taken out.
  std::string take() { return std::move(bytes_); }

 private:
  std::string name_;
  size_t most_;
  std::string bytes_;
  std::string error_;
};

}  // namespace files
