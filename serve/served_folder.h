#pragma once
// The folder camview-serve serves, and the only way to its files: a name is taken only when
// it names one file of the folder (no '/', no NUL, not '.' or '..', within the system's
// bound) and ends as a run's (.h5) or a record file's (.rec) does, and it is opened relative
// to the folder's descriptor so that nothing beneath a symbolic link, nor above the folder,
// is ever reached. Any other byte may be in a name: it is the pages' to escape.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serve/failure.h"

namespace serve {

enum class FileKind { kRun, kRecord };

// Why `name` names no file of that kind in the folder: 400 for a name that could name none
// (a '/', a NUL, '.' or '..', too long), 404 for one that is not of the kind or is hidden
// (begins with '.'); none when it may.
Failure name_refused(std::string_view name, FileKind kind);

// A file of the folder held open for reading, with the path the libraries may open it by
// (through /proc/self/fd) for as long as this lives.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(int fd);
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();

  int fd() const { return fd_; }
  std::string path() const;
  std::uint64_t size() const { return size_; }
  // Which file this is: another that took its name has another identity.
  std::string identity() const { return identity_; }
  // What changes with the file's contents, even rewritten in place: its identity, size,
  // and the times of its last change, to the nanosecond.
  std::string contents() const { return contents_; }
  struct timespec modified() const {
    return modified_;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string identity_;
  std::string contents_;
  struct timespec modified_ {};
};

// The files of a folder looked at for its listing: beyond it, a listing would take the
// server's memory and time for each page of it.
inline constexpr size_t kMostLooked = 1000000;

class ServedFolder {
 public:
  ServedFolder() = default;
  ServedFolder(const ServedFolder&) = delete;
  ServedFolder& operator=(const ServedFolder&) = delete;
  ~ServedFolder();

  // Serves the folder at `path`, or the one run at `path` alone. False, with *error saying why.
  bool open(const std::string& path, std::string* error);

  // The names served of that kind, in the order of their bytes; `*cut` when the folder
  // held more files than are looked at (kMostLooked).
  std::vector<std::string> names(FileKind kind, bool* cut) const;
  // Opens a served file; nothing, with *error ("no such run", the system's reason) when the
  // name is not one served or cannot be opened beneath the folder as a regular file.
  std::optional<HeldFile> open_file(std::string_view name, FileKind kind, std::string* error) const;
  // Where the file lies, for watching it for changes.
  std::string file_path(std::string_view name) const;
  const std::string& folder() const { return folder_; }
  // The one run served, when a run was named in place of a folder.
  const std::string& only_run() const { return only_run_; }

 private:
  int folder_fd_ = -1;
  std::string folder_;
  std::string only_run_;
};

}  // namespace serve
