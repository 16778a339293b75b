#pragma once
// Output files written whole or not at all. The bytes go to a temporary file beside the
// target, which takes the target's name only once everything is written, flushed and
// synced, and the folder is synced after the rename; until then, and after any failure, the
// file that was there stays as it was. A replaced file keeps its permissions, and its owner
// and group where the program may give them (as root, or a group the user is in).
// A symlink at the target is replaced, never followed, wherever it leads. "-" is standard
// output; a device or a pipe named as itself (a FIFO, /dev/null) and any name in /dev or /proc
// (/dev/stdout, /dev/fd/3) are written in place; all are checked at every write. The
// temporary file is noted in temporaries.h, so that a signal that ends the program removes
// it.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "files/byte_sink.h"

namespace files {

enum class Replace {
  kAllowed,  // an existing file of that name is replaced
  kNever,    // an existing file of that name is kept, and the commit fails with EEXIST
};

class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Abandons whatever was not committed: the temporary file is removed.
  ~OutputFile();

  // False, with error() saying why, when the temporary file cannot be made.
  bool open(const std::string& path, Replace replace = Replace::kAllowed);
  // False once any write has failed; later writes do nothing.
  bool write(const void* bytes, size_t size) override;
  using ByteSink::write;
  // Flushes and syncs what was written, so that commit() has only the rename left: several
  // files are finished first and committed together once all of them could be. False,
  // with error() saying why, when any write or this step failed.
  bool finish();
  // Finishes (unless that was done) and renames into place. False, with error() saying why, when
  // any write or this step failed; then the target is untouched, save when only the folder's
  // sync after the rename failed: then in_place() is true, and the new file has its name but
  // may not last a power cut.
  bool commit();
  // The file has taken its name (a commit that failed only at the folder's sync, or one that
  // succeeded).
  bool in_place() const { return in_place_; }

  // "cannot write PATH: <the system's reason>" ("standard output" for "-"), "cannot sync the
  // folder of PATH: ..." when only that failed, or empty.
  const std::string& error() const override { return error_; }
  // The errno of the failure, or 0.
  int error_number() const { return error_number_; }
  const std::string& path() const override { return path_; }
  // The temporary file while one is open, else empty.
  const std::string& temporary_path() const override { return temp_path_; }

 private:
  bool fail(int errno_value);
  bool open_in_place(bool system_name);
  bool open_temporary(const struct ::stat* replaced);
  void discard();

  std::string path_;
  std::string temp_path_;
  int temp_slot_ = -1;  // in the list of temporaries a signal removes
  bool in_place_ = false;
  int error_number_ = 0;
  std::FILE* stream_ = nullptr;
  bool to_stdout_ = false;
  bool direct_ = false;  // a device or a pipe, written in place
  bool finished_ = false;
  Replace replace_ = Replace::kAllowed;
  std::string error_;
};

// Whole-file helper: writes `bytes` to `path` through an OutputFile. Empty on success,
// otherwise the reason.
std::string write_file(const std::string& path, std::string_view bytes,
                       Replace replace = Replace::kAllowed);

// True when two output paths would name the same file (the same path spelled two ways,
// a link to it, or "-" and a path that reaches the file standard output writes to).
bool same_output(const std::string& a, const std::string& b);

}  // namespace files
